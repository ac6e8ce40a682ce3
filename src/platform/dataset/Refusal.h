#pragma once

#include "platform/dataset/Abort.h"

#include <QString>

namespace ds {

// How a refusal reads; the window layer shows it with the matching icon.
enum class Tone { Plain, Information, Warning, Critical };

// An operation refused with a reason: whoever reports errors (the application object, a
// window's guard) shows the text in a box of the given caption and tone, OK only, and then the
// operation ends as silently as an Abort. Code that knows only Abort still stops on it. A
// `detail` (a library's or the engine's own words) sits behind the box's details button.
struct Refusal : Abort {
    explicit Refusal(QString text, QString caption = {}, Tone tone = Tone::Plain, QString detail = {})
        : text(std::move(text)), caption(std::move(caption)), tone(tone), detail(std::move(detail))
    {
    }

    QString text;
    QString caption;
    Tone tone;
    QString detail;
};

} // namespace ds
