// The stock list's dataset alone over 100,000 stock cards, under the window that bench_stock_list
// times: opening and reading the first screen, reading to the last row, and posting one edited
// card. Each sample is timed on its own; median, 95th percentile and maximum, and the peak memory
// of each run (VmHWM, reset before it), so that memory growing from run to run shows.
//
// The database comes from BenchData (cached; DORVIKA_BENCH_DB names the file). The posted edits
// are rolled back, so the cached file stays as generated.

#include "BenchData.h"
#include "BenchTiming.h"

#include "platform/dataset/DataSet.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <memory>
#include <vector>

namespace {

// The stock list's dataset, as the data module sets it up.
std::unique_ptr<ds::DataSet> stockDataSet()
{
    auto d = std::make_unique<ds::DataSet>(bench::session->tr);
    d->setTableName(QStringLiteral("T_STOK"));
    d->sql() << QStringLiteral("select * from T_STOK WHERE FRM_ID = :FRM_ID");
    d->setParam(QStringLiteral("FRM_ID"), bench::session->data.companyId);
    d->setDisplayFormat(QStringLiteral("SATIS_FIYATI"), QStringLiteral("###,###,##0.00"));
    return d;
}

// Times `action` once per iteration as a manual-time sample; reports the samples and each
// sample's peak memory.
template <typename Action>
void sampled(benchmark::State &state, Action &&action)
{
    std::vector<double> ms, peaks;
    for (auto _ : state) {
        bench::resetPeak();
        QElapsedTimer clock;
        clock.start();
        action();
        const double s = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(s);
        ms.push_back(s * 1000);
        peaks.push_back(bench::peakMb());
    }
    bench::report(state, "ms", ms);
    bench::report(state, "peak_mb", peaks);
}

void openFirstScreen(benchmark::State &state)
{
    sampled(state, [] {
        auto d = stockDataSet();
        d->open();
        for (int i = 0; i < 50 && !d->eof(); ++i) {
            benchmark::DoNotOptimize(d->fieldByName(QStringLiteral("STOK_ADI"))->displayText());
            d->next();
        }
    });
}

void scrollToLast(benchmark::State &state)
{
    int rows = 0;
    sampled(state, [&rows] {
        auto d = stockDataSet();
        d->open();
        d->last();
        rows = d->recNo();
    });
    state.counters["rows"] = rows;
}

void postEditedCard(benchmark::State &state)
{
    auto d = stockDataSet();
    d->open();
    d->moveBy(25);
    double price = 10;
    sampled(state, [&] {
        d->edit();
        d->fieldByName(QStringLiteral("SATIS_FIYATI"))->setAsFloat(price += 0.01);
        d->post();
    });
    d->close();
    bench::session->tr.rollbackRetaining();
}

} // namespace

BENCHMARK(openFirstScreen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::kShortActionSamples);
BENCHMARK(scrollToLast)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(11);
BENCHMARK(postEditedCard)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::kShortActionSamples);

int main(int argc, char **argv)
{
    return bench::runBenchmarks(argc, argv);
}
