/*
 * Manages a named savepoint of a Transaction: the constructor and rearm() set it, rollback()
 * returns to it and stays armed, and keep() releases it.
 */
#include "platform/db/Savepoint.h"

#include "platform/db/Transaction.h"

namespace db {

Savepoint::Savepoint(Transaction &tr, QString name) : TransactionFollower(tr), m_tr(tr), m_name(std::move(name))
{
    m_tr.savepoint(m_name);
    m_armed = true;
}

Savepoint::~Savepoint()
{
    // A kept or disarmed savepoint, or a transaction no longer active, leaves the destructor
    // nothing to undo.
    if (!m_armed || !m_tr.isActive())
        return;
    try {
        m_tr.rollbackToSavepoint(m_name);
        m_tr.releaseSavepoint(m_name);
    } catch (...) {
        // A destructor cannot report; the statement that failed has already been reported.
    }
}

void Savepoint::keep()
{
    if (m_armed)
        m_tr.releaseSavepoint(m_name);
    m_armed = false;
}

void Savepoint::rollback()
{
    m_tr.rollbackToSavepoint(m_name);
    m_armed = true;
}

void Savepoint::rearm()
{
    m_tr.savepoint(m_name);
    m_armed = true;
}

} // namespace db
