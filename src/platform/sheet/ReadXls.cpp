// .xls (BIFF, the binary format of older spreadsheets) through FreeXL.

#include "platform/sheet/Readers.h"

#include <QFile>

#include <freexl.h>

namespace sheet::detail {

void readXls(const QString &path, Workbook &book)
{
    const void *handle = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        damaged(path);
    }
    const std::unique_ptr<const void, int (*)(const void *)> closer(handle, freexl_close);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK
        || freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
        damaged(path);
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK)
                damaged(path, QStringLiteral("%1%2").arg(columnLetter(c + 1)).arg(r + 1));
            Cell cell;
            switch (v.type) {
            case FREEXL_CELL_INT: cell = numberCell(v.value.int_value); break;
            case FREEXL_CELL_DOUBLE: cell = numberCell(v.value.double_value); break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT: cell = textCell(QString::fromUtf8(v.value.text_value)); break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME: {
                const QString iso = QString::fromUtf8(v.value.text_value);
                QDateTime when = QDateTime::fromString(iso, u"yyyy-MM-dd hh:mm:ss");
                if (!when.isValid())
                    when = QDateTime(QDate::fromString(iso, Qt::ISODate), QTime(0, 0));
                cell = when.isValid() ? dateCell(when) : textCell(iso);
                break;
            }
            case FREEXL_CELL_TIME: cell = textCell(QString::fromUtf8(v.value.text_value)); break;
            default: continue;
            }
            book.setCell(int(r + 1), int(c + 1), std::move(cell));
        }
    }
}

} // namespace sheet::detail
