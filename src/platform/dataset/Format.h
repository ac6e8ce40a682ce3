#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>
#include <string>

namespace ds {

// Numbers and dates as the program shows them: the Turkish way ("1.234,56", "13.12.2026").

// Formats a number with a display pattern in the style the shop's formats are written in:
//   '0' a digit that is always shown, '#' a digit shown when significant,
//   '.' the decimal point (shown as ','), ',' anywhere in the pattern: group thousands with '.',
//   "..." or '...' literal text, any other character before the first or after the last
//   digit placeholder is copied as it stands,
//   ';' separates sections: positive;negative;zero (the negative section gets no minus sign).
// Rounds half away from zero at the last shown digit, judged on the value's 15-significant-digit
// decimal form (so 1.005 with "0.00" gives "1,01", as a person expects). A value that rounds to
// zero is shown without a minus sign. An empty pattern gives the general form with the decimal
// comma ("1234,5").
QString formatFloat(const QString &pattern, double value);
// True when the pattern shows a number at all: an empty one gives the general form, otherwise a
// '0' or '#' must stand outside the quoted literals ("abc" would show 40 as "abc40").
bool patternShowsNumber(const QString &pattern);

// Dates and times with patterns of the same family: d dd ddd dddd, m mm mmm mmmm (minutes when
// right after an hour), yy yyyy, h hh, n nn, s ss, z zzz, '/' the date separator '.', ':' the
// time separator, quoted literals. An empty pattern gives "13.12.2026" for a date and adds
// " 14:05:00" when there is a time of day.
QString formatDateTime(const QString &pattern, const QDateTime &value);
QString formatDate(const QDate &date);  // "13.12.2026"
QString formatTime(const QTime &time);  // "14:05:00"

// The plain text form used when values are copied between fields: C locale, general notation,
// up to 15 significant digits ("1234.5", "0.1", "1e-05").
QString floatToText(double value);
// The same with the Turkish decimal comma and no grouping ("1234,5"), for editors.
QString floatToEditText(double value);

// Reads a number typed or copied in either form: "1234.5" (the plain form), "1234,5" and
// "1.234,5" (Turkish). Surrounding blanks are ignored. Nothing for text that is not a number.
std::optional<double> parseFloatText(const QString &text);
// A number as a person types it where the screen shows "." as the thousands separator: a dot
// before groups of three digits groups them ("1.500" is 1500, "1.234.567" too), any other reads
// as parseFloatText does ("1.5" is one and a half, "1,5" as well).
std::optional<double> parseTypedFloatText(const QString &text);
// A whole number, "1234" or grouped the Turkish way "1.234".
std::optional<qint64> parseIntegerText(const QString &text);
// "13.12.2026", "3.1.2026", "13/12/2026" or ISO "2026-12-13".
std::optional<QDate> parseDateText(const QString &text);
// "14:05", "14:05:30", "14:05:30.250".
std::optional<QTime> parseTimeText(const QString &text);
// A date, optionally followed by a blank (or 'T') and a time.
std::optional<QDateTime> parseDateTimeText(const QString &text);

// Upper case by Turkish rules: i -> İ, ı -> I.
QString turkishUpper(const QString &text);

// |value| rounded half away from zero to `fracDigits` decimals, judged on its decimal form with
// `significantDigits` significant digits so that binary noise does not decide (1.005 -> 1.01,
// 55.99999999999 -> 56): the integer digits without leading zeros ("" for zero) and exactly
// `fracDigits` fraction digits. Digits beyond the significant ones count as zeros.
struct RoundedDecimal {
    std::string intDigits;
    std::string fracDigits;
};
RoundedDecimal roundDecimal(long double value, int fracDigits, int significantDigits = 15);

} // namespace ds
