/*
 * Reads the first sheet of a spreadsheet file into a Workbook and builds the Cell values that the
 * readers store in it. open() first checks that the path is a regular file and sniffs its first
 * eight bytes. It then hands the book to the .xls, .xlsx or .ods reader, which fills it through
 * setCell(), charge() and progress(). The progress callback is installed before reading and
 * cleared before the book is returned. setCell() grows the row vectors on demand and adds their
 * cost to m_bytes, throwing once kMemoryBudget is passed. show() opens a written file through a
 * replaceable handler or through the desktop.
 */
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Readers.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>


#include <algorithm>
#include <cmath>

namespace sheet {

namespace detail {

// A non-negative `decimals` gives locale-formatted fixed digits. Otherwise an exact whole number
// comes out as its digits, so 8690000000001.0 gives "8690000000001". Anything else comes out as up
// to 15 significant digits in C form, so 12.5 gives "12.5".
QString numberText(double value, int decimals)
{
    if (decimals >= 0)
        return QLocale().toString(value, 'f', decimals);
    // A barcode or code stored as a number is a whole number: its digits, never an exponent,
    // as far as a double holds every whole number exactly.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) <= kMaxExactWhole)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

Cell numberCell(double value)
{
    return Cell(value);
}

// Midnight is taken to mean a date-only cell. 13.12.2026 00:00 becomes a QDate shown as
// "13.12.2026", while 13.12.2026 09:30 stays a QDateTime shown as "13.12.2026 09:30", with the
// seconds left out of the shown text.
Cell dateCell(const QDateTime &when)
{
    if (when.time() != QTime(0, 0))
        return Cell(when, when.toString(QStringLiteral("dd.MM.yyyy hh:mm")));
    return Cell(when.date(), when.date().toString(QStringLiteral("dd.MM.yyyy")));
}

Cell textCell(const QString &text)
{
    return Cell(text);
}

// The shown text uses the spreadsheet's "TRUE"/"FALSE", while valueText() gives "True"/"False"
// from the same value.
Cell boolCell(bool value)
{
    return Cell(value, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

// Returns the value of the first attribute with this name, or a null string when none matches.
QString attribute(const QXmlStreamReader &x, QLatin1StringView name)
{
    for (const QXmlStreamAttribute &a : x.attributes())
        if (a.name() == name)
            return a.value().toString();
    return {};
}

// Always throws. A row outside 1..kMaxRows is reported by row alone. Otherwise the message names
// the cell's address, with the column clamped so that it fits an int: row 5, column 16385 reads
// "XFE5".
void outOfSheet(const QString &path, qint64 row, qint64 column)
{
    const QString where = row > kMaxRows || row < 1 ? QStringLiteral("%1. satırdaki bir hücre").arg(row)
                                                    : QStringLiteral("%1%2 hücresi").arg(columnLetter(int(std::min<qint64>(column, 1 << 20)))).arg(row);
    throw SheetError(QStringLiteral("\"%1\" dosyası okunamadı: %2 bir sayfanın sınırlarının (1.048.576 satır, "
                                    "16.384 sütun) dışında.")
                         .arg(QFileInfo(path).fileName(), where));
}

// The limit is stated in megabytes: 192 << 20 shifted right by 20 gives 192.
void tooBig(const QString &path)
{
    throw SheetError(QStringLiteral("\"%1\" dosyası okunamadı: çalışma kitabı açılamayacak kadar büyük (%2 MB bellekten "
                                    "fazlasını isterdi).")
                         .arg(QFileInfo(path).fileName())
                         .arg(kMemoryBudget >> 20));
}

// Always throws. `why` is added in parentheses only when it is non-empty, and `detail` goes to the
// error as its detail text.
void damaged(const QString &path, const QString &why, const QString &detail)
{
    QString text = QStringLiteral("\"%1\" dosyası okunamadı: bozuk ya da tanınmayan bir çalışma kitabı")
                       .arg(QFileInfo(path).fileName());
    if (!why.isEmpty())
        text += QStringLiteral(" (%1)").arg(why);
    text += QStringLiteral("; dosyayı tablo programında açıp .xlsx olarak yeniden kaydedin.");
    throw SheetError(text, detail);
}

} // namespace detail

Cell::Cell(QVariant value, const QString &shown) : value(std::move(value))
{
    setShown(shown);
}

// A null string drops the shared text, so text() derives the cell's text from its value. Any
// non-null string, even an empty one, gets a new Shown of its own, and text() then returns that
// string as it is.
void Cell::setShown(const QString &shown)
{
    if (shown.isNull()) {
        m_shown.reset();
        return;
    }
    m_shown = new Shown;
    m_shown->text = shown;
}

// Shown text wins. A double goes through numberText(), and only a non-whole result has its '.'
// swapped for the locale's decimal point, so 12.5 reads "12,5" under a comma locale.
QString Cell::text() const
{
    if (m_shown)
        return m_shown->text;
    if (value.typeId() == QMetaType::Double) {
        const double v = value.toDouble();
        QString out = detail::numberText(v);
        if (v != std::floor(v))
            out.replace(QLatin1Char('.'), QLocale().decimalPoint());
        return out;
    }
    return value.toString();
}

// Independent of the locale and of any shown text, so the same cell gives the same text on every
// machine.
QString Cell::valueText() const
{
    switch (value.typeId()) {
    case QMetaType::Double: return detail::numberText(value.toDouble());
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime: return value.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    default: return value.toString();
    }
}

// 9007199254740994 (2^53 + 2) is whole and above the limit, so this is true; 2^53 itself gives
// false.
bool Cell::isInexactWhole() const
{
    if (value.typeId() != QMetaType::Double)
        return false;
    const double v = value.toDouble();
    return std::isfinite(v) && v == std::floor(v) && std::fabs(v) > kMaxExactWhole;
}

// Bijective base 26 built from the last letter upward. For 27, (26 % 26) gives 'A' and c becomes
// 1, which gives another 'A': "AA". For 52, the result is "AZ". Zero or a negative column gives an
// empty string.
QString columnLetter(int column)
{
    QString out;
    for (int c = column; c > 0; c = (c - 1) / 26)
        out.prepend(QChar(u'A' + (c - 1) % 26));
    return out;
}

Workbook::Workbook() = default;
Workbook::~Workbook() = default;
Workbook::Workbook(Workbook &&) noexcept = default;
Workbook &Workbook::operator=(Workbook &&) noexcept = default;

// A shared static empty cell lets out-of-range reads return a reference without growing the sheet.
const Cell &Workbook::cell(int row, int column) const
{
    static const Cell empty;
    if (row < 1 || row > int(m_rows.size()) || column < 1)
        return empty;
    const auto &r = m_rows[row - 1];
    return column <= int(r.size()) ? r[column - 1] : empty;
}

void Workbook::setCell(int row, int column, Cell cell)
{
    // Empty cells are never stored, so rowCount() reaches only the last row that holds a value.
    if (cell.isEmpty())
        return;
    if (row < 1 || column < 1 || row > kMaxRows || column > kMaxColumns)
        detail::outOfSheet(m_path, row, column);
    // What the rows and their cells take, counted before they are grown.
    if (int(m_rows.size()) < row) {
        // Charged before resize, so a throw leaves the rows untouched.
        charge(qint64(row - m_rows.size()) * qint64(sizeof(std::vector<Cell>)));
        m_rows.resize(row);
    }
    auto &r = m_rows[row - 1];
    if (int(r.size()) < column) {
        // Each new slot is charged at the full size of a Cell, including the empty ones before
        // `column`.
        charge(qint64(column - r.size()) * qint64(sizeof(Cell)));
        // A row is as wide as the one above it, as a rule: grown cell by cell, its capacity
        // would double past its width.
        if (r.capacity() < size_t(column))
            r.reserve(std::max<size_t>(size_t(column), row > 1 ? m_rows[row - 2].size() : 0));
        r.resize(column);
    }
    // Two bytes per UTF-16 character plus 32 fixed. A text cell "abc" with no shown text costs (0
    // + 3) * 2 + 32 = 38 bytes.
    charge((cell.shownSize() + (cell.value.typeId() == QMetaType::QString ? cell.value.toString().size() : 0)) * 2 + 32);
    r[column - 1] = std::move(cell);
}

// The total only grows. Once it passes kMemoryBudget, the next call throws through tooBig().
void Workbook::charge(qint64 bytes)
{
    m_bytes += bytes;
    if (m_bytes > kMemoryBudget)
        detail::tooBig(m_path);
}

// Without a callback this does nothing. A callback that returns false makes this throw Cancelled.
void Workbook::progress(qint64 done, qint64 total) const
{
    if (m_progress && !m_progress(done, total))
        throw Cancelled(QStringLiteral("\"%1\" dosyasının okunması durduruldu.").arg(QFileInfo(m_path).fileName()));
}

Workbook Workbook::open(const QString &path, const OpenProgress &progress)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (!info.exists())
        throw SheetError(QStringLiteral("\"%1\" dosyası bulunamadı.").arg(name));
    // A pipe or a device would be read forever (or never answer): only a file on disk is opened.
    if (!info.isFile())
        throw SheetError(QStringLiteral("\"%1\" bir dosya değil (bir klasör, boru ya da aygıt): çalışma kitabı olarak "
                                        "açılamaz.")
                             .arg(name));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw SheetError(QStringLiteral("\"%1\" dosyası açılamadı; dosyanın okuma iznini denetleyin.").arg(name),
                         f.errorString());
    // Only the signature is read. A file shorter than eight bytes matches neither format and is
    // reported as damaged.
    const QByteArray head = f.read(8);
    f.close();

    Workbook book;
    book.m_path = path;
    book.m_progress = progress;
    // An early report gives a caller the chance to cancel before any reader starts.
    book.progress(0, 1);
    static const QByteArray ole2("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (head == ole2)
        detail::readXls(path, book);
    else if (head.startsWith("PK\x03\x04")) {
        // Both are zip files: the parts inside tell them apart.
        bool xlsx = false, ods = false;
        {
            // The package is scoped so that it is closed before the chosen reader opens the file
            // again.
            detail::ZipPackage zip(path);
            xlsx = zip.has(QStringLiteral("xl/workbook.xml"));
            ods = zip.has(QStringLiteral("content.xml"));
        }
        // The xlsx check comes first, so a package holding both parts is read as .xlsx.
        if (xlsx)
            detail::readXlsx(path, book);
        else if (ods)
            detail::readOds(path, book);
        else
            detail::damaged(path);
    } else
        detail::damaged(path);
    // Cleared so that the returned book keeps no copy of the caller's callback; later progress()
    // calls do nothing.
    book.m_progress = {};
    return book;
}

namespace {
// A function-local static, created on first use and shared by show() and setShowHandler().
std::function<bool(const QString &)> &showHandler()
{
    static std::function<bool(const QString &)> handler;
    return handler;
}
} // namespace

// A handler that has been set takes the call instead of the desktop, and its result is returned as
// it is.
bool show(const QString &path)
{
    if (showHandler())
        return showHandler()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void setShowHandler(std::function<bool(const QString &)> handler)
{
    showHandler() = std::move(handler);
}

} // namespace sheet
