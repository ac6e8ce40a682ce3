// The entry and exit document lists over a shop's years: 100,000 document headers and 1,000,000
// lines, timed as the user waits, from the click that opens the list until the window is free
// again (the event loop has nothing left to do for it). Beside that: when the first screen of
// rows was drawn, and when the footer sums were filled.
//
//   openEntryList   "STOK GİRİŞ [ALIŞ]": purchases and sales returns, newest first.
//   openExitList    "STOK ÇIKIŞ [SATIŞ]": sales and purchase returns.
//
// The first open of the process is reported apart. Figures: median, 95th percentile and maximum.
// The database is generated once into the build folder (documents.fdb) and reused; the lines'
// rules are switched off while it is filled, since the lists read only the headers' stored totals.

#include "BenchData.h"
#include "BenchTiming.h"

#include "data/Baglanti.h"
#include "data/Schema.h"
#include "data/U_DB.h"
#include "documents/U_L_Stok_Cikis.h"
#include "documents/U_L_Stok_Giris.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Application.h"
#include "platform/ui/Grid.h"

#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench::drain;
using bench::report;

constexpr int kHeaders = 100000;
constexpr int kLines = 1000000;
constexpr int kStocks = 1000;

QString databasePath()
{
    return QStringLiteral(DORVIKA_BENCH_DIR "/documents.fdb");
}

// Headers of the four kinds in turn, every tenth sale cancelled, ten lines each.
void generate(const QString &path)
{
    QDir().mkpath(QStringLiteral(DORVIKA_BENCH_DIR));
    QFile::remove(path);
    const db::ConnectParams params = defaultConnectParams(path);
    dorvika::createDatabase(params);
    db::Connection conn;
    conn.open(params);
    db::Transaction tr(conn);
    tr.start();
    for (const char *t : {"T_STOK_HAREKET_BIU", "T_STOK_HAREKET_AIUD", "T_STOK_BASLIK_BIU", "T_STOK_BASLIK_AU"})
        tr.executeImmediate(QStringLiteral("ALTER TRIGGER %1 INACTIVE").arg(QString::fromLatin1(t)));
    tr.commitRetaining();
    tr.executeImmediate(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN "
        "WHILE (I < %1) DO BEGIN "
        "INSERT INTO T_STOK (STOK_ID, FRM_ID, STOK_KODU, STOK_ADI, KDV) VALUES (:I + 1, 1, 'STK' || :I, 'STOK ' || :I, 18); "
        "I = I + 1; END END").arg(kStocks));
    tr.executeImmediate(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE K INTEGER; BEGIN "
        "WHILE (I < %1) DO BEGIN "
        "K = MOD(I, 4) + 1; "
        "INSERT INTO T_STOK_BASLIK (BASLIK_ID, FRM_ID, TARIH, FIS_NO, CARI_ADI, TURU_ID, TURU, KDV_ID, KDV_TURU, "
        "TUTAR, KDV, ISKONTO, ARA_TUTAR, GENEL_TUTAR, YAZI, REC_ID) VALUES (:I + 1, 1, DATEADD(-MOD(:I, 3000) DAY TO DATE '2026-12-13'), "
        "'F' || :I, 'CARİ ' || MOD(:I, 500), :K, DECODE(:K, 1, 'Alış', 2, 'Satış İade', 3, 'Satış', 'Alış İade'), 1, 'Hariç', "
        "100 + MOD(:I, 97), 18, 0, 100 + MOD(:I, 97), 118 + MOD(:I, 97), 'Yüz TL', IIF(:K = 3 AND MOD(:I, 10) = 2, 2, 1)); "
        "I = I + 1; END END").arg(kHeaders));
    tr.commitRetaining();
    tr.executeImmediate(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE B INTEGER; BEGIN "
        "WHILE (I < %1) DO BEGIN "
        "B = I / %2 + 1; "
        "INSERT INTO T_STOK_HAREKET (SN, FRM_ID, BASLIK_ID, STOK_ID, TURU_ID, KDV_ID, GIREN, CIKAN, FIYAT, REC_ID) "
        "VALUES (:I + 1, 1, :B, MOD(:I, %3) + 1, MOD(:B - 1, 4) + 1, 1, 1, 0, 10, 1); "
        "I = I + 1; END END").arg(kLines).arg(kLines / kHeaders).arg(kStocks));
    tr.commitRetaining();
    for (const char *t : {"T_STOK_HAREKET_BIU", "T_STOK_HAREKET_AIUD", "T_STOK_BASLIK_BIU", "T_STOK_BASLIK_AU"})
        tr.executeImmediate(QStringLiteral("ALTER TRIGGER %1 ACTIVE").arg(QString::fromLatin1(t)));
    for (const char *g : {"T_STOK_BASLIK_BASLIK_ID_GEN", "T_STOK_HAREKET_SN_GEN", "T_STOK_STOK_ID_GEN"})
        tr.executeImmediate(QStringLiteral("ALTER SEQUENCE %1 RESTART WITH %2").arg(QString::fromLatin1(g)).arg(kLines + 1));
    tr.commit();
    // Every row read once, so that no timed read meets versions to clean.
    tr.start();
    for (const char *t : {"T_STOK_BASLIK", "T_STOK_HAREKET"}) {
        db::Query q(tr);
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(t)));
        q.open();
        q.next();
    }
    tr.commit();
}

