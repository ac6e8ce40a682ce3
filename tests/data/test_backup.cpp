// Backups, their verification, rotation and restore, against real embedded databases.

#include "TestDatabase.h"

#include "data/Backup.h"
#include "data/Baglanti.h"
#include "data/Schema.h"
#include "platform/db/DbError.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Opens its own connection with a read-only transaction, so it sees only what is committed in the
// database named by params, and returns the first column of every row as text.
QStringList column(const db::ConnectParams &params, const QString &sql)
{
    db::Connection c;
    c.open(params);
    db::Transaction tr(c, db::Transaction::ReadOnly);
    tr.start();
    db::Query q(tr);
    q.prepare(sql);
    q.open();
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace

TEST(Backup, TakenDuringAnOpenSaleAndDocumentRestoresOnlyWhatWasCommitted)
{
    TestDatabase t;
    t.exec("INSERT INTO T_STOK (FRM_ID, STOK_KODU, STOK_ADI, SATIS_FIYATI) VALUES (1, 'S1', 'ÇAY', 10)");
    const int saved = t.scalar("INSERT INTO T_PERAKENDE_BASLIK (FRM_ID, TURU_ID, FIS_NO) VALUES (1, 5, 'P-1') RETURNING PER_ID").toInt();
    t.exec("INSERT INTO T_STOK_HAREKET (PER_ID, STOK_ID, TURU_ID) VALUES (:P, 1, 5)", {{"P", saved}});
    // commitRetaining saves the first sale but keeps the same transaction open, so the sale and
    // document inserted next stay uncommitted while the backup runs.
    t.transaction().commitRetaining();
    // Still open on the till: a sale and a document, neither saved.
    const int open = t.scalar("INSERT INTO T_PERAKENDE_BASLIK (FRM_ID, TURU_ID, FIS_NO) VALUES (1, 5, 'P-2') RETURNING PER_ID").toInt();
    t.exec("INSERT INTO T_STOK_HAREKET (PER_ID, STOK_ID, TURU_ID) VALUES (:P, 1, 5)", {{"P", open}});
    const int doc = t.scalar("INSERT INTO T_STOK_BASLIK (FRM_ID, FIS_NO, TURU_ID, TURU) VALUES (1, 'A-9', 1, 'Alış') "
                             "RETURNING BASLIK_ID").toInt();
    t.exec("INSERT INTO T_STOK_HAREKET (BASLIK_ID, STOK_ID, TURU_ID, GIREN) VALUES (:B, 1, 1, 50)", {{"B", doc}});

    QTemporaryDir dir;
    // The backup is taken while the till's transaction still holds uncommitted rows; the test
    // expects those rows to be left out.
    const QString file = dorvika::takeBackup(t.params(), dir.filePath("yedekler"));
    // An empty list from verifyBackup means it found no problems; afterwards the listing reports
    // the file as Verified.
    EXPECT_EQ(dorvika::verifyBackup(t.params(), file), QStringList());
    ASSERT_EQ(dorvika::listBackups(dir.filePath("yedekler"), t.params().database).size(), 1);
    EXPECT_EQ(dorvika::listBackups(dir.filePath("yedekler"), t.params().database)[0].state, dorvika::BackupFile::Verified);

    db::ConnectParams restored = t.params();
    restored.database = dir.filePath("geri.fdb");
    dorvika::restoreInto(restored, file);
    EXPECT_EQ(column(restored, "SELECT FIS_NO FROM T_PERAKENDE_BASLIK"), QStringList{"P-1"});
    EXPECT_EQ(column(restored, "SELECT PER_ID FROM T_STOK_HAREKET"), QStringList{QString::number(saved)});
    // The purchase document was never committed, so the restored database holds no document header
    // at all.
    EXPECT_EQ(column(restored, "SELECT COUNT(*) FROM T_STOK_BASLIK"), QStringList{"0"});
    // With only the committed sale restored, the stock balance shows one unit out. Once the
    // document and second sale commit on the live database, it reads 50 - 1 - 1 = 48.
    EXPECT_EQ(column(restored, "SELECT BAKIYE FROM T_STOK"), QStringList{"-1"});
    // The till's work goes on unharmed.
    t.transaction().commitRetaining();
    EXPECT_EQ(t.scalar("SELECT BAKIYE FROM T_STOK").toDouble(), 48.0);
}

TEST(Backup, DamagedOrForeignFileIsRefusedInTurkishAndChangesNothing)
{
    TestDatabase t;
    QTemporaryDir dir;
    const QString file = dorvika::takeBackup(t.params(), dir.path());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // Keeps the genuine first half and replaces the rest with 4096 filler bytes, so the start of
    // the file looks like a backup but the body is broken.
    const QByteArray damaged = bytes.left(bytes.size() / 2) + QByteArray(4096, '\x5a');
    f.resize(0);
    f.write(damaged);
    f.close();
    QFile foreign(dir.filePath("notlar.fbk"));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    // A plain text file given the backup extension, so only its content can reveal that it is not
    // a backup.
    foreign.write("bu bir yedek değil\n");
    foreign.close();

    for (const QString &bad : {file, foreign.fileName()}) {
        db::ConnectParams target = t.params();
        target.database = dir.filePath("geri.fdb");
        try {
            dorvika::restoreInto(target, bad);
            ADD_FAILURE() << "restored " << bad.toStdString();
        } catch (const db::DbError &e) {
            // The refusal must start with the fixed Turkish prefix; the full message is printed if
            // it does not.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Yedek geri yüklenemedi"))) << e.message().toStdString();
        }
        // A refused restore must not leave a partial database behind at the target path.
        EXPECT_FALSE(QFileInfo::exists(target.database));
    }
    EXPECT_FALSE(dorvika::verifyBackup(t.params(), file).isEmpty());
    // value(0) gives a default entry on an empty listing, so a missing backup fails this
    // comparison instead of crashing.
    EXPECT_EQ(dorvika::listBackups(dir.path(), t.params().database).value(0).state, dorvika::BackupFile::Failed);
    QFile again(file);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    // Neither the failed restores nor verification may alter the damaged file.
    EXPECT_EQ(again.readAll(), damaged);
}

TEST(Backup, RestoreRefusesToOverwriteAndSwitchKeepsTheOldFile)
{
    TestDatabase t;
    QTemporaryDir dir;
    const QString file = dorvika::takeBackup(t.params(), dir.path());
    // The target here is the live database itself, which restoreInto must refuse rather than
    // overwrite.
    EXPECT_THROW(dorvika::restoreInto(t.params(), file), db::DbError);

    // A fixed moment makes the generated file names predictable.
    const QDateTime now(QDate(2026, 12, 13), QTime(15, 30, 0));
    db::ConnectParams target = t.params();
    target.database = dorvika::restoredPath(t.params().database, now);
    EXPECT_EQ(QFileInfo(target.database).fileName(), QStringLiteral("test-geri-20261213-153000.fdb"));
    dorvika::restoreInto(target, file);

    QFile txt(dir.filePath("database.txt"));
    ASSERT_TRUE(txt.open(QIODevice::WriteOnly));
    // The first line names the current database and a second line names another entry. After the
    // switch, only the first line is rewritten to the restored path.
    txt.write((t.params().database + "\nsunucu:/veri/DIGER.FDB\n").toUtf8());
    txt.close();
    // The old database is renamed with an "eski" stamp rather than deleted, and its new path is
    // returned.
    const QString kept = dorvika::switchDatabase(dir.path(), t.params().database, target.database, now);
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_EQ(QFileInfo(kept).fileName(), QStringLiteral("test-eski-20261213-153000.fdb"));
    EXPECT_FALSE(QFileInfo::exists(t.params().database));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(txt.readAll()), target.database + "\nsunucu:/veri/DIGER.FDB\n");
}

