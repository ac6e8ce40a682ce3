/*
 * Sends a receipt's bytes to a printer over one of four transports, and lets the till queue such
 * writes without waiting. writeToPrinter picks the writer by the target's kind. Each writer blocks
 * until its bytes are out or its time is up, then returns an empty string or a sentence for the
 * cashier, while the system's detail goes to the warning log. PrinterSink keeps a queue under a
 * mutex: print() fills it, a single worker thread empties it in order, and each outcome goes back
 * to the sink's own thread, where the pending count drops and finished is emitted.
 */
#include "platform/till/PrinterSink.h"

#include <QFile>
#include <QProcess>
#include <QSerialPort>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>

namespace till {

namespace {

// The cashier reads the Turkish sentence; the system's own words (in English) go to the log,
// for whoever looks after the till.
QString failure(const QString &what, const QString &detail)
{
    // The log line carries both texts, but the caller gets only the sentence. With no detail,
    // nothing is logged.
    if (!detail.isEmpty())
        qWarning("%s", qPrintable(what + QStringLiteral(" (") + detail + QLatin1Char(')')));
    return what;
}

QString writeDevice(const PrinterTarget &t, const QByteArray &bytes)
{
    QFile f(t.device);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failure(QStringLiteral("Fiş yazıcısı %1 açılamadı; yazıcının takılı ve açık olduğunu denetleyin.").arg(t.device),
                       f.errorString());
    // Unbuffered hands the bytes to the device at once; any count other than bytes.size(),
    // including -1, is a failure.
    if (f.write(bytes) != bytes.size())
        return failure(QStringLiteral("Fiş yazıcısına yazılamadı; kâğıdı ve kabloyu denetleyin."), f.errorString());
    return {};
}

QString writeSerial(const PrinterTarget &t, const QByteArray &bytes)
{
    QSerialPort port(t.serialPort);
    port.setBaudRate(t.baudRate);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::HardwareControl);
    if (!port.open(QIODevice::WriteOnly))
        return failure(QStringLiteral("Fiş yazıcısının seri portu %1 açılamadı; bağlantıyı denetleyin.").arg(t.serialPort),
                       port.errorString());
    qint64 written = port.write(bytes);
    // Drains the port's buffer, and each wait gets the full timeoutMs, so a slow printer that
    // keeps taking data can take longer than that in all. A write that returned -1 skips the loop
    // and fails at the check below.
    while (written >= 0 && port.bytesToWrite() > 0)
        if (!port.waitForBytesWritten(t.timeoutMs))
            return failure(QStringLiteral("Fiş yazıcısı seri porttan veri almıyor; yazıcının açık olduğunu denetleyin."),
                           port.errorString());
    if (written != bytes.size())
        return failure(QStringLiteral("Fiş yazıcısına yazılamadı."), port.errorString());
    return {};
}

QString writeTcp(const PrinterTarget &t, const QByteArray &bytes)
{
    QTcpSocket socket;
    socket.connectToHost(t.host, static_cast<quint16>(t.port));
    if (!socket.waitForConnected(t.timeoutMs))
        return failure(QStringLiteral("Fiş yazıcısına (%1:%2) bağlanılamadı; yazıcının açık ve ağda olduğunu denetleyin.")
                           .arg(t.host)
                           .arg(t.port),
                       socket.errorString());
    qint64 sent = 0;
    // Writes what remains and waits for each chunk to leave before the next. A write error (n < 0)
    // stops the loop, and the size check below reports it.
    while (sent < bytes.size()) {
        const qint64 n = socket.write(bytes.constData() + sent, bytes.size() - sent);
        if (n < 0)
            break;
        sent += n;
        while (socket.bytesToWrite() > 0)
            if (!socket.waitForBytesWritten(t.timeoutMs))
                return failure(QStringLiteral("Fiş yazıcısı bağlantıyı yarıda kesti; fiş eksik basılmış olabilir."),
                               socket.errorString());
    }
    if (sent != bytes.size())
        return failure(QStringLiteral("Fiş yazıcısı bağlantıyı yarıda kesti; fiş eksik basılmış olabilir."),
                       socket.errorString());
    // Written into the network is not taken by the printer: its paper sensor's status (DLE EOT 4)
    // comes back only once it has read everything before it. A printer that never answers is
    // taken at its word after a while; one that closed the connection did not take the receipt.
    const char status[] = {0x10, 0x04, 0x04};
    socket.write(status, sizeof status);
    // Fails only if the request cannot be sent, or if no answer arrives and the socket has
    // dropped. With timeoutMs 5000 the answer is awaited for 2000 ms, and a printer that stays
    // silent but connected passes.
    if (!socket.waitForBytesWritten(t.timeoutMs) || (!socket.waitForReadyRead(std::min(t.timeoutMs, 2000))
                                                     && socket.state() != QAbstractSocket::ConnectedState))
        return failure(QStringLiteral("Fiş yazıcısı bağlantıyı yarıda kesti; fiş eksik basılmış olabilir."),
                       socket.errorString());
    const QByteArray answer = socket.readAll();
    // Bits 5 and 6: the roll is at its end.
    if (!answer.isEmpty() && (static_cast<unsigned char>(answer.back()) & 0x60) == 0x60)
        return QStringLiteral("Fiş yazıcısında kâğıt bitmiş; kâğıt takıp fişi yeniden yazdırın.");
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(t.timeoutMs);
    return {};
}

// lp with an argument list, never through a shell: the queue name is only ever an argument.
QString writeCups(const PrinterTarget &t, const QByteArray &bytes)
{
    QProcess lp;
    lp.start(QStringLiteral("lp"), {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("raw"),
                                    QStringLiteral("-d"), t.queue, QStringLiteral("-")});
    if (!lp.waitForStarted(t.timeoutMs))
        return failure(QStringLiteral("Yazdırma komutu lp çalıştırılamadı; CUPS istemcisinin kurulu olduğunu denetleyin."),
                       lp.errorString());
    lp.write(bytes);
    // Closing stdin ends lp's input; without it lp would keep waiting and the finish wait would
    // time out.
    lp.closeWriteChannel();
    // On timeout lp is killed and reaped for up to a second, and this sentence is returned without
    // a log line.
    if (!lp.waitForFinished(t.timeoutMs)) {
        lp.kill();
        lp.waitForFinished(1000);
        return QStringLiteral("Yazdırma kuyruğu %1 yanıt vermedi.").arg(t.queue);
    }
    // A crash or a non-zero exit fails, with lp's standard error as the logged detail.
    if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0)
        return failure(QStringLiteral("Yazdırma kuyruğu %1 fişi almadı; kuyruğun adını ve durumunu denetleyin.").arg(t.queue),
                       QString::fromLocal8Bit(lp.readAllStandardError()).trimmed());
    return {};
}

} // namespace

