// Tills on one Firebird server, each a process of its own ringing up sales as fast as it can over
// a shared set of popular stocks, with one long read-committed no-wait transaction as the program
// keeps it, restarted at each paid sale as the program's save does. Run for 3, 5 and 10 tills,
// each count on a fresh database. Reports the scans per second of all tills together, the time of
// one scan (the line written and read back) and of one payment (the sale's total, the fold of the
// sums it wrote and the commit, where tills meet), as median, 95th percentile and maximum; the
// lock conflicts met (the aim is none); and whether every stock's balances equal a recount from
// its lines at the end.
//
// Starts its own private server with scripts/fbserver in the build directory and stops it.
//   bench_tills [sales per till = 300] [lines per sale = 10] [stocks = 200] [till counts = 3,5,10]

#include "BenchTiming.h"
#include "data/Baglanti.h"
#include "data/Counters.h"
#include "data/Schema.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <ibase.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct TillResult {
    std::vector<double> scanUs, payUs;
    int conflicts = 0;
    double seconds = 0;
    QString error;
};

// One till: connects, says "ready", waits for "go" on its input so that all tills start together,
// then rings up its sales.
void runTill(const db::ConnectParams &params, int till, int sales, int lines, const std::vector<int> &stocks,
             TillResult &out)
{
    try {
        db::Connection conn;
        conn.open(params);
        db::Transaction tr(conn);
        tr.start();
        std::printf("ready\n");
        std::fflush(stdout);
        std::string go;
        std::getline(std::cin, go);
        const QString name = QStringLiteral("K%1").arg(till + 1);
        db::Query header(tr), line(tr), back(tr), pay(tr);
        header.prepare(QStringLiteral("INSERT INTO T_PERAKENDE_BASLIK (FRM_ID, TARIH, SAAT, TURU_ID, TURU, FIS_NO) "
                                      "VALUES (1, CURRENT_DATE, CURRENT_TIME, 5, 'Perakende', :FIS_NO) RETURNING PER_ID"));
        line.prepare(QStringLiteral("INSERT INTO T_STOK_HAREKET (STOK_ID, PER_ID, TURU_ID, KDV_ID) "
                                    "VALUES (:S, :P, 5, 2) RETURNING SN"));
        // What the sale screen reads back after a scan: the line and the card's balance.
        back.prepare(QStringLiteral("SELECT H.CIKAN, H.FIYAT, H.GENEL_TUTAR, S.BAKIYE FROM T_STOK_HAREKET H "
                                    "JOIN T_STOK S ON S.STOK_ID = H.STOK_ID WHERE H.SN = :SN"));
        pay.prepare(QStringLiteral("UPDATE T_PERAKENDE_BASLIK SET TAHSILAT_TURU_ID = 1, TUTAR = (SELECT SUM(GENEL_TUTAR) "
                                   "FROM T_STOK_HAREKET WHERE PER_ID = :P) WHERE PER_ID = :P"));
        std::mt19937 rng(1234 + till);
        std::uniform_int_distribution<size_t> pick(0, stocks.size() - 1);
        const auto t0 = Clock::now();
        for (int s = 0; s < sales; ++s) {
            header.setParam(QStringLiteral("FIS_NO"), drawNumber(tr, Counter::Perakende, name).text);
            header.execute();
            const QVariant per = header.value(0);
            for (int l = 0; l < lines; ++l) {
                const auto a = Clock::now();
                try {
                    line.setParam(QStringLiteral("S"), stocks[pick(rng)]);
                    line.setParam(QStringLiteral("P"), per);
                    line.execute();
                    back.setParam(QStringLiteral("SN"), line.value(0));
                    back.open();
                    back.next();
                    back.close();
                } catch (const db::DbError &e) {
                    if (!e.hasCode(isc_lock_conflict) && !e.hasCode(isc_update_conflict) && !e.hasCode(isc_deadlock))
                        throw;
                    ++out.conflicts;
                    continue;
                }
                out.scanUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - a).count());
            }
            const auto a = Clock::now();
            pay.setParam(QStringLiteral("P"), per);
            pay.execute();
            // What the program's save does once a sale is paid: fold the sums it wrote and end
            // the transaction for good.
            tr.executeImmediate(QStringLiteral("EXECUTE PROCEDURE P_STOK_TOPLAM_KATLA_DEGISEN"));
            tr.commitAndRestart();
            out.payUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - a).count());
        }
        out.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        tr.commit();
    } catch (const std::exception &e) {
        out.error = QString::fromUtf8(e.what());
    }
}

