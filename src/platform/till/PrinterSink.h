#pragma once

// Sends byte streams to a receipt printer on a thread of its own, one job after another, so that
// whoever prints never waits for the printer. The outcome of each job comes back as a signal in
// the thread that made the sink.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>

class QThread;

namespace till {

// Where the bytes go.
struct PrinterTarget {
    enum class Kind { None, Device, Serial, Tcp, Cups };
    Kind kind = Kind::None;
    QString device = QStringLiteral("/dev/usb/lp0");  // Device: a character device (USB printer class)
    QString serialPort = QStringLiteral("/dev/ttyS0"); // Serial: the port and its speed (8N1)
    int baudRate = 9600;
    QString host;                                      // Tcp: a network printer's raw port
    int port = 9100;
    QString queue;                                     // Cups: a raw queue, through lp
    int timeoutMs = 5000;                              // for connecting and for writing
};

// Writes `bytes` to `target` and waits until they are written or the time is up. Returns an
// empty text on success, else what went wrong in one Turkish sentence (the system's detail is
// logged).
// Kind::None writes nothing and succeeds. Blocking: for the sink's thread and for tools.
QString writeToPrinter(const PrinterTarget &target, const QByteArray &bytes);

class PrinterSink : public QObject {
    Q_OBJECT
public:
    explicit PrinterSink(QObject *parent = nullptr);
    // Lets the jobs already given finish, up to their time limits, then stops the thread.
    ~PrinterSink() override;

    // Queues a job; returns its number (1, 2, ...). `finished` follows for it.
    int print(const PrinterTarget &target, const QByteArray &bytes);
    // Jobs given and not finished yet.
    int pending() const { return m_pending; }

signals:
    // `error` is empty when every byte was written.
    void finished(int job, const QString &error);

private:
    struct Job {
        int number;
        PrinterTarget target;
        QByteArray bytes;
    };
    void run();

    QThread *m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_queue;
    bool m_stopping = false;
    int m_lastJob = 0;
    int m_pending = 0;
};

} // namespace till
