// .xlsx: the workbook names its first sheet, the relations its part; strings may be shared or
// inline; numbers are told apart from dates only by their cell's number format.

#include "platform/sheet/Readers.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QIODevice>
#include <QXmlStreamReader>


#include <algorithm>
#include <cmath>
#include <limits>

namespace sheet::detail {

namespace {

using namespace Qt::StringLiterals;

// A cell style's number format reduced to what the reader needs to show a value: its kind, the
// digits after the point, and whether thousands are grouped.
struct NumberFormat {
    enum Kind { General, Fixed, Percent, Date, Text } kind = General;
    int decimals = 0;
    bool grouped = false;
};

// Takes a format code and returns its kind. For example, "#,##0.00" has no date letters and no %,
// so it is Fixed; the point is at index 5 and two 0s follow it, giving 2 decimals; the comma makes
// it grouped. "[Red]0.0" loses "[Red]" as noise and becomes Fixed with 1 decimal.
NumberFormat classify(QString code)
{
    if (code.isEmpty() || code.compare("General"_L1, Qt::CaseInsensitive) == 0)
        return {};
    if (code == "@"_L1)
        return {NumberFormat::Text};
    // Only the format for positive numbers counts; quoted text, colours, locales and escaped
    // characters say nothing of the kind.
    code = code.section(u';', 0, 0);
    // Removes quoted literals, bracketed sections, backslash escapes, and the _x and *x padding
    // pairs, so their letters are not taken as date parts.
    static const QRegularExpression noise(uR"("[^"]*"|\[[^\]]*\]|\\.|_.|\*.)"_s);
    code.remove(noise);
    const QString lower = code.toLower();
    // Dates and times alike: a date with its time of day.
    if (lower.contains(u'y') || lower.contains(u'd') || lower.contains(u'h') || lower.contains(u's')
        || (lower.contains(u'm') && !lower.contains(u'0')))
        return {NumberFormat::Date};
    NumberFormat f{code.contains(u'%') ? NumberFormat::Percent : NumberFormat::Fixed};
    const qsizetype dot = code.indexOf(u'.');
    if (dot >= 0)
        while (dot + 1 + f.decimals < code.size() && QStringLiteral("0#?").contains(code[dot + 1 + f.decimals]))
            ++f.decimals;
    f.grouped = code.contains(u',');
    // A code with neither 0 nor # (a lone "%", say) is shown as General.
    if (!code.contains(u'0') && !code.contains(u'#'))
        return {};
    return f;
}

// Maps the built-in format ids the switch lists; any other id is General.
NumberFormat builtin(int id)
{
    switch (id) {
    case 1: return {NumberFormat::Fixed, 0};
    case 2: return {NumberFormat::Fixed, 2};
    case 3: return {NumberFormat::Fixed, 0, true};
    case 4: return {NumberFormat::Fixed, 2, true};
    case 9: return {NumberFormat::Percent, 0};
    case 10: return {NumberFormat::Percent, 2};
    case 14: case 15: case 16: case 17: case 18: case 19: case 20: case 21: case 22: case 45: case 46: case 47:
        return {NumberFormat::Date};
    case 37: case 38: return {NumberFormat::Fixed, 0, true};
    case 39: case 40: return {NumberFormat::Fixed, 2, true};
    case 49: return {NumberFormat::Text};
    default: return {};
    }
}

// The text of a string item (<si> or <is>): its <t> elements, runs included, phonetic hints not.
QString stringItem(QXmlStreamReader &x)
{
    // The item's own name is kept so the loop stops at its end, whether it is si or is. The
    // counter drops t elements inside rPh; readElementText consumes each t's end tag.
    const QString end = x.name().toString();
    QString out;
    int phonetic = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == "rPh"_L1)
                ++phonetic;
            else if (x.name() == "t"_L1 && phonetic == 0)
                out += x.readElementText();
        } else if (x.isEndElement()) {
            if (x.name() == "rPh"_L1)
                --phonetic;
            else if (x.name() == end)
                break;
        }
    }
    return out;
}

// "BC12" -> 55; 0 without letters; past the sheet's last column, one more than it.
qint64 columnOf(QStringView ref)
{
    // For "BC12": B gives 2, then 2*26 + C's 3 gives 55, and the digit 1 stops the loop. The clamp
    // stops a long run of letters from overflowing. Lowercase letters stop the loop as well.
    qint64 column = 0;
    for (QChar ch : ref) {
        if (ch < u'A' || ch > u'Z')
            break;
        column = std::min<qint64>(column * 26 + (ch.unicode() - u'A' + 1), kMaxColumns + 1);
    }
    return column;
}

