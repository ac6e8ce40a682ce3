// Number and date texts as the program shows and reads them.

#include "platform/dataset/Format.h"

#include <gtest/gtest.h>

#include <optional>

using namespace ds;

// Patterns use "," to group and "." for decimals, but the output uses "." between groups and ","
// before decimals. Rounding is done on the decimal value. So 999999.995 at two places carries into
// a new group and gives "1.000.000,00". The value -0.004 rounds to zero, so it loses its minus
// sign.
TEST(FormatFloat, DisplayPatternsWithTurkishSeparators)
{
    struct Case {
        const char *pattern;
        double value;
        const char *expected;
    };
    // "#" forces no digit, so 0 gives an empty text, while "0" pads, as 42 gives "00042". Under
    // "0", -0.5 gives "-1", so halves round away from zero. Quoted and trailing text is copied as
    // it is. ";" splits the positive, negative and zero sections, and the negative section shows
    // the plain amount, as "(5,00)" does. An empty pattern gives the short general form, so 0.1 +
    // 0.2 shows "0,3".
    const Case cases[] = {
        {"###,###,##0.00", 1234567.891, "1.234.567,89"},
        {"###,###,##0.00", 0.005, "0,01"},
        {"###,###,##0.00", -1234.5, "-1.234,50"},
        {"###,###,##0.00", 0, "0,00"},
        {"###,###,##0.00", -0.004, "0,00"},        // rounds to zero: no minus sign
        {"###,###,##0.00", 1.005, "1,01"},         // judged on 1.00500000000000, not the binary value
        {"###,###,##0.00", 999999.995, "1.000.000,00"},
        {"###,###,##0.00", 123456789012.345, "123.456.789.012,35"},
        {"#,##0.###", 1.5, "1,5"},
        {"#,##0.###", 1234, "1.234"},
        {"#,##0.###", 0.0004, "0"},
        {"#,##0.###", -2.0005, "-2,001"},
        {"0.00", 3.14159, "3,14"},
        {"0.00", 1e20, "100000000000000000000,00"},
        {"#", 0, ""},
        {"#", 12.5, "13"},
        {"0", -0.5, "-1"},
        {"0", 0.4, "0"},
        {"00000", 42, "00042"},
        {"#,##0.00 TL", 1500, "1.500,00 TL"},
        {"\"Tutar: \"#,##0", 1234, "Tutar: 1.234"},
        {"#,##0.00;(#,##0.00)", -5, "(5,00)"},
        {"#,##0.00;-#,##0.00;\"Sıfır\"", 0, "Sıfır"},
        {"", 1234.5, "1234,5"},
        {"", 0.1 + 0.2, "0,3"},
        {"", -0.0, "0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatFloat(QString::fromUtf8(c.pattern), c.value), QString::fromUtf8(c.expected))
            << c.pattern << " with " << c.value;
}

TEST(FloatText, PlainFormHasFifteenSignificantDigitsAndRoundTrips)
{
    struct Case {
        double value;
        const char *text;
    };
    const Case cases[] = {
        {1234.5, "1234.5"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333333333"},
        {123456789.123456, "123456789.123456"},
        {-2.5, "-2.5"},
        {1e-7, "1e-07"},
        {1e20, "1e+20"},
    };
    // The plain text keeps at most fifteen significant digits, so 1.0 / 3.0 reads back as a
    // slightly different double. Stability is therefore checked on the text after a second
    // formatting, not on the value.
    for (const Case &c : cases) {
        const QString text = floatToText(c.value);
        EXPECT_EQ(text, QLatin1String(c.text));
        const auto back = parseFloatText(text);
        ASSERT_TRUE(back.has_value()) << c.text;
        EXPECT_EQ(floatToText(*back), text) << "text -> value -> text is stable";
    }
    // The edit form uses the decimal comma but no group marks.
    EXPECT_EQ(floatToEditText(1234.5), QStringLiteral("1234,5"));
}

TEST(FloatText, ReadsThePlainAndTheTurkishForm)
{
    struct Case {
        const char *text;
        std::optional<double> value;
    };
    // Either convention is read when its marks agree, so "1.234,5" and "1,234.5" both give 1234.5,
    // and repeated dots are groups. Broken or mixed grouping such as "12.34,5" or "1,2,3" gives no
    // value. So do "inf", trailing letters and an empty text. Surrounding spaces are dropped.
    const Case cases[] = {
        {"1234.5", 1234.5},
        {"1234,5", 1234.5},
        {"1.234,5", 1234.5},
        {"1,234.5", 1234.5},
        {"1.234.567", 1234567},
        {"-0,25", -0.25},
        {" 7 ", 7},
        {"1e-05", 1e-5},
        {"abc", std::nullopt},
        {"1,2,3", std::nullopt},
        {"12.34,5", std::nullopt},
        {"1.2.3", std::nullopt},
        {"inf", std::nullopt},
        {"12abc", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseFloatText(QString::fromUtf8(c.text)), c.value) << c.text;
}

// Typed where the screen shows "." as the thousands separator: "1.500" is what it looks like.
TEST(FloatText, TypedDotBeforeGroupsOfThreeGroups)
{
    struct Case {
        const char *text;
        std::optional<double> value;
    };
    // Here a single dot followed by exactly three digits counts as a thousands mark, so "1.500" is
    // 1500. The exception is a zero whole part: "0.500" stays 0.5. Two or four digits after the
    // dot, as in "12.34" and "1.2345", keep the dot a decimal point.
    const Case cases[] = {
        {"1.000", 1000},   {"1.500", 1500},  {"-12.345", -12345}, {"1.234.567", 1234567},
        {"1.234,5", 1234.5}, {"1.5", 1.5},   {"1,5", 1.5},        {"0.500", 0.5},
        {"12.34", 12.34},  {"1.2345", 1.2345}, {"1.2.3", std::nullopt}, {"", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseTypedFloatText(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(IntegerText, ReadsPlainAndGroupedWholeNumbers)
{
    // Dot groups are allowed, but a decimal comma or a dot not followed by three digits gives no
    // value.
    EXPECT_EQ(parseIntegerText(QStringLiteral("42")), 42);
    EXPECT_EQ(parseIntegerText(QStringLiteral("-1.234")), -1234);
    EXPECT_EQ(parseIntegerText(QStringLiteral("12,5")), std::nullopt);
    EXPECT_EQ(parseIntegerText(QStringLiteral("1.23")), std::nullopt);
}

TEST(DateText, TurkishShortDateAndDatePatterns)
{
    const QDateTime at(QDate(2026, 12, 13), QTime(14, 5, 9));
    struct Case {
        const char *pattern;
        const char *expected;
    };
    // "mm" is minutes after "hh" and the month otherwise, and "nn" is minutes too. "/" comes out
    // as ".". "mmmm" and "dddd" give the Turkish month and weekday names. An empty pattern shows
    // date and time, but drops a midnight time, as the next check shows.
    const Case cases[] = {
        {"dd.mm.yyyy", "13.12.2026"},
        {"d/m/yy", "13.12.26"},
        {"d mmmm yyyy dddd", "13 Aralık 2026 Pazar"},
        {"hh:mm", "14:05"},
        {"hh:nn:ss", "14:05:09"},
        {"", "13.12.2026 14:05:09"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatDateTime(QString::fromUtf8(c.pattern), at), QString::fromUtf8(c.expected)) << c.pattern;
    EXPECT_EQ(formatDateTime(QString(), QDateTime(QDate(2026, 1, 3), QTime(0, 0))), QStringLiteral("03.01.2026"));

    // Dates are read day-first with dots, with or without leading zeros, and also year-first with
    // dashes. An impossible day gives no value instead of rolling into the next month.
    EXPECT_EQ(parseDateText(QStringLiteral("13.12.2026")), QDate(2026, 12, 13));
    EXPECT_EQ(parseDateText(QStringLiteral("3.1.2026")), QDate(2026, 1, 3));
    EXPECT_EQ(parseDateText(QStringLiteral("2026-12-13")), QDate(2026, 12, 13));
    EXPECT_EQ(parseDateText(QStringLiteral("31.02.2026")), std::nullopt);
    EXPECT_EQ(parseDateTimeText(QStringLiteral("13.12.2026 14:05")), QDateTime(QDate(2026, 12, 13), QTime(14, 5)));
}
