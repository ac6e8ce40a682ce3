// Cost of a retail line as the sale screen writes it, for a stock with 10 lines and for one
// with 200,000: the balances are running sums folded into a few rows per stock, so both should
// cost about the same.
// Also the barcode look-up the sale screen does for every scan. Each line and look-up is timed on
// its own: median, 95th percentile and maximum. The sale screen's own scan, through the window, is
// bench_sale's; these are its database part.
//
// The database comes from BenchData (cached; DORVIKA_BENCH_DB names the file). Everything a
// case writes is rolled back, so the cached file stays as generated.

#include "BenchData.h"
#include "BenchTiming.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

// Uncommitted lines are discarded this often, outside the timing, so the transaction's
// pending work stays as small as a real sale's: a sale of 20 lines of one product.
constexpr int kRollbackEvery = 20;


// Writes retail lines for one stock the way the sale screen does and reads each back.
class RetailWriter {
public:
    RetailWriter(db::Transaction &tr, int stock) : m_header(tr), m_line(tr), m_back(tr)
    {
        m_header.prepare(QStringLiteral("INSERT INTO T_PERAKENDE_BASLIK (FRM_ID, TARIH, SAAT, TURU_ID, TURU, FIS_NO) "
                                        "VALUES (:F, CURRENT_DATE, CURRENT_TIME, 5, 'Perakende', 'P-BENCH') "
                                        "RETURNING PER_ID"));
        m_header.setParam(QStringLiteral("F"), bench::session->data.companyId);
        m_line.prepare(QStringLiteral("INSERT INTO T_STOK_HAREKET (STOK_ID, PER_ID, TURU_ID, KDV_ID) "
                                      "VALUES (:S, :P, 5, 2) RETURNING SN"));
        m_line.setParam(QStringLiteral("S"), stock);
        m_back.prepare(QStringLiteral(
            "SELECT H.CIKAN, H.FIYAT, H.TUTAR, H.ARA_TUTAR, H.KDV_TUTAR, H.GENEL_TUTAR, S.BAKIYE "
            "FROM T_STOK_HAREKET H JOIN T_STOK S ON S.STOK_ID = H.STOK_ID WHERE H.SN = :SN"));
    }

    // A sale to hang the lines on; again after every rollback, which takes it away.
    void newSale()
    {
        m_header.execute();
        m_line.setParam(QStringLiteral("P"), m_header.value(0));
        m_lastBalance = NAN;
    }

    // Empty when the line came back complete, else what went wrong.
    const char *write()
    {
        m_line.execute();
        m_back.setParam(QStringLiteral("SN"), m_line.value(0));
        m_back.open();
        if (!m_back.next())
            return "the new line was not found";
        const double total = m_back.value(5).toDouble();
        const double balance = m_back.value(6).toDouble();
        m_back.close();
        benchmark::DoNotOptimize(total);
        // Each piece sold takes one off the card; anything else means the rules did not run.
        const bool followed = std::isnan(m_lastBalance) || std::abs(m_lastBalance - 1 - balance) < 1e-6;
        m_lastBalance = balance;
        return followed ? "" : "the stock balance did not follow the line";
    }

private:
    db::Query m_header, m_line, m_back;
    double m_lastBalance = NAN;
};

void retailLine(benchmark::State &state, bool hot)
{
    using Clock = std::chrono::steady_clock;
    db::Transaction &tr = bench::session->tr;
    RetailWriter writer(tr, hot ? bench::session->data.hotStock : bench::session->data.coldStock);
    writer.newSale();
    std::vector<double> us;
    int pending = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const char *error = writer.write();
        const double took = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(took);
        us.push_back(took * 1e6);
        if (*error) {
            state.SkipWithError(error);
            break;
        }
        if (++pending == kRollbackEvery) {
            tr.rollbackRetaining();
            writer.newSale();
            pending = 0;
        }
    }
    tr.rollbackRetaining();
    bench::report(state, "line_us", us);
    state.counters["stock_lines"] = hot ? bench::kHotLines : bench::kColdLines;
}

// Both stocks in one loop, alternating, so that a busy machine slows both alike; the counters
// give each one's time per line (median, 95th percentile, maximum) and the ratio of the medians,
// which should stay under 1.5.
void retailLineRatio(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    db::Transaction &tr = bench::session->tr;
    RetailWriter hot(tr, bench::session->data.hotStock), cold(tr, bench::session->data.coldStock);
    hot.newSale();
    cold.newSale();
    std::vector<double> hotUs, coldUs;
    int pending = 0;
    for (auto _ : state) {
        RetailWriter *order[2] = {&hot, &cold};
        if (pending % 2)
            std::swap(order[0], order[1]);
        for (RetailWriter *w : order) {
            const auto t0 = Clock::now();
            const char *error = w->write();
            (w == &hot ? hotUs : coldUs).push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
            if (*error) {
                state.SkipWithError(error);
                return;
            }
        }
        if (++pending == kRollbackEvery) {
            state.PauseTiming();
            tr.rollbackRetaining();
            hot.newSale();
            cold.newSale();
            pending = 0;
            state.ResumeTiming();
        }
    }
    tr.rollbackRetaining();
    bench::report(state, "hot_us", hotUs);
    bench::report(state, "cold_us", coldUs);
    state.counters["ratio"] = bench::stats(hotUs).median / bench::stats(coldUs).median;
}

// The sale screen's look-up of a scanned barcode, each code a stock not looked up before in the
// process (no warming), timed one by one.
void barcodeLookup(benchmark::State &state)
{
    db::Query q(bench::session->tr);
    q.prepare(QStringLiteral("SELECT STOK_ID FROM X_STOK_KART WHERE FRM_ID = :F AND BARKOD = :B"));
    q.setParam(QStringLiteral("F"), bench::session->data.companyId);
    // Barcodes are made beforehand so that only the look-up is timed.
    std::vector<QString> codes(bench::kStockCount);
    for (int n = 0; n < bench::kStockCount; ++n)
        codes[size_t(n)] = bench::barcode(n);
    std::shuffle(codes.begin(), codes.end(), std::mt19937(42));
    auto lookUp = [&](const QString &code) {
        q.setParam(QStringLiteral("B"), code);
        q.open();
        const bool found = q.next();
        if (found)
            benchmark::DoNotOptimize(q.value(0).toInt());
        q.close();
        return found;
    };
    std::vector<double> us;
    size_t i = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const bool found = lookUp(codes[i++ % codes.size()]);
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        state.SetIterationTime(us.back() / 1e6);
        if (!found) {
            state.SkipWithError("barcode not found");
            break;
        }
    }
    bench::report(state, "lookup_us", us);
}

BENCHMARK_CAPTURE(retailLine, stock_10_lines, false)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(retailLine, stock_200000_lines, true)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(retailLineRatio)->Unit(benchmark::kMicrosecond);
BENCHMARK(barcodeLookup)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20000);

} // namespace

int main(int argc, char **argv)
{
    return bench::runBenchmarks(argc, argv);
}
