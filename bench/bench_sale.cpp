// The point of sale timed as the cashier waits, through the real sale screen (headless).
//
//   scan      a barcode reader types 13 digits and Enter, 2 ms apart, on its own clock, into the
//             sale screen, busy or not. Timed from the Enter key until the new total is painted
//             ("screen") and until the event loop has nothing left to do ("free"), for sales
//             growing from 1 to 50 lines with new stocks, and for stocks already on the sale.
//   picker    "Stok Ekle": the stock list opened as the sale's picker and its first row picked
//             with Enter; from the click until the screen is free again.
//   day       a shop's day in one open screen: 1,000 sales of 10 scans, paid by F12 and F7 in
//             turn, the program keeping its one transaction as it does. The scan times of the
//             first and last 100 sales, then the record-version backlog: the oldest-snapshot gap
//             from the monitoring tables while the program runs, and fbstat -r / -h afterwards.
//
// The data: a copy of the benchmark database (BenchData: 100,000 stock cards and a shop-year of a
// million lines, folded and cleaned as a shop's data are), so that the sales written here leave
// the cached file as the other benchmarks expect it.

#include "BenchData.h"
#include "BenchTiming.h"
#include "data/Baglanti.h"
#include "data/U_DB.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "retail/U_F_Perakende.h"
#include "stock/U_L_Stok.h"

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int kScannerGapMs = 2;

void print(const char *name, const std::vector<double> &v)
{
    const bench::Stats s = bench::stats(v);
    std::printf("%-34s n=%5zu  median %7.2f  p95 %7.2f  p99 %7.2f  max %7.2f ms\n", name, v.size(), s.median, s.p95,
                s.p99, s.max);
}

using bench::drain;
using bench::stats;

double now(const QElapsedTimer &clock)
{
    return clock.nsecsElapsed() / 1e6;
}

// Notes when Enter reaches the barcode field and when the total label is next painted.
struct Watch : QObject {
    const QElapsedTimer *clock = nullptr;
    QObject *box = nullptr;
    QObject *total = nullptr;
    double enterHandled = -1, painted = -1;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == box && e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Return)
            enterHandled = now(*clock);
        else if (o == total && e->type() == QEvent::Paint && enterHandled >= 0 && painted < 0)
            painted = now(*clock);
        return false;
    }
};

struct Screen {
    TF_Perakende w;
    QLineEdit *box;
    QLabel *total;
    Watch watch;
    QElapsedTimer clock;

    Screen()
    {
        w.resize(1024, 700);
        w.show();
        box = w.findChild<QLineEdit *>(QStringLiteral("eBarkod"));
        total = w.findChild<QLabel *>(QStringLiteral("lGenelTutar"));
        watch.clock = &clock;
        watch.box = box;
        watch.total = total;
        box->installEventFilter(&watch);
        total->installEventFilter(&watch);
        clock.start();
        // The keyboard device behind key events is made on first use, by the main thread.
        QKeyEvent warm(QEvent::KeyPress, Qt::Key_0, Qt::NoModifier);
        drain();
    }

    static void post(QWindow *to, Qt::Key key, const QString &text)
    {
        QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
        QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
    }

    // One scan; the keys go to the window, to whatever has the focus when they are delivered.
    // Returns {Enter to screen, Enter to free} in ms.
    std::pair<double, double> scan(const QString &code, bool paced)
    {
        QWindow *to = w.windowHandle();
        watch.enterHandled = watch.painted = -1;
        std::atomic<double> enterPosted{-1};
        const QString keys = code + QLatin1Char('\r');
        const auto send = [&](int i) {
            const QChar c = keys[i];
            if (c == QLatin1Char('\r')) {
                enterPosted = now(clock);
                post(to, Qt::Key_Return, QStringLiteral("\r"));
            } else {
                post(to, Qt::Key(c.unicode()), QString(c));
            }
        };
        if (paced) {
            std::thread scanner([&, start = std::chrono::steady_clock::now()] {
                for (int i = 0; i < keys.size(); ++i) {
                    std::this_thread::sleep_until(start + std::chrono::milliseconds(i * kScannerGapMs));
                    send(i);
                }
            });
            while (watch.enterHandled < 0)
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
            drain();
            scanner.join();
        } else {
            for (int i = 0; i < keys.size(); ++i)
                send(i);
            while (watch.enterHandled < 0)
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
            drain();
        }
        const double freed = now(clock);
        const double painted = watch.painted < 0 ? freed : watch.painted;
        return {painted - enterPosted, freed - enterPosted};
    }

