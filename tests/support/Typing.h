#pragma once

#include <QString>

class QWidget;

// Types the text into the widget one key press per character, each carrying its character.
// QTest::keyClicks cannot: it sends Latin-1 only, so ı, ş, ğ and İ would arrive empty.
void typeText(QWidget *widget, const QString &text);
