/*
 * Formats and parses numbers, dates and times in two styles: Turkish (decimal comma, dot grouping,
 * day.month.year) and C-locale plain text. A number pattern is split on unquoted ';' into
 * positive, negative and zero sections. Each section is parsed into a NumberSection and rendered
 * from the decimal digits that roundDecimal gets from snprintf. formatDateTime reads its pattern
 * one run of equal letters at a time. The parsers return std::optional and accept only digits,
 * sign, separators and exponent, so callers can turn a failure into their own error.
 */
#include "platform/dataset/Format.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace ds {

namespace {

const QChar kDecimal = QLatin1Char(',');
const QChar kThousands = QLatin1Char('.');

bool isQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

// Calls `visit(c, quoted)` for each character of a pattern, quoted being true inside a quoted
// literal and for its quotes; a visit that returns false ends the scan.
template <class Visit>
void scanPattern(const QString &pattern, Visit visit)
{
    // A quote opens a literal that only the same quote character closes, so a ' inside a "..."
    // literal stays literal text. An unclosed quote runs to the end of the pattern.
    QChar quote;
    for (const QChar c : pattern) {
        bool quoted = true;
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (isQuote(c)) {
            quote = c;
        } else {
            quoted = false;
        }
        if (!visit(c, quoted))
            return;
    }
}

} // namespace

bool patternShowsNumber(const QString &pattern)
{
    // The scan stops at the first unquoted '0' or '#'. So "#.##" shows a number, while a pattern
    // whose only digits sit inside quotes does not.
    if (pattern.trimmed().isEmpty())
        return true;
    bool shows = false;
    scanPattern(pattern, [&](QChar c, bool quoted) {
        shows = !quoted && (c == QLatin1Char('0') || c == QLatin1Char('#'));
        return !shows;
    });
    return shows;
}