    double key(Qt::Key k)
    {
        const double start = now(clock);
        post(w.windowHandle(), k, {});
        drain();
        return now(clock) - start;
    }
};

void newSale(TDM &dm)
{
    dm.sale().Q_Perakende_Baslik()->open();
    dm.sale().startSale();
}

void benchScan(TDM &dm, int cards)
{
    QRandomGenerator rng(42);
    std::vector<double> newScreen, newFree, repScreen, repFree, early, late;
    newSale(dm);
    Screen s;
    int misses = 0;
    for (int round = 0; round < 4; ++round) {
        std::vector<int> onSale;
        for (int n = 0; n < 50; ++n) {
            int stock;
            do
                stock = int(rng.bounded(cards));
            while (std::find(onSale.begin(), onSale.end(), stock) != onSale.end());
            onSale.push_back(stock);
            const auto [screen, freed] = s.scan(bench::barcode(stock), true);
            newScreen.push_back(screen);
            newFree.push_back(freed);
            (n < 10 ? early : late).push_back(screen);
            if (dm.sale().Q_PH()->recordCount() != n + 1)
                ++misses;
            // A sale of a dozen lines, to look at.
            if (round == 0 && n == 11 && qEnvironmentVariableIsSet("DORVIKA_BENCH_SCREENSHOT"))
                s.w.grab().save(qEnvironmentVariable("DORVIKA_BENCH_SCREENSHOT"));
        }
        for (int n = 0; n < 20; ++n) {
            const auto [screen, freed] = s.scan(bench::barcode(onSale[rng.bounded(int(onSale.size()))]), true);
            repScreen.push_back(screen);
            repFree.push_back(freed);
        }
        s.key(Qt::Key_F12);
    }
    std::printf("-- scan, 13 digits and Enter %d ms apart, into the real window\n", kScannerGapMs);
    print("new stock: Enter to screen", newScreen);
    print("new stock: Enter to free", newFree);
    print("  lines 1-10: Enter to screen", early);
    print("  lines 11-50: Enter to screen", late);
    print("repeated stock: Enter to screen", repScreen);
    print("repeated stock: Enter to free", repFree);
    if (misses)
        std::printf("MISSED %d scans\n", misses);

    // The picker, on the same screen.
    std::vector<double> pick;
    misses = 0;
    for (int i = 0; i < 15; ++i) {
        const int before = dm.sale().Q_PH()->recordCount();
        QTimer::singleShot(0, [] {
            if (auto *list = qobject_cast<TL_Stok *>(QApplication::activeModalWidget())) {
                drain();  // the list as the user first sees it
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QCoreApplication::sendEvent(list->findChild<QLineEdit *>(QStringLiteral("eArama")), &enter);
            }
        });
        QElapsedTimer t;
        t.start();
        s.w.findChild<QAbstractButton *>(QStringLiteral("bStokEkle"))->click();
        drain();
        pick.push_back(t.nsecsElapsed() / 1e6);
        if (dm.sale().Q_PH()->recordCount() != before + 1)
            ++misses;
    }
    print("picker: click to free (open+pick)", pick);
    s.key(Qt::Key_F7);
    if (misses)
        std::printf("MISSED %d picks\n", misses);
}

