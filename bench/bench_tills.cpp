// Three tills on one Firebird server, each ringing up sales as fast as it can over a shared set
// of popular stocks, each with its own connection and one long read-committed no-wait
// transaction as the program keeps it, restarted at each paid sale as the program's save does. Reports scans per second per till with the time of one
// scan (median, 95th percentile, maximum), the lock conflicts met (the aim is none), and whether
// every stock's balances equal a recount from its lines at the end.
//
// Starts its own private server with scripts/fbserver in the build directory and stops it.
//   bench_tills [sales per till = 1000] [lines per sale = 10] [stocks = 200] [tills = 3]

#include "data/Baglanti.h"
#include "data/Counters.h"
#include "data/Schema.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <ibase.h>

#include <QFile>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct TillResult {
    std::vector<double> scanUs;
    int conflicts = 0;
    double seconds = 0;
    QString error;
};

void runTill(const db::ConnectParams &params, int till, int sales, int lines, const std::vector<int> &stocks,
             TillResult &out)
{
    try {
        db::Connection conn;
        conn.open(params);
        db::Transaction tr(conn);
        tr.start();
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
            pay.setParam(QStringLiteral("P"), per);
            pay.execute();
            // What the program's save does once a sale is paid: fold the sums it wrote and end
            // the transaction for good.
            tr.executeImmediate(QStringLiteral("EXECUTE PROCEDURE P_STOK_TOPLAM_KATLA_DEGISEN"));
            tr.commitAndRestart();
        }
        out.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        tr.commit();
    } catch (const std::exception &e) {
        out.error = QString::fromUtf8(e.what());
    }
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

} // namespace

int main(int argc, char **argv)
{
    const int sales = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int lines = argc > 2 ? std::atoi(argv[2]) : 10;
    const int stockCount = argc > 3 ? std::atoi(argv[3]) : 200;
    const int tillCount = argc > 4 ? std::atoi(argv[4]) : 3;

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
    const db::ConnectParams params = defaultConnectParams(QStringLiteral("127.0.0.1/%1:%2/data/tills.fdb")
                          .arg(QString::fromLatin1(portFile.readAll()).trimmed(), serverDir));
    int failures = 0;
    try {
        dorvika::createDatabase(params);
        std::vector<int> stocks;
        {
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
        }

        std::vector<TillResult> results(tillCount);
        std::vector<std::thread> threads;
        for (int t = 0; t < tillCount; ++t)
            threads.emplace_back(runTill, params, t, sales, lines, std::cref(stocks), std::ref(results[t]));
        for (auto &th : threads)
            th.join();

        std::printf("%d tills, %d sales of %d lines each, over %d stocks\n", tillCount, sales, lines, stockCount);
        std::printf("till  scans/s  median_us  p95_us  max_us  conflicts\n");
        for (int t = 0; t < tillCount; ++t) {
            const TillResult &r = results[t];
            if (!r.error.isEmpty()) {
                std::printf("K%d failed: %s\n", t + 1, qPrintable(r.error));
                ++failures;
                continue;
            }
            std::printf("K%-3d  %7.0f  %9.0f  %6.0f  %6.0f  %9d\n", t + 1, double(r.scanUs.size()) / r.seconds,
                        percentile(r.scanUs, 0.5), percentile(r.scanUs, 0.95), percentile(r.scanUs, 1.0), r.conflicts);
            failures += r.conflicts;
        }

        // Balances against a recount from the lines, read in a fresh transaction.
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
        const int wrong = q.value(0).toInt();
        q.prepare(QStringLiteral("SELECT COUNT(*), (SELECT COUNT(*) FROM X_STOK_TOPLAM) FROM T_STOK_HAREKET WHERE TURU_ID = 5"));
        q.open();
        q.next();
        std::printf("lines written: %d; stocks whose balance differs from the recount: %d; rows of running sums: %d\n",
                    q.value(0).toInt(), wrong, q.value(1).toInt());
        failures += wrong;
    } catch (const std::exception &e) {
        std::printf("failed: %s\n", e.what());
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