namespace {

// Splits on ';' that is not inside quoted text.
QStringList splitSections(const QString &pattern)
{
    // The result always has at least one element. "0;" gives "0" and an empty second section.
    QStringList out;
    QString cur;
    scanPattern(pattern, [&](QChar c, bool quoted) {
        if (!quoted && c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
        return true;
    });
    out << cur;
    return out;
}

struct NumberSection {
    QString prefix;
    QString suffix;
    int intMin = 0;   // integer digits always shown
    bool grouping = false;
    int fracMin = 0;  // decimals always shown
    int fracMax = 0;  // decimals shown at most
};

// Trace of "#,##0.00 TL": the leading '#' marks are optional digits and ',' turns on grouping. The
// '0' makes intMin 1, '.' starts the fraction, and the two '0' give fracMax 2 and fracMin 2. " TL"
// becomes the suffix. A '#' after a '0' also counts toward intMin, so "0#" gives intMin 2. Literal
// text between digit characters is dropped, because each digit character clears pending.
NumberSection parseSection(const QString &s)
{
    NumberSection out;
    QString pending;  // literal text after the digits so far; the suffix if no digit follows
    bool core = false, inFrac = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (isQuote(c)) {
            qsizetype j = s.indexOf(c, i + 1);
            if (j < 0)
                j = s.size();
            (core ? pending : out.prefix) += s.mid(i + 1, j - i - 1);
            i = j;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            core = true;
            pending.clear();
            if (inFrac) {
                ++out.fracMax;
                // The last '0' sets the minimum, so "0.0#" gives fracMin 1 and fracMax 2.
                if (c == QLatin1Char('0'))
                    out.fracMin = out.fracMax;
            } else if (c == QLatin1Char('0') || out.intMin > 0) {
                ++out.intMin;
            }
        } else if (c == QLatin1Char('.')) {
            core = true;
            pending.clear();
            inFrac = true;
        } else if (c == QLatin1Char(',')) {
            core = true;
            pending.clear();
            out.grouping = true;
        } else {
            (core ? pending : out.prefix) += c;
        }
    }
    out.suffix = pending;
    return out;
}

QString renderSection(const NumberSection &sec, double value, bool minusSign, bool *isZero)
{
    const RoundedDecimal r = roundDecimal(value, sec.fracMax);
    std::string ip = r.intDigits, fp = r.fracDigits;
    *isZero = ip.empty() && fp.find_first_not_of('0') == std::string::npos;
    // Zero-padding up to intMin: 0.5 under "0.0" gives "0,5", while under "#.#" it gives ",5".
    if (int(ip.size()) < sec.intMin)
        ip.insert(0, size_t(sec.intMin - int(ip.size())), '0');
    QString intText = QString::fromStdString(ip);
    // Groups of three from the right: "1234567" becomes "1.234.567".
    if (sec.grouping)
        for (qsizetype pos = intText.size() - 3; pos > 0; pos -= 3)
            intText.insert(pos, kThousands);
    // Trailing zeros are trimmed only down to fracMin. For 1.5 under "0.00#", "500" becomes "50".
    while (int(fp.size()) > sec.fracMin && fp.back() == '0')
        fp.pop_back();
    QString out = sec.prefix;
    if (minusSign && !*isZero)
        out += QLatin1Char('-');
    out += intText;
    if (!fp.empty())
        out += kDecimal + QString::fromStdString(fp);
    return out + sec.suffix;
}

QString nonFinite(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

const QLocale &turkish()
{
    static const QLocale loc(QLocale::Turkish, QLocale::Turkey);
    return loc;
}

} // namespace

QString turkishUpper(const QString &text)
{
    return turkish().toUpper(text);
}

RoundedDecimal roundDecimal(long double value, int fracDigits, int significantDigits)
{
    // d.ddd...e±xx with the significant digits, correctly rounded by the C library.
    char buf[64];
    // Trace with 1234.5678, fracDigits 2 and 15 significant digits: the digits are
    // "123456780000000" and exp is 3, so keep is 6. That gives "123456", and the next digit '7'
    // rounds it up to "123457", which splits into "1234" and "57".
    std::snprintf(buf, sizeof buf, "%.*Le", significantDigits - 1, std::fabs(value));
    std::string digits;
    digits += buf[0];
    // buf + 2 skips the first digit and the point that follows it.
    digits.append(buf + 2, size_t(significantDigits - 1));
    const int exp = std::atoi(std::strchr(buf, 'e') + 1);
    const int keep = exp + 1 + fracDigits;  // digits kept, counted from the first significant one
    std::string kept;
    bool up = false;
    // If keep is negative, the value is below a tenth of the last decimal kept, and kept stays
    // empty, which reads as zero. If keep is 0, only rounding can add a digit: 0.6 with fracDigits
    // 0 gives "1".
    if (keep >= 0) {
        kept = digits.substr(0, size_t(std::min(keep, significantDigits)));
        if (keep > significantDigits)
            kept.append(size_t(keep - significantDigits), '0');
        up = keep < significantDigits && digits[size_t(keep)] >= '5';
    }
    if (up) {
        // The carry turns trailing 9s into 0s, and a carry past the front adds a digit: "999"
        // becomes "1000".
        int i = int(kept.size()) - 1;
        while (i >= 0 && kept[size_t(i)] == '9')
            kept[size_t(i--)] = '0';
        if (i < 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[size_t(i)];
    }
    if (int(kept.size()) < fracDigits)
        kept.insert(0, size_t(fracDigits - int(kept.size())), '0');
    const size_t intDigits = kept.size() - size_t(fracDigits);
    RoundedDecimal out{kept.substr(0, intDigits), kept.substr(intDigits)};
    const size_t nz = out.intDigits.find_first_not_of('0');
    // Leading zeros are stripped, so a zero integer part is an empty string, which renderSection
    // reads as zero.
    out.intDigits.erase(0, nz == std::string::npos ? out.intDigits.size() : nz);
    return out;
}

QString formatFloat(const QString &pattern, double value)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    if (pattern.isEmpty())
        return floatToEditText(value);
    const QStringList sections = splitSections(pattern);
    const bool negative = value < 0;
    // The negative section is used only when it exists and is not empty. It then supplies its own
    // signs, and the digits come from the absolute value: -5 under "0;(0)" gives "(5)".
    bool useNegative = negative && sections.size() >= 2 && !sections[1].isEmpty();
    const NumberSection sec = parseSection(sections[useNegative ? 1 : 0]);
    bool zero = false;
    const QString text = renderSection(sec, value, negative && !useNegative, &zero);
    // The zero section is used when the chosen section rounds to zero. 0.001 under "0.00;(0.00);-"
    // gives "-".
    if (zero && sections.size() >= 3 && !sections[2].isEmpty())
        return renderSection(parseSection(sections[2]), 0.0, false, &zero);
    return text;
}

QString formatDate(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString formatTime(const QTime &time)
{
    return time.isValid() ? time.toString(QStringLiteral("HH:mm:ss")) : QString();
}

QString formatDateTime(const QString &pattern, const QDateTime &value)
{
    // With no pattern, a value at midnight shows its date only.
    if (!value.isValid())
        return QString();
    const QDate d = value.date();
    const QTime t = value.time();
    const auto withTime = [&] {
        return t == QTime(0, 0) ? formatDate(d) : formatDate(d) + QLatin1Char(' ') + formatTime(t);
    };
    if (pattern.isEmpty())
        return withTime();

    QString out;
    bool afterHour = false;  // 'm' right after an hour means minutes
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = pattern[i];
        if (isQuote(c)) {
            qsizetype j = pattern.indexOf(c, i + 1);
            if (j < 0)
                j = n;
            out += pattern.mid(i + 1, j - i - 1);
            i = j + 1;
            continue;
        }
        const QChar lc = c.toLower();
        // Pattern letters ignore case. Any other character is copied as it is, except '/', which
        // becomes '.'.
        if (!QStringLiteral("dmyhnsztc").contains(lc)) {
            out += c == QLatin1Char('/') ? QLatin1Char('.') : c;
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < n && pattern[j].toLower() == lc)
            ++j;
        const int count = int(j - i);
        i = j;
        const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
        switch (lc.unicode()) {
        case 'd':
            // Runs of five or more 'd' give the whole date in the fixed date form.
            if (count == 1) out += QString::number(d.day());
            else if (count == 2) out += two(d.day());
            else if (count == 3) out += turkish().dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else if (count == 4) out += turkish().dayName(d.dayOfWeek(), QLocale::LongFormat);
            else out += formatDate(d);
            afterHour = false;
            break;
        case 'm':
            // afterHour survives the literal characters in between, so "hh:mm" gives minutes,
            // while "dd.mm" gives the month.
            if (afterHour && count <= 2)
                out += count == 1 ? QString::number(t.minute()) : two(t.minute());
            else if (count == 1) out += QString::number(d.month());
            else if (count == 2) out += two(d.month());
            else if (count == 3) out += turkish().monthName(d.month(), QLocale::ShortFormat);
            else out += turkish().monthName(d.month(), QLocale::LongFormat);
            afterHour = false;
            break;
        case 'y':
            // One or two 'y' give the year modulo 100, padded to two digits. Three or more give
            // the full year.
            out += count <= 2 ? two(d.year() % 100) : QString::number(d.year());
            afterHour = false;
            break;
        case 'h':
            out += count == 1 ? QString::number(t.hour()) : two(t.hour());
            afterHour = true;
            break;
        case 'n':
            out += count == 1 ? QString::number(t.minute()) : two(t.minute());
            afterHour = false;
            break;
        case 's':
            out += count == 1 ? QString::number(t.second()) : two(t.second());
            afterHour = false;
            break;
        case 'z':
            out += count == 1 ? QString::number(t.msec()) : QStringLiteral("%1").arg(t.msec(), 3, 10, QLatin1Char('0'));
            afterHour = false;
            break;
        case 't':
            out += t.toString(count == 1 ? QStringLiteral("HH:mm") : QStringLiteral("HH:mm:ss"));
            afterHour = false;
            break;
        case 'c':
            out += withTime();
            afterHour = false;
            break;
        }
    }
    return out;
}

QString floatToText(double value)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    // -0.0 compares equal to 0, so it is caught here. Very large or very small values come out in
    // exponent form, e.g. "1e+20".
    if (value == 0)
        return QStringLiteral("0");  // never "-0"
    return QString::number(value, 'g', 15);
}

