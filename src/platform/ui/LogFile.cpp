/*
 * Writes each Qt log message as one time-stamped line to a single open file, then forwards it to
 * the handler that was installed before. The file and the earlier handler are file-level state
 * shared by all LogFile objects and guarded by one mutex. The first log that opens installs the
 * handler; a later one only swaps the file; the destructor undoes this only for the log whose path
 * names the open file.
 */
#include "platform/ui/LogFile.h"

#include "platform/ProgramDir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

namespace ui {

namespace {

QMutex mutex;  // messages come from the backup thread too
QFile *file = nullptr;
QtMessageHandler previous = nullptr;

const char *levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return "debug";
    case QtInfoMsg: return "info";
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "critical";
    case QtFatalMsg: return "fatal";
    }
    return "?";
}

void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker lock(&mutex);
        if (file) {
            // A line reads: ISO time with milliseconds, level, category ("default" when the
            // message has none), a colon and the message.
            const QString line = QStringLiteral("%1 %2 %3: %4\n")
                                     .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs),
                                          QString::fromLatin1(levelName(type)),
                                          QString::fromLatin1(context.category ? context.category : "default"),
                                          message);
            file->write(line.toUtf8());
            // Flushed after each line, so nothing waits in a buffer.
            file->flush();
        }
    }
    // Forwarded after the lock is released, so the earlier handler never runs while the mutex is
    // held.
    if (previous)
        previous(type, context, message);
}

} // namespace

LogFile::LogFile(const QString &path) : m_path(path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto *f = new QFile(path);
    // On failure nothing is installed and the shared state stays as it was; isOpen is then false,
    // as the open file, if any, has another path.
    if (!f->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        delete f;
        return;
    }
    QMutexLocker lock(&mutex);
    if (file) {  // one log at a time: a second one only takes over the file
        delete file;
        file = f;
        return;
    }
    file = f;
    // The handler is installed once; the one it replaces is kept for forwarding and restored by
    // the destructor.
    previous = qInstallMessageHandler(&handle);
}

LogFile::~LogFile()
{
    // A log whose file was taken over by a later one, with another path, leaves the handler and
    // file alone.
    if (!isOpen())
        return;
    qInstallMessageHandler(previous);
    QMutexLocker lock(&mutex);
    delete file;
    file = nullptr;
    previous = nullptr;
}

bool LogFile::isOpen() const
{
    QMutexLocker lock(&mutex);
    // QFile keeps the name it was made with, so this is true only for the log that opened the
    // current file.
    return file && file->fileName() == m_path;
}

QString LogFile::defaultPath()
{
    return platform::dataDir() + QStringLiteral("/log/dorvika.log");
}

} // namespace ui
