#pragma once

#include "platform/db/Transaction.h"

#include <QString>

namespace db {

// A savepoint owned by a scope: set when made, rolled back to and released when the scope ends
// unless kept. A retaining commit ends every savepoint of the transaction; rearm() sets it again
// so that it guards from what is now saved. While armed it is unfinished work of the transaction
// (holdsUnfinishedWork), which is then not ended and restarted.
class Savepoint : public TransactionFollower {
public:
    // The name goes into statement text, so it must be a plain identifier (DbError otherwise).
    Savepoint(Transaction &tr, QString name);
    ~Savepoint() override;
    Savepoint(const Savepoint &) = delete;
    Savepoint &operator=(const Savepoint &) = delete;

    const QString &name() const { return m_name; }
    bool isArmed() const { return m_armed; }

    // Keeps the work done since the savepoint: releases it; the destructor then does nothing.
    void keep();
    // Undoes the work done since the savepoint and stays armed at the same place.
    void rollback();
    // Sets the savepoint again at the current state (after a retaining commit ended it).
    void rearm();
    // Forgets the savepoint without touching the transaction (it was ended by a commit).
    void disarm() { m_armed = false; }

    bool holdsUnfinishedWork() const override { return m_armed; }
    void transactionEnding() override { m_armed = false; }

private:
    Transaction &m_tr;
    QString m_name;
    bool m_armed = false;
};

} // namespace db
