// The receipt printer through the real sale screen (headless), to a network printer faked on the
// loopback address in a thread of its own, so that what it notes does not wait for the screen.
//
//   payment key to the receipt's last byte   F12 posted to the window until the printer has read
//                                            the last byte of the receipt (the cut)
//   payment key to the next scan accepted    F12 and, at once, the next customer's first scan
//                                            (13 digits and Enter) posted together; until that
//                                            line is in the new sale on screen
//
// Each sample is a sale of three lines paid in cash, so the drawer pulse goes too; a pass with no
// printer set first gives the payment alone, for comparison. The data: a
// fresh database with DORVIKA_BENCH_RECEIPT_CARDS stock cards (default 2,000) with Turkish
// names; DORVIKA_BENCH_RECEIPT_SALES samples (default 60). The first receipt is printed as text
// at the end, as the paper shows it.

#include "BenchTiming.h"
#include "data/Baglanti.h"
#include "data/KasaDonanimi.h"
#include "data/Schema.h"
#include "data/U_DB.h"
#include "platform/ProgramDir.h"
#include "platform/till/EscPos.h"
#include "platform/ui/Application.h"
#include "retail/FisYazici.h"
#include "retail/U_F_Perakende.h"

#include <QKeyEvent>
#include <QTemporaryDir>
#include <QWindow>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start, Clock::time_point at)
{
    return std::chrono::duration<double, std::milli>(at - start).count();
}

// A printer on 127.0.0.1: one job a connection; answers the paper status request at the end of
// each job and notes when the byte before it (the receipt's last) came.
class Printer {
public:
    Printer()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(m_listen, 8);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~Printer()
    {
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_thread.join();
    }
    quint16 port() const { return m_port; }
    int jobs() const { return m_jobs; }
    // When the last byte of job `n` (0-based) before its status request came.
    Clock::time_point lastByteOf(int n)
    {
        std::lock_guard lock(m_mutex);
        return m_lastByte.at(n);
    }
    QByteArray firstJob()
    {
        std::lock_guard lock(m_mutex);
        return m_first;
    }

private:
    void serve()
    {
        while (!m_stop) {
            const int c = ::accept(m_listen, nullptr, nullptr);
            if (c < 0)
                return;
            QByteArray job;
            Clock::time_point last{};
            char buf[4096];
            for (;;) {
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                const auto at = Clock::now();
                job.append(buf, n);
                if (job.endsWith(QByteArray("\x10\x04\x04", 3))) {
                    // The status request came with the last bytes or after them.
                    if (job.size() - n < job.size() - 3)
                        last = at;
                    job.chop(3);
                    {
                        std::lock_guard lock(m_mutex);
                        if (m_jobs == 0)
                            m_first = job;
                        m_lastByte.push_back(last);
                    }
                    ++m_jobs;
                    ::send(c, "\x12", 1, 0);
                } else {
                    last = at;
                }
            }
            ::close(c);
        }
    }

    int m_listen = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_jobs{0};
    std::mutex m_mutex;
    std::vector<Clock::time_point> m_lastByte;
    QByteArray m_first;
};

