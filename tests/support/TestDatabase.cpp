/*
 * Gives tests a fresh embedded database in a temporary folder, with one open connection and one
 * started transaction. The free functions run a single statement in any transaction: they bind
 * named parameters and return a row count, a first value or a first row. The TestDatabase methods
 * use those functions on the object's own transaction. runElsewhere runs a statement on a separate
 * connection and commits it. HeldElsewhere keeps the file attached from another process by driving
 * the isql-fb tool.
 */
#include "TestDatabase.h"

#include "data/Baglanti.h"
#include "data/Schema.h"

#include <stdexcept>

TestDatabase::TestDatabase()
{
    // The folder is checked first, because the database file goes inside it.
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder");
    m_params = defaultConnectParams(m_dir.filePath(QStringLiteral("test.fdb")));
    dorvika::createDatabase(m_params);
    // The connection must be opened before the transaction that is built on it is started.
    m_conn = std::make_unique<db::Connection>();
    m_conn->open(m_params);
    m_tr = std::make_unique<db::Transaction>(*m_conn);
    m_tr->start();
}

TestDatabase::~TestDatabase()
{
    // The transaction goes before the connection it refers to. m_dir is declared first, so the
    // folder is removed last, after both.
    m_tr.reset();
    m_conn.reset();
}

static void bind(db::Query &q, const QVariantMap &params)
{
    // Each map key is bound as the parameter of that name.
    for (auto it = params.begin(); it != params.end(); ++it)
        q.setParam(it.key(), it.value());
}

qint64 execIn(db::Transaction &tr, const QString &sql, const QVariantMap &params)
{
    return db::execute(tr, sql, params);
}

QVariant scalarIn(db::Transaction &tr, const QString &sql, const QVariantMap &values)
{
    // Text starting with SELECT, ignoring case and leading whitespace, goes through fetchOne. Any
    // other statement is prepared and executed directly.
    if (sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
        return db::fetchOne(tr, sql, values);
    db::Query q(tr);
    q.prepare(sql);
    bind(q, values);
    q.execute();
    // The first column is read only when RETURNING appears anywhere in the text; an UPDATE without
    // it gives a null QVariant.
    return sql.contains(QLatin1String("RETURNING"), Qt::CaseInsensitive) ? q.value(0) : QVariant();
}

QVariant runElsewhere(const db::ConnectParams &params, const QString &sql, const QVariantMap &values)
{
    db::Connection c;
    c.open(params);
    db::Transaction t(c);
    t.start();
    QVariant v = scalarIn(t, sql, values);
    // The commit comes before returning, so the change is visible to every other transaction.
    t.commit();
    return v;
}

QVariantMap rowIn(db::Transaction &tr, const QString &sql, const QVariantMap &params)
{
    db::Query q(tr);
    q.prepare(sql);
    bind(q, params);
    q.open();
    QVariantMap out;
    // Only the first row is read. When there is no row, the map comes back empty.
    if (q.next())
        for (size_t i = 0; i < q.columns().size(); ++i)
            out.insert(q.columns()[i].name, q.value(int(i)));
    return out;
}

qint64 TestDatabase::exec(const QString &sql, const QVariantMap &params)
{
    return execIn(*m_tr, sql, params);
}

QVariant TestDatabase::scalar(const QString &sql, const QVariantMap &params)
{
    return scalarIn(*m_tr, sql, params);
}

QVariantMap TestDatabase::row(const QString &sql, const QVariantMap &params)
{
    return rowIn(*m_tr, sql, params);
}

HeldElsewhere::HeldElsewhere(const db::ConnectParams &params)
{
    // If the tool fails to start, m_ready stays false.
    m_isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q")});
    if (!m_isql.waitForStarted())
        return;
    // The SELECT prints READY only after CONNECT has succeeded, so seeing it confirms that the
    // file is attached.
    m_isql.write(QStringLiteral("CONNECT '%1' USER '%2' PASSWORD 'x';\nSELECT 'READY' FROM RDB$DATABASE;\n")
                     .arg(params.database, params.user)
                     .toUtf8());
    QByteArray said;
    // Output is gathered until READY shows up or a ten-second wait brings nothing new.
    while (!said.contains("READY") && m_isql.waitForReadyRead(10000))
        said += m_isql.readAllStandardOutput();
    m_ready = said.contains("READY");
}

HeldElsewhere::~HeldElsewhere()
{
    // Closing standard input ends the isql session and releases the file. The process is killed if
    // it does not exit within waitForFinished's default time.
    m_isql.closeWriteChannel();
    if (!m_isql.waitForFinished())
        m_isql.kill();
}
