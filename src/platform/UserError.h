#pragma once

#include <QString>
#include <stdexcept>

namespace platform {

// A failure told to the user as it stands: `message` is one Turkish sentence (what happened and
// what to do); `detail` keeps a library's or the system's own words, which the error box shows
// only behind its details button, for whoever supports the shop.
class UserError : public std::runtime_error {
public:
    explicit UserError(const QString &message, const QString &detail = {})
        : std::runtime_error(message.toStdString()), m_message(message), m_detail(detail)
    {
    }
    QString message() const { return m_message; }
    QString detail() const { return m_detail; }

private:
    QString m_message;
    QString m_detail;
};

} // namespace platform
