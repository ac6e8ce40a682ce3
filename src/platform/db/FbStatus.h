#pragma once

// Internal to the db layer: a Firebird status that disposes of itself and turns errors into DbError.

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <firebird/Interface.h>

namespace db {

class Status {
public:
    explicit Status(QString charset = QStringLiteral("UTF8"))
        : m_st(master()->getStatus()), m_charset(std::move(charset)) {}
    ~Status() { m_st.dispose(); }
    Status(const Status &) = delete;
    Status &operator=(const Status &) = delete;

    Firebird::CheckStatusWrapper *operator&() { return &m_st; }
    bool failed() const { return m_st.getState() & Firebird::IStatus::STATE_ERRORS; }
    void check()
    {
        if (failed())
            throw DbError::fromStatus(&m_st, m_charset);
    }

private:
    Firebird::CheckStatusWrapper m_st;
    QString m_charset;
};

} // namespace db