// Two backups a day (start and exit) over about two and a half months, the rotation run after
// each: what stays is the newest of each of the last `daily` days and of the last `monthly`
// months, whatever came before.
TEST(Backup, RotationKeepsExactlyTheNewestOfTheLastDaysAndMonths)
{
    const struct {
        int daily, monthly;
        QStringList kept;
    } cases[] = {
        {14, 12, [] {
             // With 14 days and 12 months, Dec 6 to 19 cover December. Only October and November
             // remain, each kept through its newest backup, the 18:00 copy on its last day.
             QStringList k{"20261031-180000", "20261130-180000"};
             for (int d = 6; d <= 19; ++d)
                 k << QStringLiteral("202612%1-180000").arg(d, 2, 10, QLatin1Char('0'));
             return k;
         }()},
        {3, 2, {"20261130-180000", "20261217-180000", "20261218-180000", "20261219-180000"}},
        {1, 0, {"20261219-180000"}},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString db = dir.filePath("DORVIKA.FDB");
        // Backups run from Oct 10 to Dec 19, twice a day, and rotation runs after every file. This
        // checks that pruning step by step gives the same result as a single final pass.
        for (QDate day(2026, 10, 10); day <= QDate(2026, 12, 19); day = day.addDays(1)) {
            for (const char *time : {"090000", "180000"}) {
                const QString name = dir.filePath(QStringLiteral("DORVIKA-%1-%2.fbk").arg(day.toString("yyyyMMdd"), time));
                QFile f(name);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                // Each backup gets a verification mark beside it; rotation must delete the marks
                // of the backups it removes.
                QFile mark(name + ".dogrulandi");
                ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
                dorvika::rotateBackups(dir.path(), db, c.daily, c.monthly);
            }
        }
        QStringList kept;
        for (const auto &b : dorvika::listBackups(dir.path(), db))
            kept.prepend(b.taken.toString("yyyyMMdd-HHmmss"));
        EXPECT_EQ(kept, c.kept) << c.daily << "/" << c.monthly;
        // Their marks go with them; nothing else in the folder is touched.
        EXPECT_EQ(QDir(dir.path()).entryList({"*.dogrulandi"}).size(), c.kept.size());
    }
}

