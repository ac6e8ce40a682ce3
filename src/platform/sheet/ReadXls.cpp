// .xls (BIFF, the binary format of older spreadsheets) through FreeXL, in a reader process of
// the program's own (dorvika-xls-reader): FreeXL is not safe on damaged files, and a crash, a
// runaway or a hang there must end only the reader. The reader runs with limits on memory, CPU
// time and open files and without core files; the program waits for it a bounded time.

#include "platform/sheet/Readers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>

#include <csignal>

#include <sys/resource.h>

namespace sheet {

namespace {

struct XlsReader {
    QMutex lock;
    QString program;
    int timeoutMs = 120000;
};

XlsReader &xlsReader()
{
    static XlsReader reader;
    return reader;
}

// What the reader may use: FreeXL holds the whole sheet's cell table at once.
constexpr rlim_t kReaderMemory = rlim_t(768) << 20;
constexpr rlim_t kReaderCpuSeconds = 60;
// No text of a cell comes near this; a longer record is a broken reader.
constexpr qint64 kMaxRecord = 1 << 20;

void limitChild()
{
    // Runs in the child between fork and exec: only async-signal-safe calls.
    const rlimit memory{kReaderMemory, kReaderMemory};
    const rlimit cpu{kReaderCpuSeconds, kReaderCpuSeconds + 5};
    const rlimit none{0, 0};
    const rlimit files{16, 16};
    setrlimit(RLIMIT_AS, &memory);
    setrlimit(RLIMIT_CPU, &cpu);
    setrlimit(RLIMIT_CORE, &none);
    setrlimit(RLIMIT_FSIZE, &none);
    setrlimit(RLIMIT_NOFILE, &files);
    // The program holds its termination signals for its event loop; the reader must die of them.
    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigprocmask(SIG_SETMASK, &noSignals, nullptr);
}

} // namespace

void setXlsReader(const QString &program, int timeoutMs)
{
    QMutexLocker locked(&xlsReader().lock);
    xlsReader().program = program;
    xlsReader().timeoutMs = timeoutMs;
}

namespace detail {

namespace {

// The reader's output, parsed as it comes.
class Records {
public:
    Records(const QString &path, Workbook &book) : m_path(path), m_book(book) {}

    // Takes what arrived; SheetError when the reader's output makes no sense.
    void take(const QByteArray &bytes)
    {
        m_buffer.append(bytes);
        qsizetype at = 0;
        while (!m_ended) {
            const qsizetype eol = m_buffer.indexOf('\n', at);
            if (eol < 0)
                break;
            const QList<QByteArray> head = m_buffer.mid(at, eol - at).split(' ');
            if (head.value(0) == "E" && head.size() == 1) {
                m_ended = true;
                at = eol + 1;
                break;
            }
            if (head.value(0) == "D" && head.size() == 3) {
                m_rows = head[1].toLongLong();
                at = eol + 1;
                continue;
            }
            bool ok[4] = {};
            if (head.value(0) != "C" || head.size() != 5 || head[3].size() != 1)
                damaged(m_path);
            const qint64 row = head[1].toLongLong(&ok[0]);
            const qint64 column = head[2].toLongLong(&ok[1]);
            const qint64 size = head[4].toLongLong(&ok[2]);
            if (!ok[0] || !ok[1] || !ok[2] || size < 0 || size > kMaxRecord)
                damaged(m_path);
            if (m_buffer.size() - (eol + 1) < size)
                break;  // the rest of the record is still coming
            cell(row, column, head[3][0], QString::fromUtf8(m_buffer.constData() + eol + 1, size));
            at = eol + 1 + size;
            m_book.progress(row, m_rows);
        }
        m_buffer.remove(0, at);
        if (m_buffer.size() > kMaxRecord + 64)
            damaged(m_path);
    }

    bool ended() const { return m_ended && m_buffer.isEmpty(); }

private:
    void cell(qint64 row, qint64 column, char kind, const QString &text)
    {
        if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
            outOfSheet(m_path, row, column);
        Cell c;
        switch (kind) {
        case 'N': {
            bool ok = false;
            const double v = text.toDouble(&ok);
            if (!ok)
                damaged(m_path);
            c = numberCell(v);
            break;
        }
        case 'T':
        case 'M': c = textCell(text); break;
        case 'D': {
            QDateTime when = QDateTime::fromString(text, u"yyyy-MM-dd hh:mm:ss");
            if (!when.isValid())
                when = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
            c = when.isValid() ? dateCell(when) : textCell(text);
            break;
        }
        default: damaged(m_path);
        }
        m_book.setCell(int(row), int(column), std::move(c));
    }

    const QString &m_path;
    Workbook &m_book;
    QByteArray m_buffer;
    qint64 m_rows = 0;
    bool m_ended = false;
};

} // namespace

void readXls(const QString &path, Workbook &book)
{
    QString program;
    int timeoutMs;
    {
        QMutexLocker locked(&xlsReader().lock);
        program = xlsReader().program;
        timeoutMs = xlsReader().timeoutMs;
    }
    if (program.isEmpty())
        program = QCoreApplication::applicationDirPath() + QStringLiteral("/dorvika-xls-reader");
    const QString name = QFileInfo(path).fileName();

    QProcess reader;
    // A reader still running when reading ends early (a stop, an error) is ended with it.
    const struct Ender {
        QProcess &p;
        ~Ender()
        {
            if (p.state() != QProcess::NotRunning) {
                p.kill();
                p.waitForFinished(5000);
            }
        }
    } ender{reader};
    reader.setProgram(program);
    reader.setArguments({QFileInfo(path).absoluteFilePath()});
    reader.setStandardInputFile(QProcess::nullDevice());
    reader.setStandardErrorFile(QProcess::nullDevice());
    reader.setChildProcessModifier(limitChild);
    reader.start(QIODevice::ReadOnly);
    if (!reader.waitForStarted(30000))
        throw SheetError(QStringLiteral("\"%1\" dosyası okunamadı: .xls okuyucusu (%2) çalıştırılamadı; programı "
                                        "yeniden kurun ya da dosyayı .xlsx olarak kaydedip onu seçin.")
                             .arg(name, QFileInfo(program).fileName()),
                         reader.errorString());

    Records records(path, book);
    const QDeadlineTimer deadline(timeoutMs);
    while (reader.state() != QProcess::NotRunning) {
        if (deadline.hasExpired()) {
            reader.kill();
            reader.waitForFinished(5000);
            throw SheetError(QStringLiteral("\"%1\" dosyası okunamadı: okuma %2 saniyede bitmedi; dosya bozuk olabilir, tablo "
                                            "programında açıp .xlsx olarak yeniden kaydedin.")
                                 .arg(name)
                                 .arg(timeoutMs / 1000.0, 0, 'f', timeoutMs % 1000 ? 1 : 0));
        }
        reader.waitForReadyRead(100);
        records.take(reader.readAllStandardOutput());
        book.progress(0, 0);  // a cancel is heard even while the reader says nothing
    }
    records.take(reader.readAllStandardOutput());
    if (reader.exitStatus() == QProcess::CrashExit)
        damaged(path, QStringLiteral("okunurken okuyucu durdu"));
    if (reader.exitCode() == 3)
        damaged(path, QStringLiteral("okunamayan bir hücre var"));
    if (reader.exitCode() != 0 || !records.ended())
        damaged(path);
}

} // namespace detail

} // namespace sheet
