// Cost of a retail line as the sale screen writes it, for a stock with 10 lines and for one
// with 200,000: the database keeps balances incrementally, so both should cost about the same.
// Also the barcode look-up the sale screen does for every scan.
//
// The database comes from BenchData (cached; DORVIKA_BENCH_DB names the file). Everything a
// case writes is rolled back, so the cached file stays as generated.

#include "BenchData.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace {

// Uncommitted lines are discarded this often, outside the timing, so the transaction's
// pending work stays small as a real sale's does.
constexpr int kRollbackEvery = 1000;

struct Env {
    bench::BenchDatabase data;
    db::Connection conn;
    std::unique_ptr<db::Transaction> tr;
};
Env *env = nullptr;

void retailLine(benchmark::State &state, bool hot)
{
    const int stock = hot ? env->data.hotStock : env->data.coldStock;
    db::Transaction &tr = *env->tr;
    db::Query header(tr), line(tr), back(tr);
    header.prepare(QStringLiteral("INSERT INTO T_PERAKENDE_BASLIK (FRM_ID, TARIH, SAAT, TURU_ID, TURU, FIS_NO) "
                                  "VALUES (:F, CURRENT_DATE, CURRENT_TIME, 5, 'Perakende', 'P-BENCH') "
                                  "RETURNING PER_ID"));
    header.setParam(QStringLiteral("F"), env->data.companyId);
    line.prepare(QStringLiteral("INSERT INTO T_STOK_HAREKET (STOK_ID, PER_ID, TURU_ID, KDV_ID) "
                                "VALUES (:S, :P, 5, 2) RETURNING SN"));
    line.setParam(QStringLiteral("S"), stock);
    back.prepare(QStringLiteral("SELECT H.CIKAN, H.FIYAT, H.TUTAR, H.ARA_TUTAR, H.KDV_TUTAR, H.GENEL_TUTAR, S.BAKIYE "
                                "FROM T_STOK_HAREKET H JOIN T_STOK S ON S.STOK_ID = H.STOK_ID "
                                "WHERE H.SN = :SN"));

    auto newSale = [&] {
        header.execute();
        line.setParam(QStringLiteral("P"), header.value(0));
    };
    newSale();
    int pending = 0;
    double lastBalance = NAN;
    for (auto _ : state) {
        line.execute();
        back.setParam(QStringLiteral("SN"), line.value(0));
        back.open();
        if (!back.next()) {
            state.SkipWithError("the new line was not found");
            break;
        }
        const double total = back.value(5).toDouble();
        const double balance = back.value(6).toDouble();
        back.close();
        benchmark::DoNotOptimize(total);
        // Each piece sold takes one off the card; anything else means the rules did not run.
        if (!std::isnan(lastBalance) && std::abs(lastBalance - 1 - balance) > 1e-6) {
            state.SkipWithError("the stock balance did not follow the line");
            break;
        }
        lastBalance = balance;
        if (++pending == kRollbackEvery) {
            state.PauseTiming();
            tr.rollbackRetaining();
            newSale();
            pending = 0;
            lastBalance = NAN;
            state.ResumeTiming();
        }
    }
    tr.rollbackRetaining();
    state.counters["stock_lines"] = hot ? bench::kHotLines : bench::kColdLines;
}

void barcodeLookup(benchmark::State &state)
{
    db::Query q(*env->tr);
    q.prepare(QStringLiteral("SELECT STOK_ID, STOK_ADI, SATIS_FIYATI FROM T_STOK WHERE FRM_ID = :F AND BARKOD = :B"));
    q.setParam(QStringLiteral("F"), env->data.companyId);
    // Barcodes are made beforehand so that only the look-up is timed.
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> anyStock(0, bench::kStockCount - 1);
    std::vector<QString> codes(4096);
    for (QString &c : codes)
        c = bench::barcode(anyStock(rng));
    size_t i = 0;
    for (auto _ : state) {
        q.setParam(QStringLiteral("B"), codes[i++ % codes.size()]);
        q.open();
        if (!q.next()) {
            state.SkipWithError("barcode not found");
            break;
        }
        benchmark::DoNotOptimize(q.value(2).toDouble());
        q.close();
    }
}

BENCHMARK_CAPTURE(retailLine, stock_10_lines, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(retailLine, stock_200000_lines, true)->Unit(benchmark::kMicrosecond);
BENCHMARK(barcodeLookup)->Unit(benchmark::kMicrosecond);

// The console output, plus the ratio of the two retail line cases at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.error_occurred)
                continue;
            // With repetitions the median speaks for the case; otherwise its single run.
            if (r.run_type == Run::RT_Iteration && m_times.count(r.run_name.function_name) == 0)
                m_times[r.run_name.function_name] = r.GetAdjustedRealTime();
            else if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                m_times[r.run_name.function_name] = r.GetAdjustedRealTime();
        }
    }

    void printRatio() const
    {
        const auto cold = m_times.find("retailLine/stock_10_lines");
        const auto hot = m_times.find("retailLine/stock_200000_lines");
        if (cold == m_times.end() || hot == m_times.end() || cold->second <= 0)
            return;
        const double ratio = hot->second / cold->second;
        std::printf("retail line, 200000-line stock / 10-line stock: %.2f (%.1f us / %.1f us), target < 1.5: %s\n",
                    ratio, hot->second, cold->second, ratio < 1.5 ? "met" : "NOT met");
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    try {
        Env e;
        e.data = bench::benchDatabase();
        if (e.data.generationSeconds > 0)
            std::printf("bench data generated in %.1f s\n", e.data.generationSeconds);
        db::ConnectParams params;
        params.database = e.data.path;
        e.conn.open(params);
        e.tr = std::make_unique<db::Transaction>(e.conn);
        e.tr->start();
        env = &e;
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.printRatio();
        env = nullptr;
    } catch (const db::DbError &err) {
        std::fprintf(stderr, "%s\n", qPrintable(err.message()));
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
