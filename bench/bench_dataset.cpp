// The stock list's dataset over 100,000 stock cards: opening and showing the first screen,
// reading to the last row, and posting one edited card. The peak memory of the process is
// reported as a counter (kilobytes).
//
// The database comes from BenchData (cached; DORVIKA_BENCH_DB names the file). The posted edit
// is rolled back, so the cached file stays as generated.

#include "BenchData.h"

#include "platform/dataset/DataSet.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>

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

double peakKilobytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss);
}

void openFirstScreen(benchmark::State &state)
{
    for (auto _ : state) {
        auto d = stockDataSet();
        d->open();
        for (int i = 0; i < 50 && !d->eof(); ++i) {
            benchmark::DoNotOptimize(d->fieldByName(QStringLiteral("STOK_ADI"))->displayText());
            d->next();
        }
    }
    state.counters["peak_kB"] = peakKilobytes();
}

void scrollToLast(benchmark::State &state)
{
    int rows = 0;
    for (auto _ : state) {
        auto d = stockDataSet();
        d->open();
        d->last();
        rows = d->recNo();
    }
    state.counters["rows"] = rows;
    state.counters["peak_kB"] = peakKilobytes();
}

void postEditedCard(benchmark::State &state)
{
    auto d = stockDataSet();
    d->open();
    d->moveBy(25);
    double price = 10;
    for (auto _ : state) {
        d->edit();
        d->fieldByName(QStringLiteral("SATIS_FIYATI"))->setAsFloat(price += 0.01);
        d->post();
    }
    d->close();
    bench::session->tr.rollbackRetaining();
    state.counters["peak_kB"] = peakKilobytes();
}

} // namespace

BENCHMARK(openFirstScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(scrollToLast)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(postEditedCard)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return bench::runBenchmarks(argc, argv);
}
