/*
 * Builds the busy notice as a frameless, always-on-top tool window holding one wide button that
 * carries both the icon and the text; showBusy() shows or hides it.
 */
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
    bMesaj = new QPushButton(this);
    bMesaj->setObjectName(QStringLiteral("bMesaj"));
    bMesaj->setIcon(QIcon(Pictures::busy()));
    bMesaj->setStyleSheet(QStringLiteral("color: maroon; font: bold 10pt \"Tahoma\";"));
    bMesaj->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(bMesaj);
    // Centred once, at construction, on the primary screen's usable area; with no screen it keeps
    // its default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFrmShow::showBusy(const QString &text)
{
    if (text.isEmpty()) {
        hide();
        return;
    }
    bMesaj->setText(text);
    show();
    repaint();
}
