/*
 * Takes, lists, checks, thins out and restores database backups, and moves the program onto a
 * restored database. Backups sit in one folder as <base>-<stamp>.fbk. Each one's state is kept in
 * small marker files beside it: verified, failed (with the reasons) and taken before an upgrade.
 * listBackups() reads those marks, verifyBackup() writes them, and rotateBackups() deletes them
 * along with their backup. DailyBackup runs taking, checking and rotating on a worker thread at
 * start, and a plain backup with rotation in atExit().
 */
#include "data/Backup.h"
#include "data/Baglanti.h"

#include "data/Schema.h"
#include "data/Upgrade.h"
#include "platform/db/DbError.h"

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>

namespace dorvika {

namespace {

// The backups' own log (see platform/ui/LogFile.h for where it goes).
Q_LOGGING_CATEGORY(backupLog, "dorvika.backup")

const QString kVerified = QStringLiteral(".dogrulandi");
const QString kFailed = QStringLiteral(".dogrulanamadi");
const QString kBeforeUpgrade = QStringLiteral(".guncelleme-oncesi");
const QString kStamp = QStringLiteral("yyyyMMdd-HHmmss");

// The file part of a database path, local or "host:/path".
QString databaseFile(const QString &database)
{
    // For "server:/srv/shop.fdb" the text after the first colon, "/srv/shop.fdb", is the file; a
    // local path comes back unchanged.
    return db::isLocalPath(database) ? database : database.mid(database.indexOf(QLatin1Char(':')) + 1);
}

QString baseName(const QString &database)
{
    return QFileInfo(databaseFile(database)).completeBaseName();
}

// The same place as `database` for another file: local, or on the same server.
QString onSameHost(const QString &database, const QString &file)
{
    // Keeps the database's "host:" prefix, so "server:/srv/shop.fdb" with "/srv/x.fdb" gives
    // "server:/srv/x.fdb".
    return db::isLocalPath(database) ? file : database.left(database.indexOf(QLatin1Char(':')) + 1) + file;
}

void writeMark(const QString &backupFile, const QString &suffix, const QString &text)
{
    // Both old marks are removed first, so afterwards a backup carries at most the mark written
    // here, or neither if that file cannot be opened.
    QFile::remove(backupFile + kVerified);
    QFile::remove(backupFile + kFailed);
    QFile f(backupFile + suffix);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(text.toUtf8());
        f.write("\n");
    }
}

} // namespace

void markTakenBeforeUpgrade(const QString &backupFile, int fromVersion)
{
    QFile f(backupFile + kBeforeUpgrade);
    // Throws when the mark cannot be written; listBackups() only checks that the file exists, and
    // the file holds fromVersion.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(QByteArray::number(fromVersion) + '\n') < 0)
        throw db::DbError(QStringLiteral("Yedek işaretlenemedi: %1").arg(f.fileName()));
}