void benchDay(TDM &dm, int cards, const QString &path)
{
    QRandomGenerator rng(7);
    std::vector<double> perSale;
    std::vector<double> scans;
    newSale(dm);
    Screen s;
    std::vector<double> pay;
    for (int sale = 0; sale < 1000; ++sale) {
        double sum = 0;
        std::vector<int> onSale;
        for (int n = 0; n < 10; ++n) {
            const bool again = n >= 8 && !onSale.empty();
            const int stock = again ? onSale[rng.bounded(int(onSale.size()))] : int(rng.bounded(cards));
            onSale.push_back(stock);
            const double freed = s.scan(bench::barcode(stock), false).second;
            sum += freed;
            scans.push_back(freed);
        }
        perSale.push_back(sum / 10);
        pay.push_back(s.key(sale % 2 ? Qt::Key_F7 : Qt::Key_F12));
    }
    std::vector<double> first(scans.begin(), scans.begin() + 1000), last(scans.end() - 1000, scans.end());
    std::printf("-- a shop's day: 1,000 sales x 10 scans, F12 and F7 in turn\n");
    print("first 100 sales: scan to free", first);
    print("last 100 sales: scan to free", last);
    print("payment key to free", pay);
    std::printf("last/first median: %.2f\n", stats(last).median / std::max(1e-9, stats(first).median));

    db::Query mon(dm.transaction());
    mon.prepare(QStringLiteral("SELECT MON$OLDEST_TRANSACTION, MON$OLDEST_ACTIVE, MON$OLDEST_SNAPSHOT, "
                               "MON$NEXT_TRANSACTION FROM MON$DATABASE"));
    mon.open();
    if (mon.next())
        std::printf("while running: oldest interesting %lld, oldest active %lld, oldest snapshot %lld, next %lld "
                    "(snapshot gap %lld)\n",
                    mon.value(0).toLongLong(), mon.value(1).toLongLong(), mon.value(2).toLongLong(),
                    mon.value(3).toLongLong(), mon.value(3).toLongLong() - mon.value(2).toLongLong());
    mon.close();
    s.w.hide();
    (void)path;
}

void fbstat(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("fbstat"), args);
    p.waitForFinished(120000);
    const QStringList out = QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    static const QStringList keep{"T_STOK", "X_STOK_KART", "T_PERAKENDE", "Average record length", "Average version length",
                                  "Oldest transaction", "Oldest active", "Oldest snapshot", "Next transaction"};
    for (const QString &line : out)
        for (const QString &k : keep)
            if (line.contains(k, Qt::CaseInsensitive)) {
                std::printf("  %s\n", qPrintable(line.trimmed()));
                break;
            }
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as soon as it is measured
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    db::useLockDirOfUser();
    ui::Application app(argc, argv);
    const int cards = bench::kStockCount;
    const bool dayOnly = argc > 1 && QByteArray(argv[1]) == "day";
    const bool scanOnly = argc > 1 && QByteArray(argv[1]) == "scan";
    const bench::DatabaseCopy copy(QStringLiteral("sale.fdb"));
    const QString &path = copy.path;
    const db::ConnectParams params = defaultConnectParams(path);
    std::printf("bench data: a copy of the shop-year database, %d stock cards, %d lines\n", cards, bench::kLineCount);
    {
        TDM dm;
        dm.connectTo(params);
        dm.settings().T_Ayar()->open();
        dm.settings().Q_Firma()->open();
        if (!dayOnly)
            benchScan(dm, cards);
        if (!scanOnly)
            benchDay(dm, cards, path);
    }
    if (!scanOnly) {
        // The record statistics (-r) come with the header page (-h): the oldest snapshot and next.
        std::printf("fbstat -r (after the program closed):\n");
        fbstat({QStringLiteral("-r"), path, QStringLiteral("-t"), QStringLiteral("T_STOK_HAREKET"),
                QStringLiteral("X_STOK_KART"), QStringLiteral("T_PERAKENDE_BASLIK")});
    }
    return 0;
}
