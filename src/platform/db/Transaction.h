#pragma once

#include "platform/db/FbPtr.h"

#include <QString>

namespace Firebird {
class ITransaction;
}

namespace db {

class Connection;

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

    // Savepoints undo part of the pending work without touching the rest.
    void savepoint(const QString &name);
    void rollbackToSavepoint(const QString &name);
    void releaseSavepoint(const QString &name);

    // Runs statement text as it stands, without parameters (DDL, PSQL bodies).
    void executeImmediate(const QString &sql);

    Connection &connection() const { return m_conn; }
    Firebird::ITransaction *handle() const;

private:
    Connection &m_conn;
    Mode m_mode;
    FbPtr<Firebird::ITransaction> m_tra;
};

} // namespace db