BackupSettings readBackupSettings(const QString &programDir)
{
    BackupSettings s;
    QSettings ini(programDir + QStringLiteral("/baglanti.ini"), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Yedek"));
    s.folder = ini.value(QStringLiteral("Klasor")).toString().trimmed();
    // Clamped: Gunluk=0 reads as 1 and Aylik=-2 reads as 0; a missing key keeps the BackupSettings
    // default.
    s.daily = std::max(1, ini.value(QStringLiteral("Gunluk"), s.daily).toInt());
    s.monthly = std::max(0, ini.value(QStringLiteral("Aylik"), s.monthly).toInt());
    return s;
}

QString backupFolder(const QString &database, const BackupSettings &settings)
{
    if (!settings.folder.isEmpty())
        return settings.folder;
    // A server writes beside its database only into a folder that is there already: its own.
    if (!db::isLocalPath(database))
        return QFileInfo(databaseFile(database)).absolutePath();
    // A local database gets a yedekler folder beside its file, which takeBackup() creates when
    // missing.
    return QFileInfo(databaseFile(database)).absolutePath() + QStringLiteral("/yedekler");
}

QList<BackupFile> listBackups(const QString &folder, const QString &database)
{
    // Only this database's files match: with base name "shop", that is "shop-", eight digits, a
    // dash, six digits and ".fbk". The base name is escaped so that dots in it match literally.
    const QRegularExpression name(QStringLiteral("^%1-(\\d{8}-\\d{6})\\.fbk$")
                                      .arg(QRegularExpression::escape(baseName(database))));
    QList<BackupFile> out;
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.fbk")}, QDir::Files);
    for (const QFileInfo &fi : files) {
        const auto m = name.match(fi.fileName());
        if (!m.hasMatch())
            continue;
        BackupFile b;
        b.path = fi.absoluteFilePath();
        // A stamp made of the right digits that is no real date or time gives an invalid
        // QDateTime, and that file is left out below.
        b.taken = QDateTime::fromString(m.captured(1), kStamp);
        b.size = fi.size();
        // The verified mark is checked first, so a file with both marks counts as verified; the
        // failed mark must open for its text to become the note.
        if (QFileInfo::exists(b.path + kVerified)) {
            b.state = BackupFile::Verified;
        } else if (QFile f(b.path + kFailed); f.open(QIODevice::ReadOnly)) {
            b.state = BackupFile::Failed;
            b.note = QString::fromUtf8(f.readAll()).trimmed();
        }
        b.beforeUpgrade = QFileInfo::exists(b.path + kBeforeUpgrade);
        if (b.taken.isValid())
            out << b;
    }
    std::sort(out.begin(), out.end(), [](const BackupFile &a, const BackupFile &b) { return a.taken > b.taken; });
    return out;
}

QStringList rotateBackups(const QString &folder, const QString &database, int daily, int monthly)
{
    const QList<BackupFile> all = listBackups(folder, database);  // newest first
    QSet<QString> keep;
    QSet<QDate> days;
    QSet<int> months;
    // The last copy of the database as it was before an upgrade stays whatever the days bring:
    // a backup taken later the same day would otherwise push it out.
    const auto lastBeforeUpgrade = std::find_if(all.begin(), all.end(), [](const BackupFile &b) { return b.beforeUpgrade; });
    if (lastBeforeUpgrade != all.end())
        keep.insert(lastBeforeUpgrade->path);
    for (const BackupFile &b : all) {
        const QDate d = b.taken.date();
        // A backup is kept if it is the first seen of a new day while fewer than daily days are
        // kept, or of a new month while fewer than monthly months are. Example with daily 2 and
        // monthly 1, newest first: A1 and A2 on one day, B on an earlier day of that month, C in
        // the month before. A1 is kept for both rules, A2 for neither, B for its day, and C is
        // removed.
        if (!days.contains(d) && days.size() < daily) {
            days.insert(d);
            keep.insert(b.path);
        }
        // year*12+month gives each calendar month its own number, so the same month in different
        // years stays apart.
        const int month = d.year() * 12 + d.month();
        if (!months.contains(month) && months.size() < monthly) {
            months.insert(month);
            keep.insert(b.path);
        }
    }
    QStringList removed;
    for (const BackupFile &b : all) {
        if (keep.contains(b.path))
            continue;
        // Markers go only after their backup was removed, and the returned list names only backups
        // that are gone.
        if (QFile::remove(b.path)) {
            QFile::remove(b.path + kVerified);
            QFile::remove(b.path + kFailed);
            QFile::remove(b.path + kBeforeUpgrade);
            removed << b.path;
        }
    }
    return removed;
}

QString takeBackup(const db::ConnectParams &params, const QString &folder, const db::ServiceLines &lines)
{
    const bool local = db::isLocalPath(params.database);
    if (local && !QDir().mkpath(folder))
        throw db::DbError(QStringLiteral("Yedek klasörü oluşturulamadı: %1").arg(folder));
    // One backup at a time, whichever process starts it.
    QLockFile lock(local ? folder + QStringLiteral("/yedek.kilit") : QDir::temp().filePath(QStringLiteral("dorvika-yedek.kilit")));
    // With stale time 0 the lock is never treated as stale, and tryLock(0) returns at once, so a
    // held lock refuses this backup instead of waiting.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0))
        throw db::DbError(QStringLiteral("Başka bir yedek alınıyor; bu yedek alınmadı. O bitince yeniden deneyin."));
    QDateTime now = QDateTime::currentDateTime();
    QString file;
    // When the stamped name is taken, the stamp moves one second ahead until a name is free; a
    // server folder is not checked, so there the loop runs once.
    do {
        file = QStringLiteral("%1/%2-%3.fbk").arg(folder, baseName(params.database), now.toString(kStamp));
        now = now.addSecs(1);
    } while (local && QFileInfo::exists(file));
    try {
        db::backupDatabase(params, file, lines);
    } catch (const db::DbError &e) {
        if (local)
            QFile::remove(file);
        // Rethrown with the engine's message on one line and its codes kept, which work() uses to
        // choose its report.
        throw db::DbError(QStringLiteral("Yedek alınamadı: %1").arg(e.message().simplified()), e.gdsCodes(), e.sqlCode());
    }
    return file;
}

QStringList verifyBackup(const db::ConnectParams &params, const QString &backupFile)
{
    const bool local = db::isLocalPath(params.database);
    // A local check restores into a temporary folder that is removed when dir goes out of scope;
    // on a server the scratch database sits beside the backup.
    QTemporaryDir dir;
    db::ConnectParams target = params;
    target.database = local ? dir.filePath(QStringLiteral("dogrula.fdb"))
                            : onSameHost(params.database, backupFile + QStringLiteral(".dogrula.fdb"));
    QStringList problems;
    try {
        db::restoreDatabase(target, backupFile);
        db::Connection conn;
        conn.open(target);
        const SchemaState state = inspectSchema(conn);
        // A Current schema must pass checkDatabase(), an Older one is accepted without it, and any
        // other state is a problem by itself.
        if (state.kind == SchemaState::Current)
            problems = checkDatabase(conn);
        else if (state.kind != SchemaState::Older)
            problems << describeSchemaState(state);
        conn.drop();
    } catch (const db::DbError &e) {
        problems << QStringLiteral("Yedek geri yüklenemedi: %1").arg(e.message().simplified());
    }
    // A mark is written only while the backup still exists: the check time when it passed,
    // otherwise the problems, one per line.
    if (QFileInfo::exists(backupFile))
        writeMark(backupFile, problems.isEmpty() ? kVerified : kFailed,
                  problems.isEmpty() ? QDateTime::currentDateTime().toString(Qt::ISODate) : problems.join(QLatin1Char('\n')));
    return problems;
}

void restoreInto(const db::ConnectParams &params, const QString &backupFile, const db::ServiceLines &lines)
{
    // Refuses to overwrite a local file, so the target must be a new name such as restoredPath()
    // gives.
    if (db::isLocalPath(params.database) && QFileInfo::exists(params.database))
        throw db::DbError(QStringLiteral("Dosya zaten var, üzerine yazılmadı: %1").arg(params.database));
    if (db::isLocalPath(params.database) && !QFileInfo::exists(backupFile))
        throw db::DbError(QStringLiteral("Yedek dosyası bulunamadı: %1").arg(backupFile));
    try {
        db::restoreDatabase(params, backupFile, lines);
    } catch (const db::DbError &e) {
        // A restore that failed part-way may have left a file; it is no database to keep.
        try {
            // Dropping through a connection clears whatever the engine made; its own failure is
            // ignored, the local file is removed directly, and the restore error is reported.
            db::Connection conn;
            conn.open(params);
            conn.drop();
        } catch (const db::DbError &) {
        }
        if (db::isLocalPath(params.database))
            QFile::remove(params.database);
        throw db::DbError(QStringLiteral("Yedek geri yüklenemedi; dosya bozuk ya da bir Dorvika yedeği değil. "
                                         "Hiçbir şey değişmedi.\n%1").arg(e.message().simplified()),
                          e.gdsCodes(), e.sqlCode());
    }
    db::Connection conn;
    conn.open(params);
    const SchemaState state = inspectSchema(conn);
    QStringList problems;
    if (state.kind == SchemaState::Current)
        problems = checkDatabase(conn);
    else if (state.kind != SchemaState::Older)
        problems << describeSchemaState(state);
    if (!problems.isEmpty()) {
        // A restored database that fails the check is dropped, so only a checked one is ever left
        // at params.database.
        conn.drop();
        throw db::DbError(QStringLiteral("Yedek geri yüklenemedi: geri yüklenen veritabanı denetimden geçmedi ve kullanılmadı. "
                                         "Hiçbir şey değişmedi.\n%1")
                              .arg(problems.join(QLatin1Char('\n'))));
    }
    // Closed, not dropped: the checked database stays for the caller to switch to or discard.
    conn.close();
}

QString restoredPath(const QString &database, const QDateTime &now)
{
    const QFileInfo fi(databaseFile(database));
    // "/data/shop.fdb" gives "/data/shop-geri-<stamp>.fdb" beside it, with "server:" kept in front
    // for a server database.
    return onSameHost(database, QStringLiteral("%1/%2-geri-%3.%4")
                                    .arg(fi.absolutePath(), fi.completeBaseName(), now.toString(kStamp), fi.suffix()));
}

QString switchDatabase(const QString &programDir, const QString &oldDatabase, const QString &newDatabase, const QDateTime &now)
{
    // database.txt names the new file first; the other lines stay as they were.
    QStringList lines;
    // The old and new names are both removed and the new one is put first, so [old, other] becomes
    // [new, other] with no duplicate.
    for (const QString &l : readDatabaseList(programDir))
        if (l != oldDatabase && l != newDatabase)
            lines << l;
    lines.prepend(newDatabase);
    writeDatabaseList(programDir, lines);
    // Only once database.txt names the new file does the old one get its dated name: a failure
    // in between leaves the program opening the new database all the same.
    QString kept;
    // Only a local file that still exists is renamed, to <base>-eski-<stamp>.<suffix>; otherwise
    // an empty name is returned.
    if (db::isLocalPath(oldDatabase) && QFileInfo::exists(oldDatabase)) {
        const QFileInfo fi(oldDatabase);
        kept = QStringLiteral("%1/%2-eski-%3.%4").arg(fi.absolutePath(), fi.completeBaseName(), now.toString(kStamp), fi.suffix());
        if (!QFile::rename(oldDatabase, kept))
            throw db::DbError(QStringLiteral("Eski veritabanı dosyasının adı değiştirilemedi: %1").arg(oldDatabase));
    }
    return kept;
}

} // namespace dorvika

