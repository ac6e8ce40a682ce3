#pragma once

#include "platform/dataset/Abort.h"

#include <QMessageBox>
#include <QString>

namespace ui {

// An operation refused with a reason: whoever reports errors (the application object, a
// window's guard) shows the text in a box of the given caption and icon, OK only, and then the
// operation ends as silently as an Abort. Code that knows only Abort still stops on it. A
// `detail` (a library's or the engine's own words) sits behind the box's details button.
struct Refusal : ds::Abort {
    explicit Refusal(QString text, QString caption = {}, QMessageBox::Icon icon = QMessageBox::NoIcon,
                     QString detail = {})
        : text(std::move(text)), caption(std::move(caption)), icon(icon), detail(std::move(detail))
    {
    }

    QString text;
    QString caption;
    QMessageBox::Icon icon;
    QString detail;
};

} // namespace ui
