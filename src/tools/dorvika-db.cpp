// dorvika-db: makes a new Dorvika Free database, or checks that one has all the program needs.
//
//   dorvika-db create PATH     tables, rules and seed rows; never overwrites an existing file
//   dorvika-db check PATH      lists what is missing; exit status 0 only when complete, 3 when
//                              another program holds the file (the program itself then says so)
//
// PATH is what the Firebird client accepts: a file path (embedded engine) or host:/path.
// The user and password come from ISC_USER and ISC_PASSWORD when set, else from baglanti.ini
// beside this tool; otherwise the program's own database user makes (and so owns) the database.
// On a server the built-in password is refused: it is the same in every install.

#include "data/Baglanti.h"
#include "data/Schema.h"
#include "platform/db/DbError.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 3 || (args[1] != QLatin1String("create") && args[1] != QLatin1String("check"))) {
        err << "Kullanım: dorvika-db create|check VERİTABANI\n";
        return 2;
    }

    db::ConnectParams params = readConnectionSettings(QCoreApplication::applicationDirPath());
    params.database = args[2];
    if (qEnvironmentVariableIsSet("ISC_USER"))
        params.user = qEnvironmentVariable("ISC_USER");
    if (qEnvironmentVariableIsSet("ISC_PASSWORD"))
        params.password = qEnvironmentVariable("ISC_PASSWORD");

    try {
        db::useLockDirOfUser();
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
