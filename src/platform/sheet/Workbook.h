#pragma once

// Spreadsheet workbooks as the program needs them: the first sheet of an .xlsx, .xls or .ods
// file read whole (each cell's displayed text and value), a new .xlsx written row by row, and a
// written file shown in the desktop's spreadsheet program. Nothing here knows of shops.

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace sheet {

// A file that cannot be read or written; the message names the file and is meant for the user.
class SheetError : public std::runtime_error {
public:
    explicit SheetError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

struct Cell {
    // What the spreadsheet program shows: numbers through the cell's number format (dates as
    // "13.12.2026"), booleans as "TRUE"/"FALSE". Empty for an empty cell.
    QString text;
    // QString, double, bool, QDate or QDateTime; invalid for an empty cell.
    QVariant value;

    bool isEmpty() const { return !value.isValid() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()); }
    // The value as plain text: a whole number as its digits ("8690000000001", "1001"), other
    // numbers in the shortest C-locale form ("12.5"), dates as "13.12.2026", booleans as
    // "True"/"False". Empty for an empty cell.
    QString valueText() const;
};

// Column letters: 1 -> "A", 27 -> "AA".
QString columnLetter(int column);

class Workbook {
public:
    // Reads the first sheet of the file, whatever its name says: the format is told by its
    // content. SheetError names the file when it is missing, damaged or not a workbook.
    static Workbook open(const QString &path);

    Workbook();
    ~Workbook();
    Workbook(Workbook &&) noexcept;
    Workbook &operator=(Workbook &&) noexcept;

    const QString &path() const { return m_path; }
    // The last row that holds a cell (1-based); 0 for an empty sheet.
    int rowCount() const { return int(m_rows.size()); }
    // Row and column are 1-based; outside the used cells the cell is empty.
    const Cell &cell(int row, int column) const;
    QString text(int row, int column) const { return cell(row, column).text; }
    QVariant value(int row, int column) const { return cell(row, column).value; }

    // For the readers: sets a cell, growing the sheet as needed.
    void setCell(int row, int column, Cell cell);

private:
    QString m_path;
    std::vector<std::vector<Cell>> m_rows;
};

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
