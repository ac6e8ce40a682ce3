/*
 * Sends key events in two ways. typeText gives each character to one widget through QTest. The
 * stamped functions build their own press and release events, stamped from a shared clock, and
 * send them to the widget that has the focus at that moment.
 */
#include "Typing.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        // Qt's key codes for Latin-1 letters are their capitals' code points; others have none.
        const char16_t upper = c.toUpper().unicode();
        // For example, 'a' becomes 'A', which is 0x41, giving Key_A. 'ş' becomes 'Ş', which is
        // 0x15E, giving Key_unknown. The event text still carries the character.
        const Qt::Key key = upper < 0x100 ? Qt::Key(upper) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
    }
}

namespace {

// Stamps come from this clock, which only ever grows.
ulong g_clock = 1000000;

void sendStamped(int key, const QString &text, int gapMs)
{
    // The gap is added before the key, and its press and release share one stamp.
    g_clock += gapMs;
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        // The target is looked up again for each event, falling back to the active window when
        // nothing has the focus.
        QWidget *target = QApplication::focusWidget();
        if (!target)
            target = QApplication::activeWindow();
        if (!target) {
            ADD_FAILURE() << "no window takes the keys";
            return;
        }
        QKeyEvent event(type, key, Qt::NoModifier, text);
        event.setTimestamp(g_clock);
        QApplication::sendEvent(target, &event);
    }
}

Qt::Key keyOf(QChar c)
{
    const char16_t upper = c.toUpper().unicode();
    return upper < 0x100 ? Qt::Key(upper) : Qt::Key_unknown;
}

} // namespace

void scanBurst(const QString &code, int gapMs)
{
    // Only a burst adds this one-second pause, which keeps it apart from any earlier keys.
    g_clock += 1000;
    for (const QChar c : code)
        sendStamped(keyOf(c), QString(c), gapMs);
    sendStamped(Qt::Key_Return, QStringLiteral("\r"), gapMs);
}

void typeTimed(const QString &text, int gapMs)
{
    for (const QChar c : text)
        sendStamped(keyOf(c), QString(c), gapMs);
}

void keyTimed(int key, const QString &text, int gapMs)
{
    sendStamped(key, text, gapMs);
}
