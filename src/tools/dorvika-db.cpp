// dorvika-db: makes a new Dorvika Free database, or checks that one has all the program needs.
//
//   dorvika-db create PATH     tables, rules and seed rows; never overwrites an existing file
//   dorvika-db check PATH      lists what is missing; exit status 0 only when complete, 3 when
//                              another program holds the file (the program itself then says so)
//   dorvika-db user SECURITY   adds (or updates) the database user in a Firebird server's security
//                              database, allowed to create databases; run as the server's owner
//                              (e.g. sudo -u firebird) before "create host:/path"
//
// PATH is what the Firebird client accepts: a file path (embedded engine) or host:/path.
// The user and password come from ISC_USER and ISC_PASSWORD when set, else from baglanti.ini
// beside this tool; otherwise the program's own database user makes (and so owns) the database.
// On a server the built-in password is refused: it is the same in every install.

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

    db::ConnectParams params = readConnectionSettings(QCoreApplication::applicationDirPath());
    params.database = args[2];
    // The settings may hold the server password: readable by their owner only.
    if (const QString w = protectConnectionSettings(QCoreApplication::applicationDirPath()); !w.isEmpty())
        err << w << "\n";
    if (qEnvironmentVariableIsSet("ISC_USER"))
        params.user = qEnvironmentVariable("ISC_USER");
    if (qEnvironmentVariableIsSet("ISC_PASSWORD"))
        params.password = qEnvironmentVariable("ISC_PASSWORD");

    try {
        db::useLockDirOfUser();
        if (args[1] == QLatin1String("user")) {
            // The user is for a server, where the password is the only lock.
            if (params.password == defaultConnectParams().password) {
                err << "Sunucu kullanıcısı varsayılan şifreyle oluşturulmaz: baglanti.ini dosyasına Sifre= "
                       "ile ya da ISC_PASSWORD ile kendi şifrenizi verin.\n";
                return 1;
            }
            addServerUser(params.database, params);
            out << "Kullanıcı hazır: " << params.user << "\n";
            return 0;
        }
        if (args[1] == QLatin1String("create")) {
            if (usesPublicDefaultPassword(params)) {
                err << "Sunucuda veritabanı varsayılan şifreyle oluşturulmaz: baglanti.ini dosyasına Sifre= "
                       "ile ya da ISC_PASSWORD ile kendi şifrenizi verin.\n";
                return 1;
            }
            dorvika::createDatabase(params);
            out << "Veritabanı oluşturuldu: " << params.database << "\n";
            return 0;
        }
        if (db::folderWritableByOthers(params.database))
            err << db::folderWritableWarning(params.database) << "\n";
        db::Connection conn;
        conn.open(params);
        const QStringList problems = dorvika::checkDatabase(conn);
        for (const QString &p : problems)
            out << p << "\n";
        if (problems.isEmpty())
            out << "Veritabanı tam: " << params.database << "\n";
        return problems.isEmpty() ? 0 : 1;
    } catch (const db::DbError &e) {
        if (e.isFileInUse()) {
            err << "Veritabanı başka bir programda açık; denetlenemedi: " << params.database << "\n";
            return 3;
        }
        err << e.message() << "\n";
        return 1;
    }
}
