// The stock report over 100,000 stock cards: reading the rows and preparing the pages, then
// writing them as PDF. The page count and the peak memory of the process (kilobytes) are
// reported as counters.
//
// The database comes from BenchData (cached; DORVIKA_BENCH_DB names the file); the template is
// the shipped r_Stok.fr3.

#include "BenchData.h"

#include "platform/dataset/DataSet.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/report/Report.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <memory>

namespace {


double peakKilobytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss);
}

// The stock report as the window runs it with no filter: all stocks by name.
std::unique_ptr<ds::DataSet> stockQuery()
{
    auto d = std::make_unique<ds::DataSet>(bench::session->tr);
    d->sql() << QStringLiteral("SELECT * FROM T_STOK WHERE FRM_ID = :FRM_ID ") << QStringLiteral("ORDER BY STOK_ADI ");
    d->setParam(QStringLiteral("FRM_ID"), bench::session->data.companyId);
    return d;
}

std::unique_ptr<rpt::Report> stockReport(ds::DataSet *rows)
{
    auto r = std::make_unique<rpt::Report>();
    r->loadFromFile(QStringLiteral(DORVIKA_TEMPLATE_DIR "/r_Stok.fr3"));
    r->setDataSet(QStringLiteral("Q_rStok"), rows);
    return r;
}

void prepareStockReport(benchmark::State &state)
{
    int pages = 0;
    for (auto _ : state) {
        auto d = stockQuery();
        d->open();
        auto r = stockReport(d.get());
        r->prepare();
        pages = r->pageCount();
    }
    state.counters["pages"] = pages;
    state.counters["peak_kB"] = peakKilobytes();
}

void exportStockReportPdf(benchmark::State &state)
{
    auto d = stockQuery();
    d->open();
    auto r = stockReport(d.get());
    r->prepare();
    QTemporaryDir dir;
    for (auto _ : state)
        r->exportPdf(dir.filePath(QStringLiteral("r_Stok.pdf")));
    state.counters["pages"] = r->pageCount();
    state.counters["peak_kB"] = peakKilobytes();
}

} // namespace

BENCHMARK(prepareStockReport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(exportStockReportPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // fonts for the PDF
    return bench::runBenchmarks(argc, argv);
}
