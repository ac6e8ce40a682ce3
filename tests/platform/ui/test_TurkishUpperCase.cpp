// Turkish upper-casing of what is typed or pasted into a line edit.

#include "QtPrinters.h"
#include "Typing.h"

#include "platform/ui/TurkishUpperCase.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

// Dotted i becomes İ and dotless ı becomes I, unlike the default mapping of i to I; the cursor
// ends just after the typed text, e.g. "AB" with the cursor at 1, typing "ı" gives "AIB" with the
// cursor at 2.
TEST(TurkishUpperCase, TypedTextIsUpperCasedByTurkishRulesAndTheCursorStays)
{
    const struct Case {
        const char *before;
        int cursor;
        const char *typed;
        const char *after;
        int cursorAfter;
    } cases[] = {
        {"", 0, "istanbul ılık", "İSTANBUL ILIK", 13},
        {"KAPI", 4, " çiğ şöğüt", "KAPI ÇİĞ ŞÖĞÜT", 14},
        {"AB", 1, "ı", "AIB", 2},
        {"AB", 1, "i", "AİB", 2},
    };
    for (const Case &c : cases) {
        QLineEdit edit;
        ui::TurkishUpperCase::install(&edit);
        edit.setText(QString::fromUtf8(c.before));
        edit.setCursorPosition(c.cursor);

        typeText(&edit, QString::fromUtf8(c.typed));

        EXPECT_EQ(edit.text(), QString::fromUtf8(c.after)) << c.typed;
        EXPECT_EQ(edit.cursorPosition(), c.cursorAfter) << c.typed;
    }
}

TEST(TurkishUpperCase, PastedTextIsUpperCasedToo)
{
    QLineEdit edit;
    ui::TurkishUpperCase::install(&edit);
    edit.setText(QStringLiteral("ŞİŞLİ"));
    edit.setCursorPosition(0);
    // The clipboard is shared across the application, so this text stays there after the test.
    QGuiApplication::clipboard()->setText(QStringLiteral("ılgaz ilçesi "));

    edit.paste();

    // The pasted text goes in at cursor 0, before the existing "ŞİŞLİ", and is upper-cased by the
    // same Turkish rules as typed text.
    EXPECT_EQ(edit.text(), QStringLiteral("ILGAZ İLÇESİ ŞİŞLİ"));
}