// The copy taken before an upgrade is the only one in the database's old shape: backups later
// that day, or on the days after, do not push it out; a newer upgrade's copy takes its place.
TEST(Backup, RotationKeepsTheLastCopyTakenBeforeAnUpgrade)
{
    QTemporaryDir dir;
    const QString db = dir.filePath("DORVIKA.FDB");
    auto backup = [&](const char *stamp, bool beforeUpgrade) {
        const QString name = dir.filePath(QStringLiteral("DORVIKA-%1.fbk").arg(stamp));
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        if (beforeUpgrade)
            dorvika::markTakenBeforeUpgrade(name, 8);
        // Keeps two days and no months, so only the upgrade rule can save older copies.
        dorvika::rotateBackups(dir.path(), db, 2, 0);
    };
    auto kept = [&] {
        QStringList out;
        for (const auto &b : dorvika::listBackups(dir.path(), db))
            out.prepend(b.taken.toString("yyyyMMdd-HHmmss") + (b.beforeUpgrade ? "*" : ""));
        return out;
    };
    backup("20261213-090000", true);
    backup("20261213-180000", false);
    backup("20261214-180000", false);
    backup("20261215-180000", false);
    // The 09:00 pre-upgrade copy of Dec 13 survives although that day's newer 18:00 copy and the
    // whole day fall outside the two kept days.
    EXPECT_EQ(kept(), QStringList({"20261213-090000*", "20261214-180000", "20261215-180000"}));
    backup("20261216-090000", true);
    // The newer pre-upgrade copy replaces the old one. Dec 15 and 16 are the two kept days, and
    // Dec 16's only backup is the new copy.
    EXPECT_EQ(kept(), QStringList({"20261215-180000", "20261216-090000*"}));
    // Only one pre-upgrade marker file remains, so the old copy's marker went with it.
    EXPECT_EQ(QDir(dir.path()).entryList({"*.guncelleme-oncesi"}).size(), 1);
}
