#include "data/Schema.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Script.h"
#include "platform/db/Transaction.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace dorvika {

namespace {

// What schema.sql declares, read from its own text so the check never drifts from it.
struct Expected {
    QList<QPair<QString, QStringList>> tables;  // table or view, its columns in order
    QStringList generators, indexes, triggers, procedures, functions, exceptions;
};

Expected expectedObjects()
{
    const QString text = QString::fromUtf8(schemaSqlText);
    Expected e;
    static const QRegularExpression tableRe(QStringLiteral("CREATE TABLE (\\w+) \\((.*?)\\n\\);"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression colRe(QStringLiteral("^\\s+(\\w+)\\s+(INTEGER|VARCHAR|DOUBLE|DATE|TIME)"),
                                          QRegularExpression::MultilineOption);
    for (auto it = tableRe.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        QStringList cols;
        for (auto ct = colRe.globalMatch(m.captured(2)); ct.hasNext();)
            cols << ct.next().captured(1);
        e.tables.append({m.captured(1), cols});
    }
    // A view is checked like a table: by its name and its columns.
    static const QRegularExpression viewRe(QStringLiteral("CREATE VIEW (\\w+) \\(([^)]*)\\)"));
    for (auto it = viewRe.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        QStringList cols = m.captured(2).split(QLatin1Char(','));
        for (QString &c : cols)
            c = c.trimmed();
        e.tables.append({m.captured(1), cols});
    }
    auto names = [&](const QString &pattern) {
        QStringList out;
        const QRegularExpression re(pattern);
        for (auto it = re.globalMatch(text); it.hasNext();)
            out << it.next().captured(1);
        return out;
    };
    e.generators = names(QStringLiteral("CREATE SEQUENCE (\\w+)"));
    e.indexes = names(QStringLiteral("CREATE (?:DESCENDING )?INDEX (\\w+)"));
    e.triggers = names(QStringLiteral("CREATE TRIGGER (\\w+)"));
    e.procedures = names(QStringLiteral("CREATE PROCEDURE (\\w+)"));
    e.functions = names(QStringLiteral("CREATE FUNCTION (\\w+)"));
    e.exceptions = names(QStringLiteral("CREATE EXCEPTION (\\w+)"));
    return e;
}

QSet<QString> readNames(db::Transaction &tr, const QString &sql)
{
    db::Query q(tr);
    q.prepare(sql);
    q.open();
    QSet<QString> out;
    while (q.next())
        out.insert(q.value(0).toString().trimmed());
    return out;
}

} // namespace

void createDatabase(const db::ConnectParams &params)
{
    if (db::isLocalPath(params.database) && QFileInfo::exists(params.database))
        throw db::DbError(QStringLiteral("Dosya zaten var, üzerine yazılmadı: %1").arg(params.database));

    db::Connection conn;
    // Text columns default to the Turkish code page the shop's data is kept in.
    conn.create(params, QStringLiteral("WIN1254"));
    try {
        db::Transaction tr(conn);
        tr.start();
        db::runScript(tr, QString::fromUtf8(schemaSqlText));
        tr.commit();
    } catch (...) {
        // Leave nothing half-made behind.
        try {
            conn.drop();
        } catch (const db::DbError &) {
        }
        throw;
    }
    conn.close();
}

QStringList checkDatabase(db::Connection &connection)
{
    const Expected e = expectedObjects();
    db::Transaction tr(connection, db::Transaction::ReadOnly);
    tr.start();
    QStringList problems;

    const QSet<QString> tables = readNames(tr, QStringLiteral(
        "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    db::Query cols(tr);
    cols.prepare(QStringLiteral(
        "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :T"));
    for (const auto &[table, columns] : e.tables) {
        if (!tables.contains(table)) {
            problems << QStringLiteral("Eksik tablo: %1").arg(table);
            continue;
        }
        cols.setParam(QStringLiteral("T"), table);
        cols.open();
        QSet<QString> have;
        while (cols.next())
            have.insert(cols.value(0).toString());
        cols.close();
        for (const QString &c : columns)
            if (!have.contains(c))
                problems << QStringLiteral("Eksik sütun: %1.%2").arg(table, c);
    }

    auto missing = [&](const QStringList &wanted, const QString &sql, const QString &label) {
        const QSet<QString> have = readNames(tr, sql);
        for (const QString &n : wanted)
            if (!have.contains(n))
                problems << label.arg(n);
    };
    missing(e.generators, QStringLiteral("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS"),
            QStringLiteral("Eksik üreteç: %1"));
    missing(e.indexes, QStringLiteral("SELECT RDB$INDEX_NAME FROM RDB$INDICES WHERE COALESCE(RDB$INDEX_INACTIVE, 0) = 0"),
            QStringLiteral("Eksik dizin: %1"));
    missing(e.triggers, QStringLiteral("SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0"),
            QStringLiteral("Eksik ya da etkin olmayan kural (tetikleyici): %1"));
    missing(e.procedures, QStringLiteral("SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES"),
            QStringLiteral("Eksik kural (prosedür): %1"));
    missing(e.functions, QStringLiteral("SELECT RDB$FUNCTION_NAME FROM RDB$FUNCTIONS"),
            QStringLiteral("Eksik kural (fonksiyon): %1"));
    missing(e.exceptions, QStringLiteral("SELECT RDB$EXCEPTION_NAME FROM RDB$EXCEPTIONS"),
            QStringLiteral("Eksik kural (istisna): %1"));

    // The seed rows the program cannot start without.
    auto count = [&](const QString &table) {
        db::Query q(tr);
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM ") + table);  // table names from our own list
        q.open();
        q.next();
        return q.value(0).toLongLong();
    };
    if (tables.contains(QStringLiteral("T_AYAR")) && count(QStringLiteral("T_AYAR")) != 1)
        problems << QStringLiteral("T_AYAR tablosunda tam bir satır olmalı.");
    if (tables.contains(QStringLiteral("T_FIRMA")) && count(QStringLiteral("T_FIRMA")) == 0)
        problems << QStringLiteral("T_FIRMA tablosunda hiç firma yok.");
    if (tables.contains(QStringLiteral("T_KULLANICI")) && count(QStringLiteral("T_KULLANICI")) == 0)
        problems << QStringLiteral("T_KULLANICI tablosunda hiç kullanıcı yok.");

    tr.commit();
    return problems;
}

} // namespace dorvika