// The till process: `--till N sales lines stock-ids... -- database`; prints its samples.
int tillMain(const QStringList &args)
{
    const int sep = int(args.indexOf(QStringLiteral("--")));
    const int till = args.value(2).toInt(), sales = args.value(3).toInt(), lines = args.value(4).toInt();
    std::vector<int> stocks;
    for (int i = 5; i < sep; ++i)
        stocks.push_back(args[i].toInt());
    TillResult r;
    runTill(defaultConnectParams(args.value(sep + 1)), till, sales, lines, stocks, r);
    if (!r.error.isEmpty()) {
        std::printf("error %s\n", qPrintable(r.error));
        return 1;
    }
    std::printf("result %.6f %d\n", r.seconds, r.conflicts);
    for (double us : r.scanUs)
        std::printf("scan %.1f\n", us);
    for (double us : r.payUs)
        std::printf("pay %.1f\n", us);
    return 0;
}

// A fresh database with `stockCount` popular stocks, each with an opening balance.
std::vector<int> makeShop(const db::ConnectParams &params, int stockCount)
{
    dorvika::createDatabase(params);
    std::vector<int> stocks;
    db::Connection conn;
    conn.open(params);
    db::Transaction tr(conn);
    tr.start();
    db::Query card(tr), opening(tr);
    card.prepare(QStringLiteral("INSERT INTO T_STOK (FRM_ID, STOK_ADI, STOK_KODU, BARKOD, KDV, ISKONTO, ALIS_FIYATI, "
                                "SATIS_FIYATI, ALIS_KDV, SATIS_KDV) VALUES (1, :N, :N, :N, 18, 0, 10, 20, 'False', "
                                "'True') RETURNING STOK_ID"));
    opening.prepare(QStringLiteral("INSERT INTO T_STOK_HAREKET (STOK_ID, TURU_ID, GIREN, FIYAT, TARIH, FIS_NO) "
                                   "VALUES (:S, 6, 100000, 10, CURRENT_DATE, 'Devir')"));
    for (int i = 0; i < stockCount; ++i) {
        card.setParam(QStringLiteral("N"), QStringLiteral("POP%1").arg(i));
        card.execute();
        stocks.push_back(card.value(0).toInt());
        opening.setParam(QStringLiteral("S"), stocks.back());
        opening.execute();
    }
    tr.commit();
    return stocks;
}

// Stocks whose balances differ from a recount of their lines, read in a fresh transaction.
int wrongBalances(const db::ConnectParams &params)
{
    db::Connection conn;
    conn.open(params);
    db::Transaction tr(conn, db::Transaction::ReadOnly);
    tr.start();
    db::Query q(tr);
    q.prepare(QStringLiteral(
        "SELECT COUNT(*) FROM T_STOK S WHERE S.GIREN IS DISTINCT FROM "
        "(SELECT ROUND(COALESCE(SUM(GIREN), 0), 9) FROM T_STOK_HAREKET H WHERE H.STOK_ID = S.STOK_ID AND H.REC_ID = 1) "
        "OR S.CIKAN IS DISTINCT FROM "
        "(SELECT ROUND(COALESCE(SUM(CIKAN), 0), 9) FROM T_STOK_HAREKET H WHERE H.STOK_ID = S.STOK_ID AND H.REC_ID = 1)"));
    q.open();
    q.next();
    return q.value(0).toInt();
}

