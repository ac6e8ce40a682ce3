#pragma once

// Internal to the db layer: a Firebird status that disposes of itself and turns errors into DbError.

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/FbPtr.h"

#include <firebird/Interface.h>

namespace db {

class Status {
public:
    // `charset` is the connection character set Firebird writes its messages in.
    explicit Status(QString charset = QStringLiteral("UTF8"))
        : m_owned(master()->getStatus()), m_st(m_owned.get()), m_charset(std::move(charset)) {}
    Status(const Status &) = delete;
    Status &operator=(const Status &) = delete;

    Firebird::CheckStatusWrapper *operator&() { return &m_st; }
    bool failed() const { return m_st.getState() & Firebird::IStatus::STATE_ERRORS; }
    void check()
    {
        if (failed())
            throw DbError::fromStatus(&m_st, m_charset);
    }
    // For calls that free their object when they succeed (commit, detach, closing a cursor):
    // on success the owner forgets it; on failure it keeps it, to be released, and the error is
    // thrown.
    template <class T>
    void checkFreed(FbPtr<T> &owner)
    {
        if (!failed())
            owner.forget();
        check();
    }
    // The same where a failure cannot be reported (destructors, closing): the object goes
    // either way.
    template <class T>
    void dropFreed(FbPtr<T> &owner)
    {
        if (!failed())
            owner.forget();
        owner.reset();
    }

private:
    FbPtr<Firebird::IStatus> m_owned;
    Firebird::CheckStatusWrapper m_st;
    QString m_charset;
};

} // namespace db