QString floatToEditText(double value)
{
    QString s = floatToText(value);
    // Only the point is replaced, so exponent forms keep their exponent: "1,5e+20".
    s.replace(QLatin1Char('.'), kDecimal);
    return s;
}

std::optional<double> parseFloatText(const QString &text)
{
    static const QRegularExpression grouped(QStringLiteral("^[+-]?\\d{1,3}(\\.\\d{3})+$"));
    static const QRegularExpression groupedComma(QStringLiteral("^[+-]?\\d{1,3}(,\\d{3})+$"));
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const qsizetype comma = t.lastIndexOf(QLatin1Char(','));
    const qsizetype dot = t.lastIndexOf(QLatin1Char('.'));
    // "1.234,5" reads as Turkish and "1,234.5" as English; both give 1234.5. A grouping part that
    // does not match, such as the "1.23" in "1.23,4", is refused.
    if (comma >= 0 && dot >= 0) {
        // Both: the later one is the decimal separator, the other groups thousands.
        const bool turkish = comma > dot;
        const QString intPart = t.left(turkish ? comma : dot);
        const QString fracPart = t.mid((turkish ? comma : dot) + 1);
        if (!(turkish ? grouped : groupedComma).match(intPart).hasMatch())
            return std::nullopt;
        t = QString(intPart).remove(turkish ? kThousands : QLatin1Char(',')) + QLatin1Char('.') + fracPart;
    } else if (comma >= 0) {
        // A single comma is the decimal separator ("12,5" gives 12.5). Two or more commas with no
        // point are refused.
        if (t.count(QLatin1Char(',')) > 1)
            return std::nullopt;
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    } else if (dot >= 0 && t.count(QLatin1Char('.')) > 1) {
        // "1.234.567": only Turkish grouping can have several dots.
        if (!grouped.match(t).hasMatch())
            return std::nullopt;
        t.remove(kThousands);
    }
    // Only digits, sign, point and exponent; QString::toDouble alone would also take "inf".
    static const QRegularExpression plain(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!plain.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<double> parseTypedFloatText(const QString &text)
{
    static const QRegularExpression grouped(QStringLiteral("^[+-]?[1-9]\\d{0,2}(\\.\\d{3})+$"));
    const QString t = text.trimmed();
    // The first digit must be 1 to 9, so "1.500" reads as 1500 while "0.500" stays 0.5. "1.5" does
    // not match and reads as 1.5.
    if (grouped.match(t).hasMatch())
        return parseFloatText(QString(t).remove(kThousands));
    return parseFloatText(t);
}

std::optional<qint64> parseIntegerText(const QString &text)
{
    static const QRegularExpression plain(QStringLiteral("^[+-]?\\d+$"));
    static const QRegularExpression grouped(QStringLiteral("^[+-]?\\d{1,3}(\\.\\d{3})+$"));
    QString t = text.trimmed();
    // "1.000" reads as 1000. "1,5" and text with an exponent are refused.
    if (grouped.match(t).hasMatch())
        t.remove(kThousands);
    else if (!plain.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    // A value beyond the qint64 range makes toLongLong fail, and that gives nullopt.
    if (!ok)
        return std::nullopt;
    return v;
}

std::optional<QDate> parseDateText(const QString &text)
{
    const QString t = text.trimmed();
    // The formats are tried in order. Day and month may have one or two digits, and an impossible
    // day such as 31 in February fails every format.
    for (const char *fmt : {"d.M.yyyy", "d/M/yyyy", "yyyy-M-d"}) {
        const QDate d = QDate::fromString(t, QLatin1String(fmt));
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

std::optional<QTime> parseTimeText(const QString &text)
{
    const QString t = text.trimmed();
    // The form with milliseconds comes first; "H:m" leaves the seconds at zero.
    for (const char *fmt : {"H:m:s.z", "H:m:s", "H:m"}) {
        const QTime v = QTime::fromString(t, QLatin1String(fmt));
        if (v.isValid())
            return v;
    }
    return std::nullopt;
}

std::optional<QDateTime> parseDateTimeText(const QString &text)
{
    const QString t = text.trimmed();
    // Splits at the first space, or else at the first 'T', so ISO text with a 'T' works. A date
    // alone gives midnight, and a time part that does not parse fails the whole text.
    qsizetype sep = t.indexOf(QLatin1Char(' '));
    if (sep < 0)
        sep = t.indexOf(QLatin1Char('T'));
    const auto d = parseDateText(sep < 0 ? t : t.left(sep));
    if (!d)
        return std::nullopt;
    if (sep < 0)
        return QDateTime(*d, QTime(0, 0));
    const auto tm = parseTimeText(t.mid(sep + 1));
    if (!tm)
        return std::nullopt;
    return QDateTime(*d, *tm);
}

} // namespace ds
