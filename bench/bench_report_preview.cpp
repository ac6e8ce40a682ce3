// The reports as the owner waits for them, through the real windows on the benchmark database
// (100,000 stock cards, a shop-year of sales a year): from the click on "Ön izle" in the report
// window until the preview shows its first page and takes the next key (bench::settle); for the
// stock report, then from the click on ">|" until the last page is shown, and the whole report
// written as PDF from the preview. Each sample's peak memory (VmHWM, reset before it) is reported
// at the first page and, after the last, as peak_mb. Times in seconds: median, 95th percentile
// and maximum; the first preview of the process apart.

#include "BenchData.h"
#include "BenchTiming.h"
#include "data/Baglanti.h"
#include "data/U_DB.h"
#include "platform/report/Preview.h"
#include "platform/ui/Application.h"
#include "reports/U_R_SatisAnaliz.h"
#include "reports/U_R_Stok.h"

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

using bench::peakMb;
using bench::resetPeak;

// Clicks the window's "Ön izle" and, once the modal preview shows and takes keys, runs `work`
// inside the preview's own event loop, then closes it. Returns whether the preview showed.
bool inPreview(QAbstractButton *onizle, const std::function<void(rpt::PreviewDialog &)> &work)
{
    bool shown = false;
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
        auto *preview = qobject_cast<rpt::PreviewDialog *>(QApplication::activeModalWidget());
        if (!preview || !preview->isVisible())
            return;
        poll->stop();
        // The later pages are laid out on the loop meanwhile, a slice at a time.
        bench::settle();
        shown = true;
        work(*preview);
        preview->reject();
        poll->deleteLater();
    });
    poll->start(0);
    onizle->click();
    bench::drain();
    return shown;
}

// Clicks "Ön izle" in the report window and times the preview (and, with `toLast`, ">|").
void timePreview(benchmark::State &state, QWidget &window, bool toLast)
{
    std::vector<double> first, last, firstPeaks, peaks;
    double fresh = -1, freshFirstPeak = -1, freshPeak = -1;
    int pages = 0;  // the window lets go of them when the preview closes
    window.show();
    bench::drain();
    auto *onizle = window.findChild<QAbstractButton *>(QStringLiteral("bOnizle"));
    for (auto _ : state) {
        QElapsedTimer clock;
        double shownAt = -1, lastAt = -1, firstPeak = 0, peak = 0;
        resetPeak();
        clock.start();
        const bool shown = inPreview(onizle, [&](rpt::PreviewDialog &preview) {
            shownAt = clock.nsecsElapsed() / 1e9;
            firstPeak = peakMb();
            if (toLast) {
                QElapsedTimer toLastClock;
                toLastClock.start();
                preview.findChild<QAbstractButton *>(QStringLiteral("bLast"))->click();
                bench::drain();
                lastAt = toLastClock.nsecsElapsed() / 1e9;
                pages = preview.report().pageCount();
            }
            peak = peakMb();
        });
        if (!shown) {
            state.SkipWithError("the preview did not show");
            return;
        }
        state.SetIterationTime(shownAt);
        if (fresh < 0) {
            fresh = shownAt;
            freshFirstPeak = firstPeak;
            freshPeak = peak;
            continue;
        }
        first.push_back(shownAt);
        last.push_back(lastAt);
        firstPeaks.push_back(firstPeak);
        peaks.push_back(peak);
    }
    bench::report(state, "first_page_s", first);
    if (toLast)
        bench::report(state, "last_page_s", last);
    bench::report(state, "first_page_peak_mb", firstPeaks);
    if (toLast)
        bench::report(state, "peak_mb", peaks);
    state.counters["fresh_first_page_s"] = fresh;
    state.counters["fresh_first_page_peak_mb"] = freshFirstPeak;
    if (toLast)
        state.counters["fresh_peak_mb"] = freshPeak;
    if (toLast)
        state.counters["pages"] = pages;
}

void previewStockReport(benchmark::State &state)
{
    TR_Stok window;
    timePreview(state, window, true);
}

// The whole stock report as a PDF from the preview, as its "PDF" button writes it once a file is
// chosen: from the call until the file is written, the pages not yet laid out included.
void pdfStockReport(benchmark::State &state)
{
    TR_Stok window;
    window.show();
    bench::drain();
    QTemporaryDir dir;
    std::vector<double> times, peaks;
    int pages = 0;
    for (auto _ : state) {
        double took = -1;
        const bool shown = inPreview(window.findChild<QAbstractButton *>(QStringLiteral("bOnizle")),
                                     [&](rpt::PreviewDialog &preview) {
                                         resetPeak();
                                         QElapsedTimer clock;
                                         clock.start();
                                         preview.exportPdf(dir.filePath(QStringLiteral("r_Stok.pdf")));
                                         took = clock.nsecsElapsed() / 1e9;
                                         pages = preview.report().pageCount();
                                     });
        if (!shown) {
            state.SkipWithError("the preview did not show");
            return;
        }
        state.SetIterationTime(took);
        times.push_back(took);
        peaks.push_back(peakMb());
    }
    bench::report(state, "pdf_s", times);
    bench::report(state, "peak_mb", peaks);
    state.counters["pages"] = pages;
}

// The sales analysis over the data's second year, every sale line of it.
void previewSalesAnalysis(benchmark::State &state)
{
    TR_SatisAnaliz window;
    window.findChild<QDateEdit *>(QStringLiteral("dTarih1"))->setDate(QDate(2024, 1, 1));
    window.findChild<QDateEdit *>(QStringLiteral("dTarih2"))->setDate(QDate(2024, 12, 31));
    timePreview(state, window, false);
}

BENCHMARK(previewStockReport)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(11);
BENCHMARK(previewSalesAnalysis)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(11);
BENCHMARK(pdfStockReport)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    bench::prepareWindowBenchmark(argc, argv);
    ui::Application app(argc, argv);
    std::printf("bench data: %s\n", bench::cleanedBy());
    // A copy, so that whatever the program writes as it works leaves the cached file as it was.
    const bench::DatabaseCopy copy(QStringLiteral("report-preview.fdb"));
    {
        TDM dm;
        dm.connectTo(defaultConnectParams(copy.path));
        dm.settings().T_Ayar()->open();
        dm.settings().Q_Firma()->open();
        benchmark::RunSpecifiedBenchmarks();
        dm.transaction().rollbackRetaining();
    }
    benchmark::Shutdown();
    return 0;
}
