#include "Typing.h"

#include <QTest>

void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        // Qt's key codes for Latin-1 letters are their capitals' code points; others have none.
        const char16_t upper = c.toUpper().unicode();
        const Qt::Key key = upper < 0x100 ? Qt::Key(upper) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
    }
}
