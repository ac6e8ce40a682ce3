#pragma once

// The data module shows a busy notice while it works (a save) without knowing any window: the
// window layer gives the function that shows it.

#include <QString>

#include <functional>

namespace dorvika {

// Called with the text to show, and with an empty text when the work ends. Set once by the
// window layer; empty where there is no window (tools, tests of the data module alone).
using BusyNoticeFunction = std::function<void(const QString &text)>;
inline BusyNoticeFunction &busyNoticeFunction()
{
    static BusyNoticeFunction function;
    return function;
}

// Shows the text while the scope lasts; nothing for an empty text or without a notice.
class BusyScope {
public:
    explicit BusyScope(const QString &text) : m_on(!text.isEmpty() && busyNoticeFunction())
    {
        if (m_on)
            busyNoticeFunction()(text);
    }
    ~BusyScope()
    {
        if (m_on)
            busyNoticeFunction()(QString());
    }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    bool m_on;
};

} // namespace dorvika
