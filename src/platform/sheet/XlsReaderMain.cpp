// dorvika-xls-reader FILE: reads the first sheet of an .xls file through FreeXL and writes its
// cells to standard output. The program runs it as a process of its own, under resource limits,
// so that a damaged file that makes the library crash or run away takes down only this reader.
//
// Output, in order: "D <rows> <columns>\n"; for each non-empty cell "C <row> <column> <kind>
// <bytes>\n" and that many bytes of UTF-8 (kind N: a number as "%.17g"; T: text; D: a date or a
// date with time, "yyyy-mm-dd[ hh:mm:ss]"; M: a time of day); "E\n" at the end. Exit status 0 when
// the sheet was read whole, 2 when FreeXL refuses the file, 3 when a cell cannot be read, 1 for
// a wrong call.

#include <freexl.h>

#include <cstdio>
#include <cstring>

namespace {

void put(unsigned row, unsigned column, char kind, const char *bytes, size_t size)
{
    std::printf("C %u %u %c %zu\n", row, column, kind, size);
    std::fwrite(bytes, 1, size, stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 1;
    const void *handle = nullptr;
    if (freexl_open(argv[1], &handle) != FREEXL_OK)
        return 2;
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK
        || freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
        return 2;
    std::printf("D %u %u\n", rows, unsigned(columns));
    char number[64];
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK)
                return 3;
            switch (v.type) {
            case FREEXL_CELL_INT:
                put(r + 1, c + 1u, 'N', number, size_t(std::snprintf(number, sizeof number, "%d", v.value.int_value)));
                break;
            case FREEXL_CELL_DOUBLE:
                put(r + 1, c + 1u, 'N', number, size_t(std::snprintf(number, sizeof number, "%.17g", v.value.double_value)));
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                if (v.value.text_value)
                    put(r + 1, c + 1u, 'T', v.value.text_value, std::strlen(v.value.text_value));
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
                if (v.value.text_value)
                    put(r + 1, c + 1u, 'D', v.value.text_value, std::strlen(v.value.text_value));
                break;
            case FREEXL_CELL_TIME:
                if (v.value.text_value)
                    put(r + 1, c + 1u, 'M', v.value.text_value, std::strlen(v.value.text_value));
                break;
            default:
                break;
            }
        }
    }
    std::fputs("E\n", stdout);
    freexl_close(handle);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
