/*
 * Picks the database the program opens and performs an installed program's one-time setup.
 * defaultDatabase prefers the first entry of the database list over a path built from the data
 * folder. setUpUserFolders calls it before writing that list, so it gets the built path. Setup is
 * skipped when portable or when the list already names a database; otherwise the folders, the
 * database, the backups folder and finally the list are made, in that order.
 */
#include "data/Kurulum.h"

#include "data/Backup.h"
#include "data/Baglanti.h"
#include "data/Schema.h"
#include "platform/ProgramDir.h"
#include "platform/db/DbError.h"

#include <QDir>
#include <QFileInfo>

namespace dorvika {

QString defaultDatabase()
{
    if (const QStringList list = readDatabaseList(platform::programDir()); !list.isEmpty())
        return list.first();
    const QString folder = platform::isPortable() ? platform::dataDir() + QStringLiteral("/data") : platform::dataDir();
    return folder + QStringLiteral("/DORVIKA.FDB");
}

QString setUpUserFolders()
{
    const QString settings = platform::programDir();
    if (platform::isPortable() || !readDatabaseList(settings).isEmpty())
        return QString();
    const QString database = defaultDatabase();
    const QString data = platform::dataDir();
    for (const QString &dir : {settings + QStringLiteral("/ini"), data}) {
        if (!QDir().mkpath(dir))
            throw db::DbError(QStringLiteral("Klasör oluşturulamadı: %1; yazma iznini denetleyin.").arg(dir));
    }
    // A database left by an earlier start whose database.txt was lost is used as it is.
    if (!QFileInfo::exists(database)) {
        db::ConnectParams params = readConnectionSettings(settings);
        params.database = database;
        createDatabase(params);
    }
    const QString backups = backupFolder(database, readBackupSettings(settings));
    if (!QDir().mkpath(backups))
        throw db::DbError(QStringLiteral("Yedek klasörü oluşturulamadı: %1; yazma iznini denetleyin.").arg(backups));
    // Written last: a failure in any earlier step throws before the list exists, so the next start
    // tries the setup again.
    writeDatabaseList(settings, {database});
    return QStringLiteral("İlk açılış: veritabanı oluşturuldu.\n\nVeritabanı ve yedekler: %1\nAyarlar: %2")
        .arg(QDir::toNativeSeparators(data), QDir::toNativeSeparators(settings));
}

} // namespace dorvika