// Runs `tillCount` till processes together on a fresh database; returns the failures (errors,
// conflicts, wrong balances).
int runTills(const QString &database, int tillCount, int sales, int lines, int stockCount)
{
    const db::ConnectParams params = defaultConnectParams(database);
    const std::vector<int> stocks = makeShop(params, stockCount);
    QStringList stockArgs;
    for (int s : stocks)
        stockArgs << QString::number(s);
    std::vector<std::unique_ptr<QProcess>> tills;
    for (int t = 0; t < tillCount; ++t) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(),
                 QStringList{QStringLiteral("--till"), QString::number(t), QString::number(sales), QString::number(lines)}
                     + stockArgs + QStringList{QStringLiteral("--"), database});
        tills.push_back(std::move(p));
    }
    for (auto &p : tills)  // every till connected before any rings up
        while (!p->canReadLine() && p->waitForReadyRead(60000)) {
        }
    for (size_t t = 0; t < tills.size(); ++t) {
        const QByteArray first = tills[t]->readLine().trimmed();
        if (first != "ready")  // a till that could not connect says why instead
            std::printf("K%zu: %s\n", t + 1, first.constData());
    }
    const auto t0 = Clock::now();
    for (auto &p : tills) {
        p->write("go\n");
        p->waitForBytesWritten();
    }
    std::vector<double> scans, pays;
    int failures = 0, conflicts = 0;
    for (int t = 0; t < tillCount; ++t) {
        QProcess &p = *tills[size_t(t)];
        p.waitForFinished(-1);
        for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
            if (line.startsWith("scan "))
                scans.push_back(line.mid(5).toDouble());
            else if (line.startsWith("pay "))
                pays.push_back(line.mid(4).toDouble());
            else if (line.startsWith("result "))
                conflicts += line.split(' ').value(2).toInt();
            else if (line.startsWith("error ")) {
                std::printf("K%d failed: %s\n", t + 1, line.mid(6).constData());
                ++failures;
            }
        }
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            ++failures;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    const int wrong = wrongBalances(params);
    const bench::Stats scan = bench::stats(scans), pay = bench::stats(pays);
    std::printf("%2d tills  %8.0f  %6.2f  %6.2f  %7.2f  %6.1f  %6.1f  %7.1f  %9d  %5d\n", tillCount,
                double(scans.size()) / seconds, scan.median / 1000, scan.p95 / 1000, scan.max / 1000, pay.median / 1000,
                pay.p95 / 1000, pay.max / 1000, conflicts, wrong);
    std::fflush(stdout);
    return failures + conflicts + wrong;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--till"))
        return tillMain(args);
    const int sales = argc > 1 ? std::atoi(argv[1]) : 300;
    const int lines = argc > 2 ? std::atoi(argv[2]) : 10;
    const int stockCount = argc > 3 ? std::atoi(argv[3]) : 200;
    QList<int> counts;
    for (const QString &c : (argc > 4 ? QString::fromLatin1(argv[4]) : QStringLiteral("3,5,10")).split(QLatin1Char(',')))
        counts << c.toInt();

    const QString serverDir = QStringLiteral(DORVIKA_BENCH_SERVER_DIR);
    const QString script = QStringLiteral(DORVIKA_FBSERVER_SCRIPT);
    if (std::system(QStringLiteral("'%1' start '%2'").arg(script, serverDir).toLocal8Bit().constData()) != 0)
        return 1;
    struct Stop {
        QString cmd;
        ~Stop() { std::system(cmd.toLocal8Bit().constData()); }
    } stop{QStringLiteral("'%1' stop '%2'").arg(script, serverDir)};

    QFile portFile(serverDir + QStringLiteral("/port"));
    portFile.open(QIODevice::ReadOnly);
    const QString port = QString::fromLatin1(portFile.readAll()).trimmed();
    std::printf("%d sales of %d lines per till, over %d popular stocks; times in ms\n", sales, lines, stockCount);
    std::printf("          scans/s  scan: med     p95      max  pay: med    p95      max  conflicts  wrong\n");
    int failures = 0;
    try {
        for (int tills : counts)
            failures += runTills(QStringLiteral("127.0.0.1/%1:%2/data/tills-%3.fdb").arg(port, serverDir).arg(tills), tills,
                                 sales, lines, stockCount);
    } catch (const std::exception &e) {
        std::printf("failed: %s\n", e.what());
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
