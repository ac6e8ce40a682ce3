/*
 * Creates databases from a schema text and checks an attached database against the definitions
 * that the compiled schema text produces. The one-argument createDatabase passes the compiled text
 * to the two-argument form. That form creates the file, runs the whole script in one transaction,
 * stamps the version only for the compiled text, and drops the database on any failure.
 * checkDatabase reports, in order: the version state, the definition differences, then seed-row
 * counts. The expected definitions come from a scratch database that is built on the first check
 * and then kept for later checks.
 */
#include "data/Schema.h"

#include "data/Definitions.h"
#include "data/Upgrade.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Script.h"
#include "platform/db/Transaction.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace dorvika {

namespace {

// The definitions schema.sql makes, read from a database made from it for the purpose: the
// check compares what the engine stored, not what a reading of the script guesses.
const Definitions &expectedDefinitions()
{
    // As a function-local static, this is built on the first successful call only. If the lambda
    // throws, nothing is stored and the next call tries again.
    static const Definitions defs = [] {
        QTemporaryDir dir;
        if (!dir.isValid())
            throw db::DbError(QStringLiteral("Geçici klasör açılamadı; veritabanı denetlenemedi."));
        db::ConnectParams p;
        // The file lives inside the temporary folder. The folder is removed when dir leaves scope
        // at the end of the lambda, after the database has been dropped.
        p.database = dir.filePath(QStringLiteral("beklenen.fdb"));
        p.user = QStringLiteral("SYSDBA");
        createDatabase(p);
        db::Connection conn;
        conn.open(p);
        Definitions d;
        {
            db::Transaction tr(conn, db::Transaction::ReadOnly);
            tr.start();
            d = readDefinitions(tr);
            tr.commit();
        }
        conn.drop();
        return d;
    }();
    return defs;
}

} // namespace

void createDatabase(const db::ConnectParams &params)
{
    createDatabase(params, QString::fromUtf8(schemaSqlText));
}

void createDatabase(const db::ConnectParams &params, const QString &schemaText)
{
    // Only a local path can be tested for an existing file, so a database named on a server is not
    // checked here.
    if (db::isLocalPath(params.database) && QFileInfo::exists(params.database))
        throw db::DbError(QStringLiteral("Dosya zaten var, üzerine yazılmadı: %1").arg(params.database));

    db::Connection conn;
    // Text columns default to the Turkish code page the shop's data is kept in.
    conn.create(params, QStringLiteral("WIN1254"));
    try {
        db::Transaction tr(conn);
        tr.start();
        db::runScript(tr, schemaText);
        tr.commit();
        // The version is stamped only when the text equals the compiled schema, so a database made
        // from any other text gets no version record.
        if (schemaText == QString::fromUtf8(schemaSqlText))
            stampNewDatabase(conn);
    } catch (...) {
        // Leave nothing half-made behind.
        try {
            // A failure while dropping is swallowed so that the rethrow below still carries the
            // error that stopped the creation.
            conn.drop();
        } catch (const db::DbError &) {
        }
        throw;
    }
    conn.close();
}

QStringList checkDatabase(db::Connection &connection)
{
    const Definitions &expected = expectedDefinitions();
    QStringList problems;
    const SchemaState state = inspectSchema(connection);
    // An older schema reports both version numbers. Every other non-current state is described by
    // describeSchemaState.
    if (state.kind != SchemaState::Current)
        problems << QStringLiteral("Sürüm / version: ") + (state.kind == SchemaState::Older
                        ? QStringLiteral("güncellenmeli / needs an upgrade (%1 -> %2)").arg(state.version).arg(programSchemaVersion())
                        : describeSchemaState(state));
    db::Transaction tr(connection, db::Transaction::ReadOnly);
    tr.start();
    const Definitions have = readDefinitions(tr);
    problems << compareDefinitions(expected, have);
    // Seed rows are counted only for tables that exist. A missing table is then reported once by
    // the comparison instead of failing the COUNT query.
    auto tableThere = [&](const QString &t) { return have.contains(QStringLiteral("Tablo ") + t); };

    // The seed rows the program cannot start without.
    auto count = [&](const QString &table) {
        db::Query q(tr);
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM ") + table);  // table names from our own list
        q.open();
        q.next();
        return q.value(0).toLongLong();
    };
    // T_AYAR must hold exactly one row, while T_FIRMA and T_KULLANICI each need at least one.
    if (tableThere(QStringLiteral("T_AYAR")) && count(QStringLiteral("T_AYAR")) != 1)
        problems << QStringLiteral("T_AYAR tablosunda tam bir satır olmalı.");
    if (tableThere(QStringLiteral("T_FIRMA")) && count(QStringLiteral("T_FIRMA")) == 0)
        problems << QStringLiteral("T_FIRMA tablosunda hiç firma yok.");
    if (tableThere(QStringLiteral("T_KULLANICI")) && count(QStringLiteral("T_KULLANICI")) == 0)
        problems << QStringLiteral("T_KULLANICI tablosunda hiç kullanıcı yok.");

    tr.commit();
    return problems;
}

} // namespace dorvika
