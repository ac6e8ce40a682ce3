// dorvika-db: makes a new Dorvika Free database, or checks that one has all the program needs.
//
//   dorvika-db create PATH     tables, rules and seed rows; never overwrites an existing file
//   dorvika-db check PATH      lists what is missing; exit status 0 only when complete
//   dorvika-db user SECURITY   adds (or updates) the database user in a Firebird server's security
//                              database, allowed to create databases; run as the server's owner
//                              (e.g. sudo -u firebird) before "create host:/path"
//
// PATH is what the Firebird client accepts: a file path (embedded engine) or host:/path.
// The user and password come from ISC_USER and ISC_PASSWORD when set; otherwise the program's
// own database user makes (and so owns) the database.

#include "data/Baglanti.h"
#include "data/Schema.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>

namespace {

// User statements take no parameters: the name must be a plain identifier and the password is
// written as a quoted literal.
void addServerUser(const QString &securityDb, const db::ConnectParams &user)
{
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,30}$"));
    if (!ident.match(user.user).hasMatch())
        throw db::DbError(QStringLiteral("Geçersiz kullanıcı adı: %1").arg(user.user));
    db::ConnectParams sysdba;
    sysdba.database = securityDb;
    sysdba.user = QStringLiteral("SYSDBA");
    sysdba.password.clear();
    db::Connection conn;
    conn.open(sysdba);
    db::Transaction tr(conn);
    tr.start();
    QString password = user.password;
    password.replace(QLatin1Char('\''), QStringLiteral("''"));
    tr.executeImmediate(QStringLiteral("CREATE OR ALTER USER %1 PASSWORD '%2' USING PLUGIN Srp").arg(user.user, password));
    tr.executeImmediate(QStringLiteral("GRANT CREATE DATABASE TO USER %1").arg(user.user));
    tr.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 3 || (args[1] != QLatin1String("create") && args[1] != QLatin1String("check")
                             && args[1] != QLatin1String("user"))) {
        err << "Kullanım: dorvika-db create|check VERİTABANI\n"
               "          dorvika-db user SUNUCU_GÜVENLİK_VERİTABANI\n";
        return 2;
    }

    db::useLockDirOfUser();
    db::ConnectParams params = defaultConnectParams(args[2]);
    if (qEnvironmentVariableIsSet("ISC_USER"))
        params.user = qEnvironmentVariable("ISC_USER");
    if (qEnvironmentVariableIsSet("ISC_PASSWORD"))
        params.password = qEnvironmentVariable("ISC_PASSWORD");

    try {
        if (args[1] == QLatin1String("user")) {
            addServerUser(params.database, params);
            out << "Kullanıcı hazır: " << params.user << "\n";
            return 0;
        }
        if (args[1] == QLatin1String("create")) {
            dorvika::createDatabase(params);
            out << "Veritabanı oluşturuldu: " << params.database << "\n";
            return 0;
        }
        db::Connection conn;
        conn.open(params);
        const QStringList problems = dorvika::checkDatabase(conn);
        for (const QString &p : problems)
            out << p << "\n";
        if (problems.isEmpty())
            out << "Veritabanı tam: " << params.database << "\n";
        return problems.isEmpty() ? 0 : 1;
    } catch (const db::DbError &e) {
        err << e.message() << "\n";
        return 1;
    }
}
