#pragma once

// What the window benchmarks share: figures over samples, and running the event loop until the
// window is free again.

#include <benchmark/benchmark.h>

#include "platform/db/Connection.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>
#include <QString>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

// A benchmark's size from the environment: a positive whole number, else `fallback`.
inline int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

// The barcode the sale screen benchmarks give stock n on their own fresh databases: 13 digits,
// unique per n.
inline QString saleBarcode(int n)
{
    return QStringLiteral("869%1").arg(n, 10, 10, QLatin1Char('0'));
}

// How often a window benchmark repeats an action a person does all day long (a key, a scan, a
// list opened): with 50 samples and more besides the first, the 95th percentile is a sample of
// its own, not the maximum.
constexpr int kShortActionSamples = 51;

// Forgets the process's peak memory so far, so that the next reading is the next run's own.
inline void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The process's peak resident memory (VmHWM) since start or the last resetPeak, in MB.
inline double peakMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

struct Stats {
    double median = 0, p95 = 0, p99 = 0, max = 0;
};

inline Stats stats(std::vector<double> v)
{
    Stats s;
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    const auto at = [&](double q) { return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))]; };
    s.median = at(0.5);
    s.p95 = at(0.95);
    s.p99 = at(0.99);
    s.max = v.back();
    return s;
}

// The median, 95th percentile and maximum of the samples as the counters NAME_med, _p95, _max.
inline void report(benchmark::State &state, const std::string &name, const std::vector<double> &samples)
{
    const Stats s = stats(samples);
    state.counters[name + "_med"] = s.median;
    state.counters[name + "_p95"] = s.p95;
    state.counters[name + "_max"] = s.max;
}

// Opening a window again and again: the window free, its first screen and its footer, each
// opening's figures apart from the first of the process, which a user meets once a day.
struct OpenTimes {
    std::vector<double> free, screen, footer;
    double firstFree = -1, firstScreen = -1, firstFooter = -1;

    void add(double freeMs, double screenMs, double footerMs)
    {
        if (firstFree < 0) {
            firstFree = freeMs, firstScreen = screenMs, firstFooter = footerMs;
        } else {
            free.push_back(freeMs), screen.push_back(screenMs), footer.push_back(footerMs);
        }
    }
    void report(benchmark::State &state) const
    {
        state.counters["fresh_free_ms"] = firstFree;
        state.counters["fresh_screen_ms"] = firstScreen;
        state.counters["fresh_footer_ms"] = firstFooter;
        bench::report(state, "free_ms", free);
        bench::report(state, "screen_ms", screen);
        bench::report(state, "footer_ms", footer);
    }
};

// What a window benchmark does before its application object: headless unless told otherwise,
// the benchmark's own flags, the engine's lock folder of this user.
inline void prepareWindowBenchmark(int &argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    db::useLockDirOfUser();
}

// Runs the event loop until it has nothing to do: no posted event, no due timer, no paint.
inline void drain()
{
    QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance();
    for (int quiet = 0; quiet < 2;) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        quiet = d->processEvents(QEventLoop::AllEvents) ? 0 : quiet + 1;
    }
}

// For a window that goes on working in short slices on the event loop (the report preview laying
// out its later pages): runs the loop until what was posted is delivered and painted, and a timer
// started after that has fired; the moment a key pressed now would be taken.
inline void settle()
{
    QCoreApplication::sendPostedEvents();
    QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents);
    bool free = false;
    QTimer::singleShot(0, [&free] { free = true; });
    while (!free)
        QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

} // namespace bench
