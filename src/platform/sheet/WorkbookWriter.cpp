// .xlsx through libxlsxwriter in constant-memory mode: rows go to a temporary file as they are
// finished, so a list of any length is written in little memory.

#include "platform/sheet/Workbook.h"

#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <utility>

namespace sheet {

struct WorkbookWriter::Handles {
    lxw_workbook *book = nullptr;
    lxw_worksheet *sheet = nullptr;
};

WorkbookWriter::WorkbookWriter(const QString &path) : m_path(path), m_h(std::make_unique<Handles>())
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    m_h->book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (m_h->book)
        m_h->sheet = workbook_add_worksheet(m_h->book, nullptr);
    if (!m_h->sheet)
        throw SheetError(QStringLiteral("\"%1\" dosyası oluşturulamadı; başka bir klasör seçin ya da o klasörün "
                                        "yazma iznini denetleyin.")
                             .arg(path));
}

WorkbookWriter::~WorkbookWriter()
{
    if (m_h->book)
        workbook_close(m_h->book);
}

void WorkbookWriter::check(int error, const char *what) const
{
    if (error != LXW_NO_ERROR)
        throw SheetError(QStringLiteral("\"%1\" dosyasına yazılamadı; diskte yer ve klasörün yazma iznini denetleyip "
                                        "yeniden deneyin.")
                             .arg(QFileInfo(m_path).fileName()),
                         QStringLiteral("%1 (%2)").arg(QString::fromUtf8(lxw_strerror(lxw_error(error))),
                                                       QString::fromLatin1(what)));
}

void WorkbookWriter::noteWidth(int column, int chars)
{
    if (int(m_widths.size()) < column)
        m_widths.resize(column, 0);
    m_widths[column - 1] = std::max(m_widths[column - 1], chars);
}

void WorkbookWriter::writeText(int row, int column, const QString &text)
{
    if (text.isEmpty())
        return;
    check(worksheet_write_string(m_h->sheet, lxw_row_t(row - 1), lxw_col_t(column - 1), text.toUtf8().constData(), nullptr),
          "text");
    noteWidth(column, int(text.size()));
}

void WorkbookWriter::writeNumber(int row, int column, double value)
{
    check(worksheet_write_number(m_h->sheet, lxw_row_t(row - 1), lxw_col_t(column - 1), value, nullptr), "number");
    // The width of the number as a spreadsheet shows it, without building a string per cell.
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 15).ptr;
    noteWidth(column, int(end - digits));
}

void WorkbookWriter::setColumnWidth(int column, double width)
{
    check(worksheet_set_column(m_h->sheet, lxw_col_t(column - 1), lxw_col_t(column - 1), width, nullptr), "width");
}

void WorkbookWriter::fitColumns()
{
    // A little room beside the longest content, as a spreadsheet's own fit leaves.
    for (int c = 1; c <= int(m_widths.size()); ++c)
        if (m_widths[c - 1] > 0)
            setColumnWidth(c, std::min(m_widths[c - 1] + 2, 255));
}

void WorkbookWriter::close()
{
    lxw_workbook *book = std::exchange(m_h->book, nullptr);
    check(workbook_close(book), "close");
}

} // namespace sheet