void post(QWindow *to, Qt::Key key, const QString &text)
{
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

void postScan(QWindow *to, const QString &code)
{
    for (QChar c : code)
        post(to, Qt::Key(c.unicode()), QString(c));
    post(to, Qt::Key_Return, QStringLiteral("\r"));
}

void print(const char *name, const std::vector<double> &v)
{
    const bench::Stats s = bench::stats(v);
    std::printf("%-40s n=%4zu  median %7.2f  p95 %7.2f  max %7.2f ms\n", name, v.size(), s.median, s.p95, s.max);
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    db::useLockDirOfUser();
    ui::Application app(argc, argv);
    const int cards = bench::envInt("DORVIKA_BENCH_RECEIPT_CARDS", 2000);
    const int sales = bench::envInt("DORVIKA_BENCH_RECEIPT_SALES", 60);
    QTemporaryDir dir;
    platform::setProgramDir(dir.path());
    const db::ConnectParams params = defaultConnectParams(dir.filePath(QStringLiteral("receipt.fdb")));
    dorvika::createDatabase(params);
    Printer printer;
    ReceiptPrinterSettings settings;
    settings.target.kind = till::PrinterTarget::Kind::Tcp;
    settings.target.host = QStringLiteral("127.0.0.1");
    settings.target.port = printer.port();
    settings.columns = 42;
    settings.shopLines = {QStringLiteral("KARDEŞLER GIDA PAZARI"), QStringLiteral("Çarşı Cad. No:5 Konak / İzmir")};
    settings.footer = QStringLiteral("Bizi tercih ettiğiniz için teşekkürler");
    writeReceiptPrinterSettings(dir.path(), settings);
    writeCashDrawerSettings(dir.path(), CashDrawerSettings{});
    std::printf("bench data: fresh database, %d stock cards; %d cash sales of 3 lines\n", cards, sales);
    {
        TDM dm;
        dm.connectTo(params);
        dm.settings().T_Ayar()->open();
        dm.settings().Q_Firma()->open();
        dm.transaction().executeImmediate(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN "
            "WHILE (I < %1) DO BEGIN "
            "INSERT INTO T_STOK (FRM_ID, STOK_KODU, STOK_ADI, BARKOD, BIRIM, KDV, SATIS_FIYATI, ALIS_FIYATI) "
            "VALUES (1, 'S' || :I, 'ŞEKERLİ ÇİKOLATALI GOFRET ÜZÜMLÜ ' || :I, '869' || LPAD(:I, 10, '0'), 'ADET', "
            "IIF(MOD(:I, 2) = 0, 8, 18), 1 + MOD(:I, 97) + 0.25, 1); "
            "I = I + 1; END END")
                                            .arg(cards));
        dm.transaction().commitRetaining();
        dm.sale().Q_Perakende_Baslik()->open();
        dm.sale().startSale();

        TF_Perakende w;
        w.resize(1024, 700);
        w.show();
        bench::drain();
        QWindow *to = w.windowHandle();
        int item = 0;
        postScan(to, bench::saleBarcode(item++ % cards));
        bench::drain();
        // One pass with no printer set, the bare payment, then one printing each receipt with the
        // drawer pulse.
        for (const bool printing : {false, true}) {
            ReceiptPrinterSettings pass = settings;
            if (!printing)
                pass.target.kind = till::PrinterTarget::Kind::None;
            writeReceiptPrinterSettings(dir.path(), pass);
            std::vector<double> toLastByte, toNextScan;
            for (int sale = 0; sale < sales; ++sale) {
                // The first line of this sale came in with the last payment.
                for (int i = 0; i < 2; ++i) {
                    postScan(to, bench::saleBarcode(item++ % cards));
                    bench::drain();
                }
                const int jobs = printer.jobs();
                const auto start = Clock::now();
                post(to, Qt::Key_F12, {});
                postScan(to, bench::saleBarcode(item++ % cards));
                while (dm.sale().Q_PH()->recordCount() != 1 || dm.sale().saleClosed())
                    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
                toNextScan.push_back(msSince(start, Clock::now()));
                if (printing) {
                    while (printer.jobs() <= jobs)
                        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
                    toLastByte.push_back(msSince(start, printer.lastByteOf(jobs)));
                }
                bench::drain();
            }
            if (printing) {
                std::printf("-- receipt and drawer pulse to a network printer (TCP, loopback)\n");
                print("payment key to receipt's last byte", toLastByte);
                print("payment key to next scan accepted", toNextScan);
            } else {
                std::printf("-- no printer set: the payment alone, through the real sale screen\n");
                print("payment key to next scan accepted", toNextScan);
            }
        }
        std::printf("-- the first receipt as it prints (%d columns):\n", settings.columns);
        std::printf("%s\n", till::printedText(printer.firstJob(), settings.codePage).toUtf8().constData());
        // The last scan began a sale: paid by card, so the screen closes without asking.
        post(to, Qt::Key_F7, {});
        bench::drain();
        while (ReceiptPrinter::instance().pending() > 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        w.reject();
        bench::drain();
    }
    platform::setProgramDir(QString());
    return 0;
}