// Notes the first paint of the grid's rows.
class ScreenClock : public QObject {
public:
    ScreenClock(QWidget *viewport, const QElapsedTimer &clock) : m_viewport(viewport), m_clock(clock)
    {
        viewport->installEventFilter(this);
    }
    ~ScreenClock() override
    {
        if (m_viewport)
            m_viewport->removeEventFilter(this);
    }
    double at() const { return m_at; }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && m_at < 0)
            m_at = m_clock.nsecsElapsed() / 1e6;
        return false;
    }

private:
    QPointer<QWidget> m_viewport;
    const QElapsedTimer &m_clock;
    double m_at = -1;
};

// Waits for the footer sums, returning when they came (ms on the clock), or -1 after 10 s.
double waitFooter(ui::Grid *g, const QElapsedTimer &clock)
{
    QDeadlineTimer until(10000);
    while (g->isFooterPending() && !until.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return g->isFooterPending() ? -1 : clock.nsecsElapsed() / 1e6;
}

template <class List>
void openList(benchmark::State &state)
{
    bench::OpenTimes times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto w = std::make_unique<List>();
        auto *g = w->template findChild<ui::Grid *>(QStringLiteral("gFisler"));
        ScreenClock sc(g->view()->viewport(), clock);
        w->show();
        drain();
        const double f = clock.nsecsElapsed() / 1e6;
        const double ft = waitFooter(g, clock);
        times.add(f, sc.at(), ft);
        state.SetIterationTime(f / 1000);
        w->reject();
        w.reset();
        drain();
    }
    times.report(state);
}

} // namespace

// The entry list runs first: its first round is the fresh process's first action.
BENCHMARK_TEMPLATE(openList, TL_Stok_Giris)->Name("openEntryList")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);
BENCHMARK_TEMPLATE(openList, TL_Stok_Cikis)->Name("openExitList")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

int main(int argc, char **argv)
{
    bench::prepareWindowBenchmark(argc, argv);
    ui::Application app(argc, argv);
    const QString path = databasePath();
    if (QFile::exists(path) && !bench::matchesSchema(path)) {
        std::fprintf(stderr, "bench: %s was made by an earlier schema; generating it again\n", qPrintable(path));
        QFile::remove(path);
    }
    if (!QFile::exists(path)) {
        QElapsedTimer t;
        t.start();
        std::fprintf(stderr, "bench: generating %d headers and %d lines into %s\n", kHeaders, kLines, qPrintable(path));
        generate(path);
        bench::markSchema(path);
        std::printf("bench data: generated in %.1f s\n", t.nsecsElapsed() / 1e9);
    }
    {
        TDM dm;
        dm.connectTo(defaultConnectParams(path));
        dm.settings().T_Ayar()->open();
        dm.settings().Q_Firma()->open();
        benchmark::RunSpecifiedBenchmarks();
        dm.transaction().rollbackRetaining();
    }
    benchmark::Shutdown();
    return 0;
}
