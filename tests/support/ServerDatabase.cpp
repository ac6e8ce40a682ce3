/*
 * Finds the test server's folder from an environment variable and its port from the "port" file in
 * that folder. The constructor builds a uniquely named database file under the folder's data
 * directory, reached over the loopback address, and creates it there. The destructor drops that
 * database again.
 */
#include "ServerDatabase.h"

#include "data/Baglanti.h"
#include "data/Schema.h"
#include "platform/db/DbError.h"

#include <QFile>
#include <QUuid>

#include <stdexcept>

namespace {

QString serverDir()
{
    return qEnvironmentVariable("DORVIKA_TEST_SERVER");
}

QString serverPort()
{
    QFile f(serverDir() + QStringLiteral("/port"));
    // A missing port file gives an empty port, which unavailable() reports as no running server.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).trimmed();
}

} // namespace

QString ServerDatabase::unavailable(bool *expected)
{
    // expected is true whenever the variable is set, so the caller fails instead of skipping when
    // the server should exist.
    if (expected)
        *expected = !serverDir().isEmpty();
    if (serverDir().isEmpty())
        return QStringLiteral("DORVIKA_TEST_SERVER is not set: run through ctest, which starts the server");
    if (serverPort().isEmpty())
        return QStringLiteral("no server is running in %1 (scripts/fbserver start)").arg(serverDir());
    return {};
}

ServerDatabase::ServerDatabase()
{
    const QString why = unavailable();
    if (!why.isEmpty())
        throw std::runtime_error(why.toStdString());
    // Id128 gives 32 hex digits with no braces or dashes, so every test run gets its own file
    // name.
    const QString file = QStringLiteral("%1/data/%2.fdb").arg(serverDir(), QUuid::createUuid().toString(QUuid::Id128));
    m_params = defaultConnectParams(QStringLiteral("127.0.0.1/%1:%2").arg(serverPort(), file));
    dorvika::createDatabase(m_params);
}

ServerDatabase::~ServerDatabase()
{
    // Errors while dropping are swallowed, because a destructor must not throw.
    try {
        db::Connection c;
        c.open(m_params);
        c.drop();
    } catch (const db::DbError &) {
        // A database left behind goes with the server's folder.
    }
}
