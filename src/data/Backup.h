#pragma once

// Backups of the shop's database with the engine's own tool (gbak through the service manager,
// see platform/db/Service.h), kept in a folder beside the database by default, named by the
// database and the time taken ("DORVIKA-20261213-093012.fbk"), kept by rotation, verified by a
// restore into a temporary file that the schema check then passes, and restored into a new file.
//
// A verified backup has a file beside it ending in ".dogrulandi"; one whose verification
// failed, ".dogrulanamadi" holding the reason; one with neither is not verified yet.

#include "platform/db/Connection.h"
#include "platform/db/Service.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace dorvika {

struct BackupSettings {
    QString folder;   // empty: "yedekler" beside the database
    int daily = 14;   // the newest backup of each of this many most recent days is kept
    int monthly = 12; // and the newest of each of this many most recent months
};

// The [Yedek] section of baglanti.ini in `programDir` (Klasor=, Gunluk=, Aylik=); defaults
// where it says nothing.
BackupSettings readBackupSettings(const QString &programDir);

// Where the backups of `database` go under `settings`. For a server database the folder is a
// path on the server: by default the database's own folder, the one the server surely has.
QString backupFolder(const QString &database, const BackupSettings &settings);

struct BackupFile {
    QString path;
    QDateTime taken;
    qint64 size = 0;
    enum State { Unverified, Verified, Failed } state = Unverified;
    QString note;  // the reason a verification failed
    bool beforeUpgrade = false;  // taken just before an upgrade, see markTakenBeforeUpgrade
};

// The backups of `database` in `folder`, newest first.
QList<BackupFile> listBackups(const QString &folder, const QString &database);

// Deletes the backups of `database` in `folder` that the rotation does not keep, with their
// marks; returns the files deleted. Besides the newest of the days and months it keeps the
// newest backup taken before an upgrade: the database's last copy in its old shape.
QStringList rotateBackups(const QString &folder, const QString &database, int daily, int monthly);

// Takes a backup of params.database into `folder` (made when missing) and returns its path.
// Refuses with DbError ("başka bir yedek alınıyor") while another backup of the same database
// runs, in this or another process; a failed backup leaves no file behind.
QString takeBackup(const db::ConnectParams &params, const QString &folder, const db::ServiceLines &lines = {});

// Marks `backupFile` as the copy taken before the database was upgraded from `fromVersion`
// (a file beside it ending in ".guncelleme-oncesi").
void markTakenBeforeUpgrade(const QString &backupFile, int fromVersion);

// Restores `backupFile` into a temporary file, checks it and drops it; marks the backup verified
// or failed (with the reason) and returns the problems found (empty when verified). A local
// backup of a server database is not reachable from here and is left unverified.
QStringList verifyBackup(const db::ConnectParams &params, const QString &backupFile);

// Restores `backupFile` into the new database params.database (never over an existing file)
// and checks it: a file that does not restore, or restores into a database no program version
// made or a newer one, is refused with a Turkish DbError and leaves nothing behind. A restored
// database of an older version is accepted: the program upgrades it when it opens it.
void restoreInto(const db::ConnectParams &params, const QString &backupFile, const db::ServiceLines &lines = {});

// The new file beside `database` that a restore of `backupFile` goes into.
QString restoredPath(const QString &database, const QDateTime &now = QDateTime::currentDateTime());

// Makes `newDatabase` the one the program opens: the old local file is renamed with the date
// (kept), and database.txt in `programDir` names the new one first. Returns the old file's new name.
QString switchDatabase(const QString &programDir, const QString &oldDatabase, const QString &newDatabase,
                       const QDateTime &now = QDateTime::currentDateTime());

} // namespace dorvika

#include <QObject>
#include <QThread>

namespace dorvika {

// The program's own backups of its embedded database: one in the background on the first start
// of each day (never while the till waits for it), verified and followed by the rotation; the
// backups not verified yet are verified meanwhile. What it does and what failed is said through
// `state`, in Turkish. A server's database is the server owner's to back up: nothing is done.
class DailyBackup : public QObject {
    Q_OBJECT
public:
    DailyBackup(const db::ConnectParams &params, const BackupSettings &settings, QObject *parent = nullptr);
    ~DailyBackup() override;  // waits for the work in the background to end

    // Starts the day's work in the background; true when there is any.
    bool start();
    bool isRunning() const;
    void wait();
    // The backup on a clean exit, once the program's work is committed: taken at once (after
    // any background work ends) and left to the next start to verify. Returns the message to
    // log, empty when it went well.
    QString atExit();

signals:
    // `failed`: a backup could not be taken or did not verify; the text says what and that it
    // is tried again at the next start.
    void state(const QString &text, bool failed);

private:
    void work(bool takeToday);

    db::ConnectParams m_params;
    BackupSettings m_settings;
    QString m_folder;
    QThread *m_thread = nullptr;
};

} // namespace dorvika
