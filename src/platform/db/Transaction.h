#pragma once

#include "platform/db/FbPtr.h"

#include <QString>

#include <vector>

namespace Firebird {
class ITransaction;
}

namespace db {

class Connection;
class Transaction;

// Something that keeps a cursor or pending state on a transaction and must hear before the
// transaction ends for good (commitAndRestart, rollbackAndRestart), so that it can carry on in
// the transaction started after it. Registers itself for its lifetime.
class TransactionFollower {
public:
    explicit TransactionFollower(Transaction &transaction);
    virtual ~TransactionFollower();
    TransactionFollower(const TransactionFollower &) = delete;
    TransactionFollower &operator=(const TransactionFollower &) = delete;

    // True while it holds work that the end of the transaction would lose or tear in half (a row
    // being edited, an armed savepoint): the transaction must not be ended and restarted now.
    virtual bool holdsUnfinishedWork() const { return false; }
    // The transaction is about to end; cursors opened in it must be closed now.
    virtual void transactionEnding() {}

private:
    friend class Transaction;
    Transaction *m_followed;
};

// A transaction that reads committed record versions and never waits for a lock, so a
// conflicting update fails at once with Firebird's message. Rolled back if still active
// when destroyed.
class Transaction {
public:
    enum Mode { ReadWrite, ReadOnly };

    explicit Transaction(Connection &connection, Mode mode = ReadWrite);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void start();
    bool isActive() const { return bool(m_tra); }
    void commit();
    void rollback();
    // Make durable (or discard) everything so far and keep the transaction open.
    void commitRetaining();
    void rollbackRetaining();
    // Make durable (or discard) everything so far, end the transaction and start a new one at
    // once. Unlike the retaining forms this lets the server forget the old snapshot, so record
    // versions do not pile up behind a transaction kept open all day. Followers close their
    // cursors first; datasets reopen them in the new transaction when they next read.
    void commitAndRestart();
    void rollbackAndRestart();
    // True when a follower holds unfinished work (see TransactionFollower).
    bool holdsUnfinishedWork() const;

    // Savepoints undo part of the pending work without touching the rest.
    void savepoint(const QString &name);
    void rollbackToSavepoint(const QString &name);
    void releaseSavepoint(const QString &name);

    // Runs statement text as it stands, without parameters (DDL, PSQL bodies).
    void executeImmediate(const QString &sql);

    Connection &connection() const { return m_conn; }
    Firebird::ITransaction *handle() const;

private:
    friend class TransactionFollower;
    void tellEnding();

    Connection &m_conn;
    Mode m_mode;
    FbPtr<Firebird::ITransaction> m_tra;
    std::vector<TransactionFollower *> m_followers;
};

} // namespace db