// Reads the first sheet of one package. It keeps the shared strings and cell styles that the
// sheet's cells index, the date system, and the running column for cells without a reference.
class XlsxReader {
public:
    XlsxReader(const QString &path, Workbook &book) : m_path(path), m_book(book), m_zip(path) {}

    void read()
    {
        // The order matters. firstSheetPart sets the date system, and the strings and styles must
        // be loaded before any cell refers to them. Each part is read fully before the next is
        // opened, since the package opens one part at a time.
        const QString sheet = firstSheetPart();
        readSharedStrings();
        readStyles();
        auto part = m_zip.open(sheet, true);
        QXmlStreamReader x(part.get());
        readSheet(x, part.get());
        m_zip.check(x);
    }

private:
    // The part holding the first sheet, through the workbook's relations.
    QString firstSheetPart()
    {
        // The block closes the workbook part before the relations part is opened.
        QString relId;
        {
            auto part = m_zip.open(u"xl/workbook.xml"_s, true);
            QXmlStreamReader x(part.get());
            while (!x.atEnd()) {
                x.readNext();
                if (!x.isStartElement())
                    continue;
                if (x.name() == "workbookPr"_L1) {
                    const QString v = attribute(x, "date1904"_L1);
                    m_date1904 = v == "1"_L1 || v == "true"_L1;
                } else if (x.name() == "sheet"_L1) {
                    relId = attribute(x, "id"_L1);  // r:id, the relation to its part
                    break;
                }
            }
            m_zip.check(x);
        }
        if (relId.isEmpty())
            damaged(m_path, u"xl/workbook.xml"_s);
        // The relations part is optional; without it, the usual sheet1 path is assumed.
        auto part = m_zip.open(u"xl/_rels/workbook.xml.rels"_s, false);
        if (!part)
            return u"xl/worksheets/sheet1.xml"_s;
        QXmlStreamReader x(part.get());
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == "Relationship"_L1 && attribute(x, "Id"_L1) == relId) {
                const QString target = attribute(x, "Target"_L1);
                // "/xl/worksheets/s.xml" becomes "xl/worksheets/s.xml"; a relative
                // "worksheets/s.xml" is resolved against xl/.
                return target.startsWith(u'/') ? target.mid(1) : u"xl/"_s + target;
            }
        }
        // No relation matches the sheet's id; damaged does not return.
        damaged(m_path, u"xl/_rels/workbook.xml.rels"_s);
    }

    void readSharedStrings()
    {
        auto part = m_zip.open(u"xl/sharedStrings.xml"_s, false);
        if (!part)
            return;
        QXmlStreamReader x(part.get());
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == "si"_L1) {
                // A shared string's index in m_strings is its position in the file, and that is
                // the number an s-typed cell holds.
                m_strings << stringItem(x);
                // Charged at about 2 bytes a character plus a fixed overhead.
                m_book.charge(m_strings.back().size() * 2 + 48);
            }
        }
        m_zip.check(x);
    }

    void readStyles()
    {
        auto part = m_zip.open(u"xl/styles.xml"_s, false);
        if (!part)
            return;
        QHash<int, QString> custom;
        // Only xf elements inside cellXfs count, so m_styles[i] is the style a cell's s="i" names;
        // xf elements elsewhere are ignored.
        bool inCellXfs = false;
        QXmlStreamReader x(part.get());
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                if (x.name() == "numFmt"_L1) {
                    custom.insert(attribute(x, "numFmtId"_L1).toInt(), attribute(x, "formatCode"_L1));
                    m_book.charge(custom.value(attribute(x, "numFmtId"_L1).toInt()).size() * 2 + 64);
                }
                else if (x.name() == "cellXfs"_L1)
                    inCellXfs = true;
                else if (inCellXfs && x.name() == "xf"_L1) {
                    const int id = attribute(x, "numFmtId"_L1).toInt();
                    // A custom format with this id, among those read so far, takes the place of
                    // the built-in one.
                    m_styles.push_back(custom.contains(id) ? classify(custom.value(id)) : builtin(id));
                    m_book.charge(sizeof(NumberFormat));
                }
            } else if (x.isEndElement() && x.name() == "cellXfs"_L1) {
                inCellXfs = false;
            }
        }
        m_zip.check(x);
    }

    Cell number(double v, int style) const
    {
        // A style index outside the table, including the 0 of a cell without s when no styles were
        // read, is shown as General.
        const NumberFormat f = style >= 0 && style < int(m_styles.size()) ? m_styles[style] : NumberFormat{};
        switch (f.kind) {
        case NumberFormat::Date: {
            // For the default date system, v = 45000.5 gives 45000 days after 1899-12-30 plus
            // 43,200,000 ms, which is noon.
            const QDateTime base(QDate(m_date1904 ? 1904 : 1899, m_date1904 ? 1 : 12, m_date1904 ? 1 : 30), QTime(0, 0),
                                 Qt::UTC);
            const double days = std::floor(v);
            const qint64 ms = qint64(std::llround((v - days) * 86400000.0));
            return dateCell(base.addDays(qint64(days)).addMSecs(ms));
        }
        case NumberFormat::Fixed: {
            // In a locale that groups with commas, 1234.5 with 2 decimals gives "1,234.50", and
            // "1234.50" when not grouped.
            QString shown = QLocale().toString(v, 'f', f.decimals);
            if (!f.grouped)
                shown.remove(QLocale().groupSeparator());
            return Cell(v, shown);
        }
        case NumberFormat::Percent:
            // 0.125 with 1 decimal is shown as "12.5%", without group separators.
            return Cell(v, QLocale().toString(v * 100, 'f', f.decimals).remove(QLocale().groupSeparator()) + u'%');
        case NumberFormat::General:
        case NumberFormat::Text:
            break;
        }
        return numberCell(v);
    }

    void readSheet(QXmlStreamReader &x, QIODevice *part)
    {
        const qint64 size = partSize(part);
        qint64 row = 0;
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            if (x.name() == "row"_L1) {
                const QString r = attribute(x, "r"_L1);
                bool ok = true;
                // A missing r means the next row. An r of digits too long to parse becomes the
                // largest row, which the range check in readCell then rejects; any other r counts
                // as damaged.
                row = r.isEmpty() ? row + 1 : r.toLongLong(&ok);
                if (!ok && !r.isEmpty() && std::all_of(r.begin(), r.end(), [](QChar c) { return c.isDigit(); }))
                    row = std::numeric_limits<qint64>::max();  // digits past any sheet
                else if (!ok)
                    damaged(m_path, u"xl/worksheets"_s);
                // Reset, so cells without a reference in this row count from column 1.
                m_column = 0;
                m_book.progress(x.characterOffset(), size);
            } else if (x.name() == "c"_L1) {
                readCell(x, row);
            }
        }
    }

    void readCell(QXmlStreamReader &x, qint64 row)
    {
        // Read as views of the element's attributes: a big sheet has millions of cells.
        const QXmlStreamAttributes attributes = x.attributes();
        const QStringView ref = attributes.value("r"_L1);
        const qint64 column = ref.isEmpty() ? m_column + 1 : columnOf(ref);
        m_column = column;
        const QString type = attributes.value("t"_L1).toString();
        // A cell without s gets style 0.
        const int style = attributes.value("s"_L1).toInt();
        QString v;
        QString inlineText;
        bool hasValue = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                if (x.name() == "v"_L1) {
                    v = x.readElementText();
                    hasValue = true;
                } else if (x.name() == "is"_L1) {
                    inlineText = stringItem(x);
                    hasValue = true;
                }
            } else if (x.isEndElement() && x.name() == "c"_L1) {
                break;
            }
        }
        // A cell with only a style stores nothing, though m_column has still moved on for the next
        // cell.
        if (!hasValue)
            return;
        if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
            outOfSheet(m_path, row, column);
        Cell cell;
        if (type == "s"_L1) {
            bool ok = false;
            const int i = v.toInt(&ok);
            if (!ok || i < 0 || i >= m_strings.size()) {
                // Checked first, so a part cut short by the package's limits is reported as that
                // rather than as a bad string index.
                m_zip.check(x);
                damaged(m_path, u"xl/sharedStrings.xml"_s);
            }
            cell = textCell(m_strings[i]);
        } else if (type == "inlineStr"_L1) {
            cell = textCell(inlineText);
        } else if (type == "str"_L1 || type == "e"_L1) {
            cell = textCell(v);
        } else if (type == "b"_L1) {
            cell = boolCell(v == "1"_L1 || v == "true"_L1);
        } else if (type == "d"_L1) {
            const QDateTime when = QDateTime::fromString(v, Qt::ISODate);
            cell = when.isValid() ? dateCell(when) : textCell(v);
        } else {
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (!ok) {
                m_zip.check(x);  // a value cut short by the package's limits
                // Names the cell, "B7" for column 2, row 7.
                damaged(m_path, QStringLiteral("%1%2").arg(columnLetter(column)).arg(row));
            }
            cell = number(d, style);
        }
        // The range check above keeps row and column within int.
        m_book.setCell(int(row), int(column), std::move(cell));
    }

    QString m_path;
    Workbook &m_book;
    ZipPackage m_zip;
    QStringList m_strings;
    std::vector<NumberFormat> m_styles;
    bool m_date1904 = false;
    qint64 m_column = 0;
};

} // namespace

// Builds a reader for one file and reads it once; the reader's state goes with it.
void readXlsx(const QString &path, Workbook &book)
{
    XlsxReader(path, book).read();
}

} // namespace sheet::detail