namespace dorvika {

DailyBackup::DailyBackup(const db::ConnectParams &params, const BackupSettings &settings, QObject *parent)
    : QObject(parent), m_params(params), m_settings(settings), m_folder(backupFolder(params.database, settings))
{
}

DailyBackup::~DailyBackup()
{
    // Waits for a running backup, because the worker lambda uses this object.
    wait();
}

bool DailyBackup::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

void DailyBackup::wait()
{
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
}

bool DailyBackup::start()
{
    if (!db::isLocalPath(m_params.database) || isRunning())
        return false;
    const QList<BackupFile> all = listBackups(m_folder, m_params.database);
    // A new backup is due when none exists or the newest is not from today; the thread also runs
    // when any backup is still unverified, such as the one atExit() took.
    const bool takeToday = all.isEmpty() || all.first().taken.date() != QDate::currentDate();
    const bool unverified = std::any_of(all.begin(), all.end(), [](const BackupFile &b) { return b.state == BackupFile::Unverified; });
    if (!takeToday && !unverified)
        return false;
    wait();
    m_thread = QThread::create([this, takeToday] { work(takeToday); });
    m_thread->start(QThread::LowPriority);
    return true;
}

void DailyBackup::work(bool takeToday)
{
    try {
        if (takeToday) {
            emit state(QStringLiteral("Günün yedeği alınıyor…"), false);
            takeBackup(m_params, m_folder);
        }
        // The list is read afresh, so a backup just taken is checked in the same run.
        for (const BackupFile &b : listBackups(m_folder, m_params.database)) {
            if (b.state != BackupFile::Unverified)
                continue;
            emit state(QStringLiteral("Yedek doğrulanıyor: %1").arg(QFileInfo(b.path).fileName()), false);
            const QStringList problems = verifyBackup(m_params, b.path);
            if (!problems.isEmpty()) {
                emit state(QStringLiteral("Yedek doğrulanamadı: %1. Bu yedeğe güvenmeyin; bir sonraki açılışta yeni "
                                          "yedek alınır. %2")
                               .arg(QFileInfo(b.path).fileName(), problems.first()),
                           true);
                // Stops at the first failed check, which also skips rotation, so nothing older is
                // deleted while a newer backup is in doubt.
                return;
            }
        }
        rotateBackups(m_folder, m_params.database, m_settings.daily, m_settings.monthly);
        const QList<BackupFile> all = listBackups(m_folder, m_params.database);
        // Reached only when every backup passed its check; an empty list sends an empty text.
        emit state(all.isEmpty() ? QString()
                                 : QStringLiteral("Son yedek: %1 (doğrulandı)").arg(all.first().taken.toString(QStringLiteral("dd.MM.yyyy HH:mm"))),
                   false);
    } catch (const db::DbError &e) {
        // The engine's words go to the log; the line says what happened and what comes next.
        qCWarning(backupLog, "%s", qPrintable(e.message().simplified()));
        // An error carrying engine codes gets a short line pointing to the log, where the full
        // message went; an error without codes is shown as it is.
        emit state(e.gdsCodes().empty()
                       ? e.message().simplified() + QStringLiteral(" Bir sonraki açılışta yeniden denenecek.")
                       : QStringLiteral("Yedek alınamadı; bir sonraki açılışta yeniden denenecek (ayrıntı: log/dorvika.log)."),
                   true);
    }
}

QString DailyBackup::atExit()
{
    if (!db::isLocalPath(m_params.database))
        return {};
    wait();
    try {
        // The exit backup is not checked here; the next start() finds it unverified and checks it.
        takeBackup(m_params, m_folder);
        rotateBackups(m_folder, m_params.database, m_settings.daily, m_settings.monthly);
        return {};
    } catch (const db::DbError &e) {
        // Failure comes back as text rather than an exception; an empty text means success, or a
        // server database.
        return e.message();
    }
}

} // namespace dorvika
