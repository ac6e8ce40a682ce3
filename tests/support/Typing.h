#pragma once

#include <QString>

class QWidget;

// Types the text into the widget one key press per character, each carrying its character.
// QTest::keyClicks cannot: it sends Latin-1 only, so ı, ş, ğ and İ would arrive empty.
void typeText(QWidget *widget, const QString &text);

// Keys as the window system delivers them, each with its time stamp, to whatever has the focus
// when it comes. A barcode reader types the code and Enter 2 ms a key; a person keys `text`
// `gapMs` apart. The stamps go on from one call to the next, always later than the last, and a
// gap of a second is left between calls.
void scanBurst(const QString &code, int gapMs = 2);
void typeTimed(const QString &text, int gapMs = 150);
void keyTimed(int key, const QString &text = {}, int gapMs = 150);
