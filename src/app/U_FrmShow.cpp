#include "app/U_FrmShow.h"

#include "app/Pictures.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>


TFrmShow::TFrmShow(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FrmShow"));
    setFixedSize(586, 32);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    cxButton1 = new QPushButton(this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->setIcon(QIcon(Pictures::busy()));
    cxButton1->setStyleSheet(QStringLiteral("color: maroon; font: bold 10pt \"Tahoma\";"));
    cxButton1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(cxButton1);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFrmShow::showBusy(const QString &text)
{
    if (text.isEmpty()) {
        hide();
        return;
    }
    cxButton1->setText(text);
    show();
    repaint();
}
