/*
 * Turns values and text into a field's type and back, and routes every read and write through the
 * owning dataset's current row. Writes first convert the value, with convert or fromText, and only
 * then pass the result to DataSet::assign. A value that cannot be converted raises ConversionError
 * through conversionFailed, so nothing reaches the dataset. Reads fetch the current row's value by
 * m_index and coerce it to the type asked for. Text parsing and rendering are handed to the
 * helpers in Format.
 */
#include "platform/dataset/Field.h"

#include "platform/dataset/DataSet.h"
#include "platform/dataset/Format.h"

#include <cmath>
#include <limits>

namespace ds {

namespace {

// Bool is left out so that each caller decides for itself whether true and false count as numbers.
bool isNumberType(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// A value's own text, whatever field it came from.
QString plainText(const QVariant &v)
{
    // Floats go through floatToText, so 1234.5 gives "1234.5" with up to 15 significant digits. A
    // QDateTime at midnight shows its date only. Bool gives "True" or "False", which parseBoolean
    // reads back because it lowercases its input.
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return floatToText(v.toDouble());
    case QMetaType::QDate:
        return formatDate(v.toDate());
    case QMetaType::QTime:
        return formatTime(v.toTime());
    case QMetaType::QDateTime:
        return formatDateTime(QString(), v.toDateTime());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

std::optional<bool> parseBoolean(const QString &text)
{
    // Trimmed and lowercased, so " TRUE " reads as true. Any other word gives nullopt, which
    // callers turn into a ConversionError.
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("1") || t == QStringLiteral("evet"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("0") || t == QStringLiteral("hayır"))
        return false;
    return std::nullopt;
}

QVariant integerValue(double d, bool large)
{
    // std::round rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. A non-finite result,
    // or one outside the range, gives an invalid QVariant, and callers treat that as a failed
    // conversion.
    const double r = std::round(d);
    const double lo = large ? -9.2e18 : double(std::numeric_limits<int>::min());
    const double hi = large ? 9.2e18 : double(std::numeric_limits<int>::max());
    if (!std::isfinite(r) || r < lo || r > hi)
        return QVariant();
    return large ? QVariant(qlonglong(r)) : QVariant(int(r));
}

} // namespace

Field::Field(DataSet &dataSet, const QString &name) : m_ds(dataSet), m_name(name) {}

bool Field::isNumeric() const
{
    return m_type == FieldType::Integer || m_type == FieldType::LargeInt || m_type == FieldType::Float;
}

void Field::setDisplayFormat(const QString &format)
{
    m_displayFormat = format;
}

QVariant Field::value() const
{
    return m_ds.currentValue(m_index);
}

void Field::setValue(const QVariant &value)
{
    // convert throws before assign is reached, so a refused value leaves the row unchanged.
    m_ds.assign(*this, convert(value));
}

void Field::setAsString(const QString &text)
{
    m_ds.assign(*this, fromText(text));
}

void Field::setEditText(const QString &text)
{
    // Only non-blank Float text takes the typed path, where "1.500" means 1500. Blank Float text
    // and every other type go through setAsString.
    if (m_type != FieldType::Float || text.trimmed().isEmpty()) {
        setAsString(text);
        return;
    }
    const std::optional<double> v = parseTypedFloatText(text);
    // conversionFailed never returns, so *v is read only after a successful parse.
    if (!v)
        conversionFailed(text);
    m_ds.assign(*this, *v);
}

void Field::conversionFailed(const QString &text) const
{
    // The message quotes the refused text and adds a reason picked by field type. For types
    // without a reason of their own, the field name is used.
    QString what;
    switch (m_type) {
    case FieldType::Integer:
    case FieldType::LargeInt: what = QStringLiteral("geçerli bir tam sayı değil"); break;
    case FieldType::Float: what = QStringLiteral("geçerli bir sayı değil"); break;
    case FieldType::Date: what = QStringLiteral("geçerli bir tarih değil"); break;
    case FieldType::Time: what = QStringLiteral("geçerli bir saat değil"); break;
    case FieldType::DateTime: what = QStringLiteral("geçerli bir tarih/saat değil"); break;
    case FieldType::Boolean: what = QStringLiteral("geçerli bir mantıksal değer değil"); break;
    default: what = QStringLiteral("%1 alanına yazılamaz").arg(m_name); break;
    }
    throw ConversionError(QStringLiteral("'%1' %2").arg(text, what));
}

QVariant Field::fromText(const QString &text) const
{
    switch (m_type) {
    // String-like fields keep the text exactly, spaces included. Only fully empty text becomes
    // NULL here, while other types below also treat blank text as NULL.
    case FieldType::String:
    case FieldType::Blob:
    case FieldType::Unknown:
        // A size of 0 means no limit. With size 5, the 6-character text "abcdef" throws.
        if (text.isEmpty())
            return QVariant();
        // Cutting would lose what was typed or pasted without a word.
        if (m_size > 0 && text.size() > m_size)
            throw ConversionError(QStringLiteral("Yazılan metin çok uzun: bu alan en çok %1 karakter alır, "
                                                 "yazılan %2 karakter.")
                                      .arg(m_size)
                                      .arg(text.size()));
        return text;
    default:
        break;
    }
    if (text.trimmed().isEmpty())
        return QVariant();
    QVariant out;
    switch (m_type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
        // The parsed qint64 is range-checked through integerValue, so "3000000000" parses but an
        // Integer field refuses it.
        if (const auto v = parseIntegerText(text))
            out = integerValue(double(*v), m_type == FieldType::LargeInt);
        break;
    case FieldType::Float:
        if (const auto v = parseFloatText(text))
            out = *v;
        break;
    case FieldType::Date:
        if (const auto v = parseDateText(text))
            out = *v;
        break;
    case FieldType::Time:
        if (const auto v = parseTimeText(text))
            out = *v;
        break;
    case FieldType::DateTime:
        if (const auto v = parseDateTimeText(text))
            out = *v;
        break;
    case FieldType::Boolean:
        if (const auto v = parseBoolean(text))
            out = *v;
        break;
    default:
        break;
    }
    // Every type whose parser failed, or that has no parser, ends here with an invalid result.
    if (!out.isValid())
        conversionFailed(text);
    return out;
}

QVariant Field::convert(const QVariant &value) const
{
    // NULL in gives NULL out. Text values are parsed exactly like typed text, so "12,5" stored
    // into a Float field becomes 12.5.
    if (!value.isValid() || value.isNull())
        return QVariant();
    if (value.typeId() == QMetaType::QString)
        return fromText(value.toString());
    QVariant out;
    switch (m_type) {
    case FieldType::String:
    case FieldType::Unknown:
        // Non-text values are first written as plain text, then checked against the width like
        // typed text.
        return fromText(plainText(value));
    case FieldType::Blob:
        return value;
    case FieldType::Integer:
    case FieldType::LargeInt:
        // Bool is allowed here, so true becomes 1.
        if (isNumberType(value) || value.typeId() == QMetaType::Bool)
            out = integerValue(value.toDouble(), m_type == FieldType::LargeInt);
        break;
    case FieldType::Float:
        if (isNumberType(value) || value.typeId() == QMetaType::Bool)
            out = value.toDouble();
        break;
    case FieldType::Boolean:
        // Any non-zero number is true, so 0.5 gives true.
        if (value.typeId() == QMetaType::Bool || isNumberType(value))
            out = value.toDouble() != 0;
        break;
    case FieldType::Date:
        if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
            out = value.toDate();
        break;
    case FieldType::Time:
        if (value.typeId() == QMetaType::QTime || value.typeId() == QMetaType::QDateTime)
            out = value.toTime();
        break;
    case FieldType::DateTime:
        if (value.typeId() == QMetaType::QDateTime)
            out = value;
        else if (value.typeId() == QMetaType::QDate)
            out = QDateTime(value.toDate(), QTime(0, 0));
        break;
    }
    // For example, a QDate given to an Integer field fails, and the message shows the date's plain
    // text.
    if (!out.isValid())
        conversionFailed(plainText(value));
    return out;
}

QString Field::textOf(const QVariant &v) const
{
    if (!v.isValid())
        return QString();
    switch (m_type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
        return QString::number(v.toLongLong());
    default:
        return plainText(v);
    }
}

// The display format applies only to numeric, date, datetime and time fields. Everything else, and
// an empty format, falls back to the edit text. Integer fields count as numeric too, so they are
// formatted through formatFloat.
QString Field::displayTextOf(const QVariant &v) const
{
    if (!v.isValid())
        return QString();
    if (!m_displayFormat.isEmpty()) {
        if (isNumeric())
            return formatFloat(m_displayFormat, v.toDouble());
        // A Date field may hold a QDate. It is shown as midnight of that day so the date-time
        // formatter gets a valid value.
        if (m_type == FieldType::Date || m_type == FieldType::DateTime)
            return formatDateTime(m_displayFormat, v.toDateTime().isValid() ? v.toDateTime() : QDateTime(v.toDate(), QTime(0, 0)));
        if (m_type == FieldType::Time)
            return formatDateTime(m_displayFormat, QDateTime(QDate(1899, 12, 30), v.toTime()));
    }
    return editTextOf(v);
}

QString Field::editTextOf(const QVariant &v) const
{
    // Floats get the decimal comma, so 1234.5 shows as "1234,5".
    if (m_type == FieldType::Float && v.isValid())
        return floatToEditText(v.toDouble());
    return textOf(v);
}

int Field::asInteger() const
{
    // Goes through asFloat, so a text value "12,6" reads as 13, and anything outside int range
    // throws.
    const QVariant v = integerValue(asFloat(), false);
    if (!v.isValid())
        conversionFailed(asString());
    return v.toInt();
}

qint64 Field::asLargeInt() const
{
    const QVariant v = value();
    // Stored integers are returned directly, which avoids the double round trip that loses
    // precision above 2^53.
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return v.toLongLong();
    const QVariant r = integerValue(asFloat(), true);
    if (!r.isValid())
        conversionFailed(asString());
    return r.toLongLong();
}

double Field::asFloat() const
{
    const QVariant v = value();
    // NULL and blank text both read as 0. Types that are not numbers, such as QDate, throw.
    if (!v.isValid())
        return 0;
    if (isNumberType(v) || v.typeId() == QMetaType::Bool)
        return v.toDouble();
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString();
        if (t.trimmed().isEmpty())
            return 0;
        if (const auto d = parseFloatText(t))
            return *d;
        throw ConversionError(QStringLiteral("'%1' geçerli bir sayı değil").arg(t));
    }
    throw ConversionError(QStringLiteral("'%1' geçerli bir sayı değil").arg(plainText(v)));
}

QDate Field::asDate() const
{
    return asDateTime().date();
}

QTime Field::asTime() const
{
    const QVariant v = value();
    // A stored QTime is returned directly. Any other value takes the time part of asDateTime,
    // which is midnight for a QDate.
    if (v.typeId() == QMetaType::QTime)
        return v.toTime();
    return asDateTime().time();
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    // NULL gives an invalid QDateTime, so asDate gives an invalid QDate. Text is parsed with
    // parseDateTimeText, and any other type throws.
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return QDateTime();
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QString:
        if (const auto dt = parseDateTimeText(v.toString()))
            return *dt;
        break;
    default:
        break;
    }
    throw ConversionError(QStringLiteral("'%1' geçerli bir tarih değil").arg(plainText(v)));
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    // NULL reads as false. A non-text, non-numeric value goes through its string form and usually
    // fails to parse.
    if (!v.isValid())
        return false;
    if (v.typeId() == QMetaType::Bool || isNumberType(v))
        return v.toDouble() != 0;
    if (const auto b = parseBoolean(v.toString()))
        return *b;
    throw ConversionError(QStringLiteral("'%1' geçerli bir mantıksal değer değil").arg(plainText(v)));
}

} // namespace ds
