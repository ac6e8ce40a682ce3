#pragma once

// The format readers behind Workbook::open; each fills the book from the file's first sheet and
// throws SheetError naming the file when it cannot.

#include "platform/sheet/Workbook.h"

#include <QDateTime>
#include <QXmlStreamReader>

#include <memory>

class QIODevice;

namespace sheet::detail {

void readXlsx(const QString &path, Workbook &book);
void readOds(const QString &path, Workbook &book);
void readXls(const QString &path, Workbook &book);

// Shared by the readers.
QString numberText(double value, int decimals = -1);  // whole numbers as digits; else shortest
Cell numberCell(double value);
Cell dateCell(const QDateTime &when);  // the time shown only when not midnight
Cell textCell(const QString &text);
Cell boolCell(bool value);
// A zip package (.xlsx, .ods) read part by part, streamed. It goes through the system's minizip,
// the library the writer's libxlsxwriter is built on: a second copy of minizip in the process
// (as QuaZip carries) would take over the writer's zip calls by symbol interposition.
class ZipPackage {
public:
    explicit ZipPackage(const QString &path);  // SheetError when it is no zip file
    ~ZipPackage();
    ZipPackage(const ZipPackage &) = delete;
    ZipPackage &operator=(const ZipPackage &) = delete;

    bool has(const QString &name);
    // The part, open for reading; one part at a time. nullptr when the package has no such part
    // and it is not required; SheetError when it is required.
    std::unique_ptr<QIODevice> open(const QString &name, bool required);
    // After a part is read: SheetError when the package inflated past its limit (the part was
    // cut short) or the XML was damaged.
    void check(const QXmlStreamReader &x);

private:
    QString m_path;
    void *m_zip;
    qint64 m_inflated = 0;
    bool m_tooLarge = false;
};
// The inflated size of an open part, as its package states it (for progress only).
qint64 partSize(QIODevice *part);
// The value of the element's attribute of that local name, whatever its namespace prefix.
QString attribute(const QXmlStreamReader &x, QLatin1StringView name);
[[noreturn]] void damaged(const QString &path, const QString &why = {}, const QString &detail = {});
// A cell beyond the sheet's limits; a book over the memory budget.
[[noreturn]] void outOfSheet(const QString &path, qint64 row, qint64 column);
[[noreturn]] void tooBig(const QString &path);

} // namespace sheet::detail
