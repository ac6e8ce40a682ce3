#pragma once

#include "platform/dataset/Abort.h"

#include <QMessageBox>
#include <QString>

namespace ui {

// An operation refused with a reason: whoever reports errors (the application object, a
// window's guard) shows the text in a box of the given caption and icon, OK only, and then the
// operation ends as silently as an Abort. Code that knows only Abort still stops on it.
struct Refusal : ds::Abort {
    explicit Refusal(QString text, QString caption = {}, QMessageBox::Icon icon = QMessageBox::NoIcon)
        : text(std::move(text)), caption(std::move(caption)), icon(icon)
    {
    }

    QString text;
    QString caption;
    QMessageBox::Icon icon;
};

} // namespace ui
