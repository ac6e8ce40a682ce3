#pragma once

// What the window benchmarks share: figures over samples, and running the event loop until the
// window is free again.

#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <algorithm>
#include <string>
#include <vector>

namespace bench {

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

} // namespace bench