QString writeToPrinter(const PrinterTarget &target, const QByteArray &bytes)
{
    // None succeeds at once; a value outside the listed kinds falls through to the end and
    // succeeds too.
    switch (target.kind) {
    case PrinterTarget::Kind::None:
        return {};
    case PrinterTarget::Kind::Device:
        return writeDevice(target, bytes);
    case PrinterTarget::Kind::Serial:
        return writeSerial(target, bytes);
    case PrinterTarget::Kind::Tcp:
        return writeTcp(target, bytes);
    case PrinterTarget::Kind::Cups:
        return writeCups(target, bytes);
    }
    return {};
}

// A queue of its own rather than the thread's event loop: the jobs given are written even while
// the application is closing, when no event reaches another thread any more.
PrinterSink::PrinterSink(QObject *parent) : QObject(parent), m_thread(QThread::create([this] { run(); }))
{
    m_thread->setObjectName(QStringLiteral("fis-yazici"));
    m_thread->start();
}

PrinterSink::~PrinterSink()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex so the worker's wait predicate sees it. The worker still empties the
        // queue first, so wait() returns only after every queued job has been tried.
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread->wait();
    delete m_thread;
}

int PrinterSink::print(const PrinterTarget &target, const QByteArray &bytes)
{
    // The first job is 1. m_pending counts a job from here until its finished is emitted on the
    // sink's thread.
    const int job = ++m_lastJob;
    ++m_pending;
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back({job, target, bytes});
    }
    m_wake.notify_one();
    return job;
}

void PrinterSink::run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            // The predicate guards against spurious wakeups. The loop ends only when the queue is
            // empty, so stopping never drops a queued job.
            m_wake.wait(lock, [this] { return !m_queue.empty() || m_stopping; });
            if (m_queue.empty())
                return;
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // Written outside the lock, so print() can queue more while a job blocks on the printer.
        const QString error = writeToPrinter(job.target, job.bytes);
        // Queued to the sink's thread, so the pending count and the signal change there, not on
        // the worker.
        QMetaObject::invokeMethod(this, [this, number = job.number, error] {
            --m_pending;
            emit finished(number, error);
        }, Qt::QueuedConnection);
    }
}

} // namespace till
