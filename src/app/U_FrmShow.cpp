#include "app/U_FrmShow.h"

#include "app/Pictures.h"
#include "data/BusyNotice.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <optional>

TFrmShow *FrmShow = nullptr;

namespace {

// The data module's busy notice is this window.
const bool kNoticeGiven = [] {
    dorvika::busyNoticeFunction() = [](const QString &text) {
        static std::optional<BusyNotice> shown;
        if (text.isEmpty())
            shown.reset();
        else
            shown.emplace(text);
    };
    return true;
}();

} // namespace

TFrmShow::TFrmShow(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FrmShow"));
    setFixedSize(586, 32);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    bMesaj = new QPushButton(this);
    bMesaj->setObjectName(QStringLiteral("bMesaj"));
    bMesaj->setIcon(QIcon(Pictures::busy()));
    bMesaj->setStyleSheet(QStringLiteral("color: maroon; font: bold 10pt \"Tahoma\";"));
    bMesaj->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(bMesaj);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

BusyNotice::BusyNotice(const QString &text)
{
    if (text.isEmpty() || !FrmShow)
        return;
    m_shown = FrmShow;
    m_shown->bMesaj->setText(text);
    m_shown->show();
    m_shown->repaint();
}

BusyNotice::~BusyNotice()
{
    if (m_shown)
        m_shown->hide();
}
