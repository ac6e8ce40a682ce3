// dorvika-db: makes a new Dorvika Free database, or checks that one has all the program needs.
//
//   dorvika-db create PATH     tables, rules and seed rows; never overwrites an existing file
//   dorvika-db check PATH      lists every definition that differs from what the program needs
//                              (Turkish and English); exit status 0 only when all is right, 3 when
//                              another program holds the file (the program itself then says so)
//   dorvika-db upgrade PATH    brings an older database to this program's version (take a backup
//                              first); refuses a newer or unknown one, and while others are attached
//   dorvika-db backup PATH     a backup into the backups folder beside the database (or the one
//                              baglanti.ini names), verified by a restore and a check, then rotation
//   dorvika-db restore BACKUP NEWPATH
//                              a new database from a backup, checked; never overwrites a file
//   dorvika-db shape PATH      the shape fingerprint of a database (tables, columns, indexes)
//   dorvika-db user SECURITY   adds (or updates) the database user in a Firebird server's security
//                              database, allowed to create databases; run as the server's owner
//                              (e.g. sudo -u firebird) before "create host:/path"
//
// Without PATH (create, check, upgrade, backup, shape): the program's default database, the first
// line of database.txt, else DORVIKA.FDB in the data folder (see platform/ProgramDir.h).
// PATH is what the Firebird client accepts: a file path (embedded engine) or host:/path.
// The user and password come from ISC_USER and ISC_PASSWORD when set, else from baglanti.ini
// in the settings folder; otherwise the program's own database user makes (and so owns) the database.
// On a server the built-in password is refused: it is the same in every install.

#include "data/Backup.h"
#include "data/Baglanti.h"
#include "data/Definitions.h"
#include "data/Kurulum.h"
#include "data/Schema.h"
#include "data/Upgrade.h"
#include "platform/ProgramDir.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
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
    const QString command = args.value(1);
    const QStringList oneArg{QStringLiteral("create"), QStringLiteral("check"), QStringLiteral("user"),
                             QStringLiteral("upgrade"), QStringLiteral("backup"), QStringLiteral("shape")};
    // Without a database the default one: database.txt's first line, else DORVIKA.FDB in the
    // data folder (an installed program's first create also writes database.txt).
    const QStringList defaultable{QStringLiteral("create"), QStringLiteral("check"), QStringLiteral("upgrade"),
                                  QStringLiteral("backup"), QStringLiteral("shape")};
    if (!((args.size() == 3 && oneArg.contains(command)) || (args.size() == 2 && defaultable.contains(command))
          || (args.size() == 4 && command == QLatin1String("restore")))) {
        err << "Kullanım: dorvika-db create|check|upgrade|backup|shape [VERİTABANI]\n"
               "          dorvika-db restore YEDEK YENİ_VERİTABANI\n"
               "          dorvika-db user SUNUCU_GÜVENLİK_VERİTABANI\n";
        return 2;
    }

    db::ConnectParams params = readConnectionSettings(platform::programDir());
    params.database = command == QLatin1String("restore") ? args[3] : args.value(2, dorvika::defaultDatabase());
    // The settings may hold the server password: readable by their owner only.
    if (const QString w = protectConnectionSettings(platform::programDir()); !w.isEmpty())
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
            if (args.size() == 2) {
                const QString made = dorvika::setUpUserFolders();
                if (!made.isEmpty()) {
                    out << made << "\n";
                    return 0;
                }
                QDir().mkpath(QFileInfo(params.database).absolutePath());
            }
            dorvika::createDatabase(params);
            out << "Veritabanı oluşturuldu: " << params.database << "\n";
            return 0;
        }
        if (command == QLatin1String("restore")) {
            QElapsedTimer t;
            t.start();
            dorvika::restoreInto(params, args[2]);
            out << "Geri yüklendi ve denetlendi: " << params.database << " (" << t.elapsed() << " ms)\n";
            return 0;
        }
        if (command == QLatin1String("backup")) {
            const QString folder = dorvika::backupFolder(params.database,
                                                         dorvika::readBackupSettings(platform::programDir()));
            QElapsedTimer t;
            t.start();
            const QString file = dorvika::takeBackup(params, folder);
            const qint64 took = t.elapsed();
            out << "Yedek alındı: " << file << " (" << QFileInfo(file).size() << " bayt, " << took << " ms)\n";
            out.flush();
            t.restart();
            const QStringList problems = dorvika::verifyBackup(params, file);
            for (const QString &p : problems)
                out << p << "\n";
            out << (problems.isEmpty() ? "Yedek doğrulandı" : "Yedek DOĞRULANAMADI") << " (" << t.elapsed() << " ms)\n";
            if (db::isLocalPath(params.database) || QFileInfo::exists(folder)) {
                const dorvika::BackupSettings s = dorvika::readBackupSettings(platform::programDir());
                for (const QString &gone : dorvika::rotateBackups(folder, params.database, s.daily, s.monthly))
                    out << "Eski yedek silindi: " << gone << "\n";
            }
            return problems.isEmpty() ? 0 : 1;
        }
        if (db::folderWritableByOthers(params.database))
            err << db::folderWritableWarning(params.database) << "\n";
        db::Connection conn;
        conn.open(params);
        if (command == QLatin1String("shape")) {
            db::Transaction tr(conn, db::Transaction::ReadOnly);
            tr.start();
            out << dorvika::shapeFingerprint(dorvika::readDefinitions(tr)) << "\n";
            return 0;
        }
        if (command == QLatin1String("upgrade")) {
            const dorvika::SchemaState state = dorvika::inspectSchema(conn);
            if (state.kind == dorvika::SchemaState::Current) {
                out << "Veritabanı zaten güncel (sürüm " << state.version << ")\n";
                return 0;
            }
            if (state.kind != dorvika::SchemaState::Older || state.otherAttachments > 0) {
                err << dorvika::describeSchemaState(state) << "\n";
                return 1;
            }
            QElapsedTimer t;
            t.start();
            QString last;
            dorvika::upgradeDatabase(conn, [&](const QString &what) {
                if (what == last)
                    return;
                last = what;
                out << what << "\n";
                out.flush();
            });
            out << "Veritabanı güncellendi: sürüm " << state.version << " -> " << dorvika::programSchemaVersion() << " ("
                << t.elapsed() << " ms)\n";
            return 0;
        }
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
