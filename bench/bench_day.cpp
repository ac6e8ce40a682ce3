// A simulated shop day through the data module, as the document windows drive it: 4,000
// documents with 20,000 line writes, four in five of them on 100 popular stocks out of 2,000,
// and a save after each document, on a database that already holds one such day. Reports the write time per 1,000 line writes at the start and
// at the end of the day, the oldest-snapshot gap and the old record versions on the stock tables
// at the end (fbstat -h / -r), and the first full read of the stock table after reopening.
//
//   bench_day            saves as the program does (hard commits at safe points)
//   bench_day retaining [RULES.sql]
//                        every save a retaining commit, as the commit path was; RULES.sql (run
//                        on the new database first) may put back earlier rules to compare with,
//                        else the sums are folded at each save
//
// Runs on a fresh database in a temporary folder (DORVIKA_BENCH_DAY_DIR keeps it elsewhere).

#include "BenchTiming.h"
#include "data/Baglanti.h"
#include "data/Codes.h"
#include "data/Schema.h"
#include "data/U_DB.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Script.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <vector>

namespace {

constexpr int kStocks = 2000;
constexpr int kPopular = 100;
constexpr int kDocuments = 4000;
constexpr int kLinesPerDocument = 5;
constexpr int kPerReport = 1000;  // line writes per reported interval
constexpr int kDaysBefore = 1;    // unmeasured days of the same work before the measured one

QString fbstat(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("fbstat"), args);
    if (!p.waitForFinished(600000))
        return QStringLiteral("(fbstat did not finish)");
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

qint64 number(const QString &text, const QString &label)
{
    const QRegularExpression re(QRegularExpression::escape(label) + QStringLiteral("\\s*(\\d+)"));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

void newDocument(TDM &dm, int n)
{
    ds::DataSet *h = dm.documents().Q_Stok_Baslik();
    h->open();
    h->append();
    const bool purchase = n % 4 == 0;
    h->fieldByName(QStringLiteral("TURU_ID"))->setAsInteger(code(purchase ? DocKind::Purchase : DocKind::Sale));
    h->fieldByName(QStringLiteral("TURU"))->setAsString(purchase ? QStringLiteral("Alış") : QStringLiteral("Satış"));
    h->fieldByName(QStringLiteral("TARIH"))->setAsDate(QDate(2026, 12, 13));
    h->fieldByName(QStringLiteral("FIS_NO"))->setAsString(QStringLiteral("G-%1").arg(n));
    h->post();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool retaining = argc > 1 && QByteArray(argv[1]) == "retaining";
    const QString rules = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    try {
        QTemporaryDir tmp;
        const QString dir = qEnvironmentVariableIsSet("DORVIKA_BENCH_DAY_DIR")
                                ? qEnvironmentVariable("DORVIKA_BENCH_DAY_DIR")
                                : tmp.path();
        const db::ConnectParams params = defaultConnectParams(dir + QStringLiteral("/day.fdb"));
        QFile::remove(params.database);
        dorvika::createDatabase(params);

        std::vector<double> perInterval, cpuPerInterval;  // wall and process CPU time (ms)
        {
            TDM dm;
            dm.connectTo(params);
            if (!rules.isEmpty()) {
                QFile f(rules);
                if (!f.open(QIODevice::ReadOnly))
                    throw db::DbError(QStringLiteral("cannot read %1").arg(rules));
                db::runScript(dm.transaction(), QString::fromUtf8(f.readAll()));
            }
            dm.settings().T_Ayar()->open();
            dm.settings().Q_Firma()->open();
            dm.transaction().executeImmediate(QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                "INSERT INTO T_STOK (FRM_ID, STOK_KODU, STOK_ADI, KDV, ALIS_FIYATI, SATIS_FIYATI) "
                "VALUES (1, 'G' || :I, 'GÜNLÜK ' || :I, 18, 5, 10); I = I + 1; END END")
                                         .arg(kStocks));
            dm.save();
            dm.stock().Q_Stok()->open();  // the list the windows pick stocks from
            dm.stock().Q_Stok()->recordCount();

            std::mt19937 rng(20261213);
            std::uniform_int_distribution<int> popular(0, kPopular - 1), any(0, kStocks - 1), pick(0, 4);
            QElapsedTimer clock;
            clock.start();
            std::clock_t cpu = std::clock();
            int lines = 0;
            // Yesterday first, unmeasured: a shop's day starts on tables that already hold work, and
            // the cost of a write into nearly empty tables and indexes rises with their first
            // thousands of rows whatever the commits do.
            for (int doc = -kDocuments * kDaysBefore; doc < kDocuments; ++doc) {
                if (doc == 0) {
                    perInterval.clear();
                    cpuPerInterval.clear();
                    clock.restart();
                    cpu = std::clock();
                }
                newDocument(dm, doc);
                const PickerMode target = doc % 4 == 0 ? PickerMode::EntryDocument : PickerMode::ExitDocument;
                for (int l = 0; l < kLinesPerDocument; ++l) {
                    dm.stock().Q_Stok()->setRecNo(1 + (pick(rng) == 0 ? any(rng) : popular(rng)));
                    dm.stock().addStockLine(target, dm.stock().Q_Stok());
                    if (++lines % kPerReport == 0) {
                        perInterval.push_back(double(clock.nsecsElapsed()) / 1e6);
                        clock.restart();
                        const std::clock_t now = std::clock();
                        cpuPerInterval.push_back(double(now - cpu) * 1000.0 / CLOCKS_PER_SEC);
                        cpu = now;
                    }
                }
                if (retaining) {
                    if (rules.isEmpty())
                        dm.transaction().executeImmediate(QStringLiteral("EXECUTE PROCEDURE P_STOK_TOPLAM_KATLA_DEGISEN"));
                    dm.transaction().commitRetaining();
                } else {
                    dm.save();
                }
            }
            db::Query gap(dm.transaction());
            gap.prepare(QStringLiteral("SELECT MON$NEXT_TRANSACTION - MON$OLDEST_SNAPSHOT FROM MON$DATABASE"));
            gap.open();
            gap.next();
            std::printf("commit path: %s%s%s\n",
                        retaining ? "retaining commit after each document (as before)"
                                  : "save() with hard commits at safe points",
                        rules.isEmpty() ? "" : ", rules from ", qPrintable(rules));
            std::printf("oldest-snapshot gap at the end of the day (MON$): %lld transactions\n",
                        gap.value(0).toLongLong());
            gap.close();
            // The program ends: the data module commits and detaches.
        }
        // The clocks count the saves too, so a stretch holds a few more saves than its lines. The
        // process CPU time includes the embedded engine's work and is steadier than the wall
        // clock on a shared machine.
        const auto report = [](const char *what, const std::vector<double> &ms) {
            std::printf("%s per %d line writes (ms), stretch by stretch:", what, kPerReport);
            for (double v : ms)
                std::printf(" %.0f", v);
            // A quarter of the day at each end, by its median: one stretch on a shared virtual
            // machine wanders by a sixth either way, which two stretches do not smooth out.
            const std::size_t quarter = std::max<std::size_t>(1, ms.size() / 4);
            const double start = bench::stats({ms.begin(), ms.begin() + quarter}).median;
            const double end = bench::stats({ms.end() - quarter, ms.end()}).median;
            std::printf("\n  start (median of the first %zu) %.0f ms, end (median of the last %zu) %.0f ms, end/start %.2f "
                        "(target <= 1.1)\n",
                        quarter, start, quarter, end, end / start);
        };
        report("wall time", perInterval);
        report("CPU time", cpuPerInterval);

        const QString header = fbstat({QStringLiteral("-h"), params.database});
        const qint64 next = number(header, QStringLiteral("Next transaction"));
        const qint64 oldestSnapshot = number(header, QStringLiteral("Oldest snapshot"));
        std::printf("(target: under 100 old versions on the stock tables)\n");
        std::printf("fbstat -h after the day: next transaction %lld, oldest snapshot %lld, gap %lld\n", next,
                    oldestSnapshot, next - oldestSnapshot);
        const QString records = fbstat({QStringLiteral("-r"), params.database, QStringLiteral("-t"),
                                        QStringLiteral("X_STOK_KART"), QStringLiteral("X_STOK_TOPLAM"),
                                        QStringLiteral("T_STOK_HAREKET"), QStringLiteral("T_STOK_BASLIK"),
                                        QStringLiteral("X_STOK_KATLAMA")});
        static const QRegularExpression table(QStringLiteral("^(\\w+) \\(\\d+\\)"), QRegularExpression::MultilineOption);
        static const QRegularExpression versions(QStringLiteral("total versions: (\\d+), max versions: (\\d+)"));
        auto t = table.globalMatch(records);
        auto v = versions.globalMatch(records);
        while (t.hasNext() && v.hasNext()) {
            const auto tm = t.next();
            const auto vm = v.next();
            std::printf("fbstat -r %-16s old versions %6s (longest chain %s)\n", qPrintable(tm.captured(1)),
                        qPrintable(vm.captured(1)), qPrintable(vm.captured(2)));
        }

        // The next morning: the first full read of the stock table.
        db::Connection conn;
        conn.open(params);
        db::Transaction tr(conn);
        tr.start();
        db::Query q(tr);
        q.prepare(QStringLiteral("SELECT * FROM T_STOK"));
        for (const char *which : {"first", "second"}) {
            QElapsedTimer read;
            read.start();
            q.open();
            int rows = 0;
            while (q.next())
                ++rows;
            q.close();
            std::printf("%s full read of T_STOK after reopening: %d rows in %.1f ms (target for the first < 50 ms)\n",
                        which, rows, double(read.nsecsElapsed()) / 1e6);
        }
        tr.commit();
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "bench_day: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
