#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

namespace ui {

// An action asked for many times in a burst that runs once, for the latest state: request()
// runs it from a zero-time timer, that is after the input already waiting (keys typed while a
// search ran) has been handled. A request that follows the previous one within the burst gap
// (a barcode scanner's keys, a few ms apart) waits instead until the requests stop for that
// long. Typed at human speed every request still runs at once, on its own.
//
// Whatever acts on the action's outcome calls flush() first (Enter right after the last key
// must see the search of the whole text); cancel() drops a request (a window closing).
// Exceptions from the action reach the event loop's error handling.
class CoalescedCall : public QObject {
    Q_OBJECT
public:
    explicit CoalescedCall(std::function<void()> action, QObject *parent = nullptr);

    // 0: no waiting for bursts, only for the input already there.
    void setBurstGap(int ms) { m_burstGap = ms; }
    void request();
    // Runs the action now if a request is waiting.
    void flush();
    void cancel();
    bool isPending() const { return m_timer.isActive(); }

private:
    std::function<void()> m_action;
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    int m_burstGap = 0;
};

} // namespace ui
