// .ods: content.xml holds every sheet; the first table is read. Rows and cells may stand for
// many repeated ones, and the text a cell shows is its paragraphs.

#include "platform/sheet/Readers.h"

#include <QIODevice>
#include <QXmlStreamReader>

#include <algorithm>


namespace sheet::detail {

namespace {

using namespace Qt::StringLiterals;

// No cell of a spreadsheet holds more text than this; runs of spaces past it are cut.
constexpr qint64 kMaxCellText = 32767;

// Repeats past the sheet's end stand for empty padding; counting stops just past it.
qint64 repeats(const QXmlStreamReader &x, QLatin1StringView name)
{
    // Returns the repeat count in the named attribute. A missing, zero, negative or non-numeric
    // value counts as 1. A count is capped at kMaxRows * kMaxColumns, so adding it to a row or
    // column index cannot overflow.
    const qint64 n = attribute(x, name).toLongLong();
    return n > 0 ? std::min<qint64>(n, qint64(kMaxRows) * kMaxColumns) : 1;
}

// The text of the element being read, with text:s spaces, tabs and line breaks spelled out.
QString paragraph(QXmlStreamReader &x)
{
    QString out;
    // Depth starts at 1 for the element already entered, so the loop ends just after that
    // element's own end tag; text inside nested spans is kept.
    int depth = 1;
    while (depth > 0 && !x.atEnd()) {
        x.readNext();
        if (x.isCharacters()) {
            out += x.text();
        } else if (x.isStartElement()) {
            ++depth;
            // A text:s with c="3" gives three spaces; a missing or zero c still gives one.
            if (x.name() == "s"_L1)
                out += QString(std::clamp<qint64>(attribute(x, "c"_L1).toLongLong(), 1, kMaxCellText), u' ');
            else if (x.name() == "tab"_L1)
                out += u'\t';
            else if (x.name() == "line-break"_L1)
                out += u'\n';
            else if (x.name() == "annotation"_L1) {
                // skipCurrentElement consumes the annotation's end tag too, so the depth counted
                // for its start is taken back here.
                x.skipCurrentElement();
                --depth;
            }
        } else if (x.isEndElement()) {
            --depth;
        }
        // Truncating after every token keeps the text bounded even when many long runs follow one
        // another.
        if (out.size() > kMaxCellText)
            out.truncate(kMaxCellText);
    }
    return out;
}

Cell cellOf(QXmlStreamReader &x)
{
    // The attributes are taken before the loop, because reading the children moves the reader off
    // the cell's start element.
    const QString type = attribute(x, "value-type"_L1);
    const QString value = attribute(x, "value"_L1);
    const QString date = attribute(x, "date-value"_L1);
    const QString boolean = attribute(x, "boolean-value"_L1);
    QStringList paragraphs;
    // Paragraphs and skipped children consume their own end tags, so the first end element seen
    // here is the cell's own.
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == "p"_L1)
                paragraphs << paragraph(x);
            else
                x.skipCurrentElement();
        } else if (x.isEndElement()) {
            break;
        }
    }
    const QString shown = paragraphs.join(u'\n');
    if (type == "float"_L1 || type == "percentage"_L1 || type == "currency"_L1) {
        bool ok = false;
        const double v = value.toDouble(&ok);
        // A value that does not parse falls through to a text cell of the shown text.
        if (ok)
            return Cell(v, shown);
    } else if (type == "date"_L1) {
        const QDateTime when = QDateTime::fromString(date, Qt::ISODate);
        if (when.isValid()) {
            Cell c = dateCell(when);
            c.setShown(shown);
            return c;
        }
    } else if (type == "boolean"_L1) {
        // Only "true" gives true; any other value, or none, gives false.
        return Cell(boolean == "true"_L1, shown);
    }
    return textCell(shown);
}

} // namespace

void readOds(const QString &path, Workbook &book)
{
    ZipPackage zip(path);
    // Required: a package without content.xml throws SheetError from open.
    auto part = zip.open(u"content.xml"_s, true);
    const qint64 size = partSize(part.get());
    QXmlStreamReader x(part.get());
    bool inTable = false;
    qint64 row = 0;
    while (!x.atEnd()) {
        x.readNext();
        // Only the first table's end stops the read; later sheets are never parsed.
        if (x.isEndElement() && inTable && x.name() == "table"_L1)
            break;  // only the first sheet
        if (!x.isStartElement())
            continue;
        if (x.name() == "table"_L1) {
            inTable = true;
        } else if (inTable && x.name() == "table-row"_L1) {
            // Read before any cells, while the reader still stands on the row's start element.
            const qint64 rowRepeats = repeats(x, "number-rows-repeated"_L1);
            book.progress(x.characterOffset(), size);
            std::vector<std::pair<qint64, Cell>> cells;
            qint64 column = 0;
            while (!x.atEnd()) {
                x.readNext();
                if (x.isEndElement() && x.name() == "table-row"_L1)
                    break;
                if (!x.isStartElement())
                    continue;
                // Any other element in the row is skipped whole, so its contents are not taken as
                // cells.
                if (x.name() != "table-cell"_L1 && x.name() != "covered-table-cell"_L1) {
                    x.skipCurrentElement();
                    continue;
                }
                const qint64 columnRepeats = repeats(x, "number-columns-repeated"_L1);
                Cell c = cellOf(x);
                // Empty cells only move the column on, so the long empty padding runs at a row's
                // end never reach the limit check.
                if (!c.isEmpty()) {
                    // A value past the last column would be lost without a word.
                    if (column + columnRepeats > kMaxColumns)
                        outOfSheet(path, std::min<qint64>(row + 1, kMaxRows + 1), std::max<qint64>(column + 1, kMaxColumns + 1));
                    for (qint64 i = 1; i <= columnRepeats; ++i)
                        cells.emplace_back(column + i, c);
                }
                // Clamped to one past the last column, so any non-empty cell after huge empty runs
                // still fails the check above.
                column = std::min<qint64>(column + columnRepeats, kMaxColumns + 1);
            }
            // The row limit, like the column limit, applies only to rows that hold a value.
            if (!cells.empty() && row + rowRepeats > kMaxRows)
                outOfSheet(path, std::max<qint64>(row + 1, kMaxRows + 1), cells.front().first);
            // Each repeated row gets a copy of the same cells; rows and columns are 1-based, hence
            // row + i.
            for (qint64 i = 1; !cells.empty() && i <= rowRepeats; ++i)
                for (const auto &[col, c] : cells)
                    book.setCell(int(row + i), int(col), c);
            row = std::min<qint64>(row + rowRepeats, kMaxRows + 1);
        }
    }
    // Reports a part cut short by the inflation limit, or damaged XML, which otherwise would look
    // like an early end.
    zip.check(x);
    // A content.xml with no table element is taken as damaged.
    if (!inTable)
        damaged(path, u"content.xml"_s);
}

} // namespace sheet::detail
