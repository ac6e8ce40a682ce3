#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

// One statement with named parameters in the given transaction. execIn gives the rows affected;
// scalarIn, for a select or a statement with RETURNING, the first column of the first row (null
// when there is none), and null for anything else; rowIn the named columns of the first row.
qint64 execIn(db::Transaction &tr, const QString &sql, const QVariantMap &params = {});
QVariant scalarIn(db::Transaction &tr, const QString &sql, const QVariantMap &params = {});
QVariantMap rowIn(db::Transaction &tr, const QString &sql, const QVariantMap &params = {});
// scalarIn on a connection and transaction of its own, committed at once: what another run of the
// program or another till does, and what it sees of the committed data.
QVariant runElsewhere(const db::ConnectParams &params, const QString &sql, const QVariantMap &values = {});

// A fresh embedded database made from schema.sql in a temporary folder, attached with one
// started transaction. Everything is removed when the object goes.
class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();

    db::ConnectParams params() const { return m_params; }
    db::Connection &connection() { return *m_conn; }
    db::Transaction &transaction() { return *m_tr; }

    // Runs one statement with named parameters; returns rows affected.
    qint64 exec(const QString &sql, const QVariantMap &params = {});
    // First column of the first row, or a null QVariant when there is none.
    QVariant scalar(const QString &sql, const QVariantMap &params = {});
    // The named columns of the first row.
    QVariantMap row(const QString &sql, const QVariantMap &params = {});

private:
    QTemporaryDir m_dir;
    db::ConnectParams m_params;
    std::unique_ptr<db::Connection> m_conn;
    std::unique_ptr<db::Transaction> m_tr;
};

// Another process holding the database file through its own embedded engine, as a second copy of
// the program does, until the object goes. ready() tells whether it got the file.
class HeldElsewhere {
public:
    explicit HeldElsewhere(const db::ConnectParams &params);
    ~HeldElsewhere();
    bool ready() const { return m_ready; }

private:
    QProcess m_isql;
    bool m_ready = false;
};
