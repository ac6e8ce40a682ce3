// The stock report as the owner waits for it, through the real windows on the benchmark database
// (100,000 stock cards): from the click on "Ön izle" in the stock report window until the preview
// shows its first page with the event loop drained, then from the click on ">|" until the last
// page is shown. Each sample's peak memory (VmHWM, reset before it) is reported as peak_mb.
// Times in seconds: median, 95th percentile and maximum; the first preview of the process apart.

#include "BenchData.h"
#include "BenchTiming.h"
#include "data/Baglanti.h"
#include "data/U_DB.h"
#include "platform/report/Preview.h"
#include "platform/ui/Application.h"
#include "reports/U_R_Stok.h"

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

#include <cstdio>

namespace {

using bench::peakMb;
using bench::resetPeak;

void previewStockReport(benchmark::State &state)
{
    std::vector<double> first, last, peaks;
    double fresh = -1, freshPeak = -1;
    TR_Stok window;
    window.show();
    bench::drain();
    auto *onizle = window.findChild<QAbstractButton *>(QStringLiteral("bOnizle"));
    for (auto _ : state) {
        QElapsedTimer clock;
        double shownAt = -1, lastAt = -1, peak = 0;
        // The preview is modal: it is timed and closed from inside its own event loop.
        auto *poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
            auto *preview = qobject_cast<rpt::PreviewDialog *>(QApplication::activeModalWidget());
            if (!preview || !preview->isVisible())
                return;
            poll->stop();
            bench::drain();
            shownAt = clock.nsecsElapsed() / 1e9;
            QElapsedTimer toLast;
            toLast.start();
            preview->findChild<QAbstractButton *>(QStringLiteral("bLast"))->click();
            bench::drain();
            lastAt = toLast.nsecsElapsed() / 1e9;
            peak = peakMb();
            preview->reject();
            poll->deleteLater();
        });
        resetPeak();
        clock.start();
        poll->start(0);
        onizle->click();
        bench::drain();
        if (shownAt < 0) {
            state.SkipWithError("the preview did not show");
            return;
        }
        state.SetIterationTime(shownAt);
        if (fresh < 0) {
            fresh = shownAt;
            freshPeak = peak;
            continue;
        }
        first.push_back(shownAt);
        last.push_back(lastAt);
        peaks.push_back(peak);
    }
    bench::report(state, "first_page_s", first);
    bench::report(state, "last_page_s", last);
    bench::report(state, "peak_mb", peaks);
    state.counters["fresh_first_page_s"] = fresh;
    state.counters["fresh_peak_mb"] = freshPeak;
    state.counters["pages"] = dataModule().reports().r_Stok()->pageCount();
}

BENCHMARK(previewStockReport)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(6);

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
