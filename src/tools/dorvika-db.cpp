// dorvika-db: makes a new Dorvika Free database, or checks that one has all the program needs.
//
//   dorvika-db create PATH     tables, rules and seed rows; never overwrites an existing file
//   dorvika-db check PATH      lists what is missing; exit status 0 only when complete
//
// PATH is what the Firebird client accepts: a file path (embedded engine) or host:/path.
// The user and password come from ISC_USER and ISC_PASSWORD when set; otherwise the program's
// own database user makes (and so owns) the database.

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

    db::useLockDirOfUser();
    db::ConnectParams params = defaultConnectParams(args[2]);
    if (qEnvironmentVariableIsSet("ISC_USER"))
        params.user = qEnvironmentVariable("ISC_USER");
    if (qEnvironmentVariableIsSet("ISC_PASSWORD"))
        params.password = qEnvironmentVariable("ISC_PASSWORD");

    try {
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
