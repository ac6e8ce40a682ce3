#pragma once

// Spreadsheet workbooks as the program needs them: the first sheet of an .xlsx, .xls or .ods
// file read whole (each cell's displayed text and value), a new .xlsx written row by row, and a
// written file shown in the desktop's spreadsheet program. Nothing here knows of shops.

#include <QExplicitlySharedDataPointer>
#include <QSharedData>
#include <QString>
#include <QVariant>

#include "platform/UserError.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace sheet {

// A file that cannot be read or written; the message names the file and is meant for the user,
// the detail keeps a library's own words.
class SheetError : public platform::UserError {
public:
    using platform::UserError::UserError;
};

// The reading was stopped by whoever asked for it (its progress said so).
class Cancelled : public SheetError {
public:
    using SheetError::SheetError;
};

// A sheet's last row and column, as the spreadsheet programs have them: a cell beyond them
// makes the file unreadable rather than being dropped.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
// What a workbook read into memory may take (its cells and the tables they come from), and what
// the parts of a zip package may inflate to: a small file that claims more is refused.
constexpr qint64 kMemoryBudget = 192ll << 20;
constexpr qint64 kMaxInflated = 256ll << 20;
// A whole number above this has no exact double: it cannot be written back as its digits.
constexpr double kMaxExactWhole = 9007199254740992.0;  // 2^53

struct Cell {
    Cell() = default;
    // `shown` is what the spreadsheet program shows, where it is not the value's own text:
    // numbers through the cell's number format, dates as "13.12.2026", booleans as "TRUE"/"FALSE".
    explicit Cell(QVariant value, const QString &shown = QString());

    // QString, double, bool, QDate or QDateTime; invalid for an empty cell.
    QVariant value;

    // What the spreadsheet program shows; a plain number as its digits with the locale's
    // decimal point. Empty for an empty cell.
    QString text() const;
    void setShown(const QString &shown);
    // The characters the cell holds beside its value, for the memory budget.
    qsizetype shownSize() const { return m_shown ? m_shown->text.size() : 0; }
    bool isEmpty() const { return !value.isValid() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()); }
    // The value as plain text: a whole number as its digits ("8690000000001", "1001"), other
    // numbers in the shortest C-locale form ("12.5"), dates as "13.12.2026", booleans as
    // "True"/"False". Empty for an empty cell.
    QString valueText() const;
    // A number that is whole but too large to be exact, so no digits can be trusted for it.
    bool isInexactWhole() const;

private:
    // Text and plain numbers, which a big sheet holds by the million, have no shown text of their
    // own: text() makes theirs on demand, and the cell stays the size of its value and a pointer.
    struct Shown : QSharedData {
        QString text;
    };
    QExplicitlySharedDataPointer<Shown> m_shown;
};

// Column letters: 1 -> "A", 27 -> "AA".
QString columnLetter(int column);

// Reports how far reading has come (`done` of `total`, in a unit of the reader's); false stops
// the reading with Cancelled. It is called on the reading thread.
using OpenProgress = std::function<bool(qint64 done, qint64 total)>;

class Workbook {
public:
    // Reads the first sheet of the file, whatever its name says: the format is told by its
    // content. SheetError names the file when it is missing, not a regular file, damaged, not
    // a workbook, beyond the sheet's limits or over the memory budget; Cancelled when the
    // progress asks to stop. Safe to run off the window's thread (it touches no widget): .xls
    // files are read by a reader process of their own, whose crash or hang is such an error.
    static Workbook open(const QString &path, const OpenProgress &progress = {});

    Workbook();
    ~Workbook();
    Workbook(Workbook &&) noexcept;
    Workbook &operator=(Workbook &&) noexcept;

    const QString &path() const { return m_path; }
    // The last row that holds a cell (1-based); 0 for an empty sheet.
    int rowCount() const { return int(m_rows.size()); }
    // Row and column are 1-based; outside the used cells the cell is empty.
    const Cell &cell(int row, int column) const;
    QString text(int row, int column) const { return cell(row, column).text(); }
    QVariant value(int row, int column) const { return cell(row, column).value; }

    // For the readers: sets a cell, growing the sheet as needed; SheetError naming the file
    // for a cell beyond the sheet's limits or when the book would pass the memory budget.
    void setCell(int row, int column, Cell cell);
    // For the readers: counts memory a reader holds for the book (shared strings and the like).
    void charge(qint64 bytes);
    // For the readers: reports progress; throws Cancelled when asked to stop.
    void progress(qint64 done, qint64 total) const;

private:
    QString m_path;
    std::vector<std::vector<Cell>> m_rows;
    qint64 m_bytes = 0;
    OpenProgress m_progress;
};

// .xls files are read by the program `dorvika-xls-reader` beside the executable, which is given
// `timeoutMs` to finish. Tests name a reader of their own; an empty program restores the default.
void setXlsReader(const QString &program, int timeoutMs = 120000);

// A new .xlsx written row by row in constant memory: each row is finished before the next one
// starts, so rows must be written in order. Row and column are 1-based.
class WorkbookWriter {
public:
    explicit WorkbookWriter(const QString &path);  // SheetError when it cannot be created
    ~WorkbookWriter();                             // an unclosed writer closes, ignoring errors
    WorkbookWriter(const WorkbookWriter &) = delete;
    WorkbookWriter &operator=(const WorkbookWriter &) = delete;

    // Text cells keep what they hold ("0012" stays "0012"); an empty text leaves the cell empty.
    void writeText(int row, int column, const QString &text);
    void writeNumber(int row, int column, double value);
    // Width in characters; fitColumns() sets every written column to its longest content.
    void setColumnWidth(int column, double width);
    void fitColumns();
    // Writes the file out. SheetError when it cannot.
    void close();

private:
    void check(int error, const char *what) const;
    void noteWidth(int column, int chars);

    QString m_path;
    struct Handles;
    std::unique_ptr<Handles> m_h;
    std::vector<int> m_widths;
};

// Opens the file in the desktop's spreadsheet program; false when there is none to open it.
bool show(const QString &path);
// Tests replace the desktop with a handler of their own; an empty handler restores it.
void setShowHandler(std::function<bool(const QString &)> handler);

} // namespace sheet
