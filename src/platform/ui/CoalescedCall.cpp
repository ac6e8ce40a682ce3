/*
 * A single-shot timer carries each request: request() arms it, flush() runs a waiting action
 * early, cancel() disarms it, and the action runs only from the timeout or from flush.
 */
#include "platform/ui/CoalescedCall.h"

namespace ui {

CoalescedCall::CoalescedCall(std::function<void()> action, QObject *parent)
    : QObject(parent), m_action(std::move(action))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { m_action(); });
}

void CoalescedCall::request()
{
    // With a gap of 30 and requests at 0 and 10 ms, the first runs on the next loop pass and the
    // second restarts the timer, so the action runs again at 40 ms.
    const bool burst = m_burstGap > 0 && m_sinceLast.isValid() && m_sinceLast.elapsed() < m_burstGap;
    m_sinceLast.start();
    if (burst)
        m_timer.start(m_burstGap);  // again from now: the burst is not over
    else if (!m_timer.isActive())
        m_timer.start(0);
}

void CoalescedCall::flush()
{
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    m_action();
}

void CoalescedCall::cancel()
{
    m_timer.stop();
}

} // namespace ui
