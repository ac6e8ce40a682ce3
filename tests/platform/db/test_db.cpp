// The Firebird layer against a real embedded database.

#include "TestDatabase.h"

#include "data/Baglanti.h"
#include "data/Schema.h"
#include "platform/db/BackgroundQuery.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Savepoint.h"
#include "platform/db/Script.h"

#include <gtest/gtest.h>
#include <ibase.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTime>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

using db::Query;

// Each ":name" outside a quoted literal, a double-quoted name or a comment becomes "?". Its name
// is listed upper-cased, once per use, so ":D_TARIH1 or :d_tarih1" lists D_TARIH1 twice. A doubled
// quote does not end a literal, so "it''s :NOT" is left alone.
TEST(NamedSql, ReplacesNamesOutsideLiteralsAndComments)
{
    struct Case {
        const char *sql;
        const char *text;
        QStringList params;
    } cases[] = {
        {"select * from T where A = :A and B = :b", "select * from T where A = ? and B = ?", {"A", "B"}},
        {"where X = :D_TARIH1 or Y = :d_tarih1", "where X = ? or Y = ?", {"D_TARIH1", "D_TARIH1"}},
        {"select ':NOT', 'it''s :NOT' from T where A = :A", "select ':NOT', 'it''s :NOT' from T where A = ?", {"A"}},
        {"select \"A:B\" from T -- :C\nwhere /* :D */ E = :E", "select \"A:B\" from T -- :C\nwhere /* :D */ E = ?", {"E"}},
        {"select 1 from T", "select 1 from T", {}},
    };
    for (const auto &c : cases) {
        const db::NamedSql n = db::parseNamedSql(QString::fromUtf8(c.sql));
        EXPECT_EQ(n.text, QString::fromUtf8(c.text)) << c.sql;
        EXPECT_EQ(n.params, c.params) << c.sql;
    }
}

// Each column type goes in through a named parameter and comes back equal, including milliseconds
// in TIME and a leap-day timestamp. NUMERIC(15,2) is read back as a double and INTEGER as an int.
TEST(Query, ValuesOfEveryTypeRoundTripWithNull)
{
    TestDatabase t;
    t.exec("CREATE TABLE X (I INTEGER, B BIGINT, D DOUBLE PRECISION, N NUMERIC(15,2), S VARCHAR(10), "
           "DT DATE, TM TIME, TS TIMESTAMP)");
    // Firebird needs the new table committed before rows go into it. The retaining commit keeps
    // the same transaction open for the rest of the test.
    t.transaction().commitRetaining();
    const QVariantMap values{
        {"I", 42}, {"B", qlonglong(1) << 40}, {"D", 0.1}, {"N", 12.34}, {"S", QStringLiteral("Ağaç")},
        {"DT", QDate(2026, 12, 13)}, {"TM", QTime(14, 5, 6, 700)}, {"TS", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 1))}};
    t.exec("INSERT INTO X VALUES (:I, :B, :D, :N, :S, :DT, :TM, :TS)", values);
    // A null QVariant binds as SQL NULL. The row of nulls still returns all eight columns, each
    // one null.
    t.exec("INSERT INTO X VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, :DT)", {{"DT", QVariant()}});

    const QVariantMap r = t.row("SELECT * FROM X WHERE I IS NOT NULL");
    for (auto it = values.begin(); it != values.end(); ++it)
        EXPECT_EQ(r.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(r.value("I").typeId(), QMetaType::Int);
    EXPECT_EQ(r.value("N").typeId(), QMetaType::Double);

    const QVariantMap n = t.row("SELECT * FROM X WHERE I IS NULL");
    ASSERT_EQ(n.size(), 8);
    for (const QVariant &v : n)
        EXPECT_TRUE(v.isNull());
}

TEST(Query, TurkishTextRoundTripsAndUppercasesByTurkishRules)
{
    TestDatabase t;
    // The database upper-cases by Turkish rules: dotless "ı" becomes "I", and "İ" stays as it is.
    const QString name = QStringLiteral("çay ığdır şeker öğün İSTANBUL");
    t.exec("INSERT INTO T_STOK (FRM_ID, STOK_ADI) VALUES (1, :A)", {{"A", name}});
    EXPECT_EQ(t.scalar("SELECT STOK_ADI FROM T_STOK").toString(), name);
    EXPECT_EQ(t.scalar("SELECT UPPER(STOK_ADI) FROM T_STOK").toString(),
              QStringLiteral("ÇAY IĞDIR ŞEKER ÖĞÜN İSTANBUL"));
    // Turkish letters in the statement text itself, and in a pattern parameter.
    EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM T_STOK WHERE STOK_ADI STARTING WITH 'çay ığ'").toInt(), 1);
    EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM T_STOK WHERE UPPER(STOK_ADI) LIKE :P",
                       {{"P", QStringLiteral("%IĞDIR%")}}).toInt(), 1);
    // Seed rows written by the schema script keep their letters too.
    EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM P_STOK_BIRIM WHERE BIRIM = :B", {{"B", QStringLiteral("KOLİ")}}).toInt(), 1);
}

// A column description gives the source table, the text width in characters, the alias as name
// with the table field beside it, and whether nulls are allowed. columnIndex finds "key_" for
// KEY_, so the lookup ignores case.
TEST(Query, ColumnsDescribeNamesTablesAndTextWidths)
{
    TestDatabase t;
    Query q(t.transaction());
    q.prepare("SELECT STOK_ADI, STOK_ID AS KEY_, KDV FROM X_STOK_KART");
    ASSERT_EQ(q.columns().size(), 3u);
    EXPECT_EQ(q.columns()[0].relation, "X_STOK_KART");
    EXPECT_EQ(q.columns()[0].type, db::ColumnType::Text);
    EXPECT_EQ(q.columns()[0].size, 75);
    EXPECT_EQ(q.columns()[1].name, "KEY_");
    EXPECT_EQ(q.columns()[1].field, "STOK_ID");
    EXPECT_FALSE(q.columns()[1].nullable);
    EXPECT_EQ(q.columns()[2].type, db::ColumnType::Double);
    EXPECT_EQ(q.columnIndex("key_"), 1);
}

// Errors arrive as DbError with the server's own message, at prepare as well as at execute. A
// unique-key failure keeps its status code and names the duplicate value.
TEST(Query, ErrorsCarryFirebirdsOwnText)
{
    TestDatabase t;
    try {
        Query q(t.transaction());
        q.prepare("SELECT * FROM NO_SUCH_TABLE");
        FAIL() << "prepared a statement on a missing table";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(e.message().contains("Table unknown")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("NO_SUCH_TABLE"));
    }
    try {
        t.exec("INSERT INTO P_STOK_BIRIM (BIRIM) VALUES (:B)", {{"B", QStringLiteral("KOLİ")}});
        FAIL() << "duplicate unit accepted";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(e.hasCode(isc_unique_key_violation)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("KOLİ"))) << e.message().toStdString();
    }
    Query q(t.transaction());
    q.prepare("SELECT 1 FROM RDB$DATABASE WHERE 1 = :A");
    // Setting a parameter the statement does not have throws rather than being ignored.
    EXPECT_THROW(q.setParam("B", 1), db::DbError);
}

// A value up to 32765 bytes reaches the server whole, as text or as bytes.
TEST(Query, TextTooLongForOneValueIsRefusedNotCut)
{
    TestDatabase t;
    const QString sql = QStringLiteral("SELECT CHAR_LENGTH(CAST(:T AS BLOB SUB_TYPE TEXT)) FROM RDB$DATABASE");
    // Lengths around the VARCHAR limit and around the 16-bit wrap (65,536 once stored as 0).
    for (const int length : {1, 32765}) {
        EXPECT_EQ(t.scalar(sql, {{"T", QString(length, QLatin1Char('x'))}}).toInt(), length) << length;
        EXPECT_EQ(t.scalar(sql, {{"T", QByteArray(length, 'x')}}).toInt(), length) << length;
    }
    // Longer values throw a Turkish refusal instead of being cut. The lengths include 65536 and
    // 65540, which a 16-bit length would store as 0 and 4. Lengths count bytes, so 16383 two-byte
    // letters make 32766 bytes and are refused as well.
    for (const int length : {32766, 65536, 65540}) {
        for (const QVariant &value : {QVariant(QString(length, QLatin1Char('x'))), QVariant(QByteArray(length, 'x'))}) {
            try {
                t.scalar(sql, {{"T", value}});
                ADD_FAILURE() << length << " bytes passed";
            } catch (const db::DbError &e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("çok uzun"))) << e.message().toStdString();
            }
        }
    }
    // Two-byte letters count by their bytes.
    EXPECT_THROW(t.scalar(sql, {{"T", QString(16383, QChar(0x011F))}}), db::DbError);
}

// The retaining commit keeps KALIR, the retaining rollback drops GIDER, and the transaction stays
// active through both.
TEST(Transaction, RetainingCommitAndRollbackKeepItOpen)
{
    TestDatabase t;
    auto &tr = t.transaction();
    t.exec("INSERT INTO P_STOK_GRUBU (GRUBU) VALUES ('KALIR')");
    tr.commitRetaining();
    t.exec("INSERT INTO P_STOK_GRUBU (GRUBU) VALUES ('GIDER')");
    tr.rollbackRetaining();
    EXPECT_TRUE(tr.isActive());
    EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM P_STOK_GRUBU WHERE GRUBU IN ('KALIR', 'GIDER')").toInt(), 1);

    // What was committed is seen by another connection.
    db::Connection other;
    // A second connection with its own transaction counts KALIR once, so the retaining commit
    // reached the database.
    other.open(t.params());
    db::Transaction otr(other);
    otr.start();
    Query q(otr);
    q.prepare("SELECT COUNT(*) FROM P_STOK_GRUBU WHERE GRUBU = 'KALIR'");
    q.open();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
}

TEST(Transaction, SavepointUndoesOnlyWhatCameAfterIt)
{
    TestDatabase t;
    auto &tr = t.transaction();
    t.exec("INSERT INTO P_STOK_GRUBU (GRUBU) VALUES ('ONCE')");
    // Rolling back to the savepoint undoes the insert and the update made after it, and keeps the
    // insert made before it.
    tr.savepoint("KART");
    t.exec("INSERT INTO P_STOK_GRUBU (GRUBU) VALUES ('SONRA')");
    t.exec("UPDATE T_AYAR SET N_STOK_KODU = 5");
    tr.rollbackToSavepoint("KART");
    tr.releaseSavepoint("KART");
    EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM P_STOK_GRUBU WHERE GRUBU = 'ONCE'").toInt(), 1);
    EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM P_STOK_GRUBU WHERE GRUBU = 'SONRA'").toInt(), 0);
    EXPECT_EQ(t.scalar("SELECT N_STOK_KODU FROM T_AYAR").toInt(), 0);
    // A savepoint name that is not a plain identifier is refused with a DbError.
    EXPECT_THROW(tr.savepoint("X; DROP TABLE T_STOK"), db::DbError);
}

TEST(Savepoint, ScopeUndoesUnlessKeptAndRearmsAfterACommit)
{
    TestDatabase t;
    auto &tr = t.transaction();
    const auto groups = [&](const char *g) {
        return t.scalar("SELECT COUNT(*) FROM P_STOK_GRUBU WHERE GRUBU = :G", {{"G", g}}).toInt();
    };
    {
        // Leaving the scope without keep() rolls back to the savepoint, so GERI is gone, while
        // keep() lets KALIR stay.
        db::Savepoint sp(tr, "KART");
        t.exec("INSERT INTO P_STOK_GRUBU (GRUBU) VALUES ('GERI')");
    }
    {
        db::Savepoint sp(tr, "KART");
        t.exec("INSERT INTO P_STOK_GRUBU (GRUBU) VALUES ('KALIR')");
        sp.keep();
    }
    EXPECT_EQ(groups("GERI"), 0);
    EXPECT_EQ(groups("KALIR"), 1);

    {
        db::Savepoint sp(tr, "KART");
        t.exec("INSERT INTO P_STOK_GRUBU (GRUBU) VALUES ('SAKLI')");
        tr.commitRetaining();  // ends every savepoint
        // The retaining commit ended the savepoint, and rearm sets it again. The later rollback
        // therefore undoes only SONRA, while the committed SAKLI stays. After the rollback the
        // savepoint is still armed.
        sp.rearm();
        t.exec("INSERT INTO P_STOK_GRUBU (GRUBU) VALUES ('SONRA')");
        sp.rollback();
        EXPECT_TRUE(sp.isArmed());
    }
    EXPECT_EQ(groups("SAKLI"), 1);
    EXPECT_EQ(groups("SONRA"), 0);
    // The constructor refuses a bad name just as savepoint() does.
    EXPECT_THROW(db::Savepoint(tr, "X; DROP TABLE T_STOK"), db::DbError);
}

// Ending for good and starting again: the work is kept (or dropped), the transaction is a new
// one, prepared statements go on working in it, and whatever follows the transaction hears before
// it ends. An armed savepoint is unfinished work; a kept one is not.
TEST(Transaction, RestartEndsForGoodAndTellsFollowersFirst)
{
    // Follower stands in for an object built on the transaction. busy is what it reports as
    // unfinished work, and endings counts the notices that the transaction is ending.
    struct Follower : db::TransactionFollower {
        using TransactionFollower::TransactionFollower;
        bool busy = false;
        int endings = 0;
        bool holdsUnfinishedWork() const override { return busy; }
        void transactionEnding() override { ++endings; }
    };
    TestDatabase t;
    auto &tr = t.transaction();
    Follower follower(tr);
    Query insert(tr);
    insert.prepare("INSERT INTO P_STOK_GRUBU (GRUBU) VALUES (:G)");
    // CURRENT_TRANSACTION is the server's id for the running transaction, so a changed id shows
    // that a new transaction began.
    const auto now = [&] { return t.scalar("SELECT CURRENT_TRANSACTION FROM RDB$DATABASE").toLongLong(); };
    const auto groups = [&](const char *g) {
        return runElsewhere(t.params(), "SELECT COUNT(*) FROM P_STOK_GRUBU WHERE GRUBU = :G", {{"G", g}}).toInt();
    };

    insert.setParam("G", "KALIR");
    insert.execute();
    qint64 before = now();
    // After this, KALIR is seen by the outside count and the id has changed. The follower has been
    // told exactly once, and the prepared insert keeps working below.
    tr.commitAndRestart();
    EXPECT_TRUE(tr.isActive());
    EXPECT_NE(now(), before);
    EXPECT_EQ(groups("KALIR"), 1);
    EXPECT_EQ(follower.endings, 1);

    insert.setParam("G", "GIDER");
    insert.execute();
    before = now();
    // Rolling back and restarting drops GIDER, which came through the same prepared statement, and
    // tells the follower a second time.
    tr.rollbackAndRestart();
    EXPECT_NE(now(), before);
    EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM P_STOK_GRUBU WHERE GRUBU = 'GIDER'").toInt(), 0);
    EXPECT_EQ(follower.endings, 2);

    // Unfinished work is reported while a follower is busy or a savepoint is armed; keep() disarms
    // the savepoint.
    EXPECT_FALSE(tr.holdsUnfinishedWork());
    follower.busy = true;
    EXPECT_TRUE(tr.holdsUnfinishedWork());
    follower.busy = false;
    {
        db::Savepoint sp(tr, "KART");
        EXPECT_TRUE(tr.holdsUnfinishedWork());
        sp.keep();
        EXPECT_FALSE(tr.holdsUnfinishedWork());
    }
    // A follower may outlive its transaction.
    auto gone = std::make_unique<db::Transaction>(t.connection());
    auto late = std::make_unique<Follower>(*gone);
    gone.reset();
    late.reset();
}

// The other connection holds an uncommitted update on company 1. This connection's update then
// meets a conflict and gets its error straight away.
TEST(Transaction, ConflictWithAnotherConnectionFailsAtOnce)
{
    TestDatabase t;
    db::Connection other;
    other.open(t.params());
    db::Transaction otr(other);
    otr.start();
    Query hold(otr);
    hold.prepare("UPDATE T_FIRMA SET FIRMA_ADI = 'BAŞKA KASA' WHERE FRM_ID = 1");
    hold.execute();

    try {
        t.exec("UPDATE T_FIRMA SET FIRMA_ADI = 'BU KASA' WHERE FRM_ID = 1");
        FAIL() << "a locked row was updated";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(e.hasCode(isc_lock_conflict) || e.hasCode(isc_update_conflict)) << e.message().toStdString();
        // The error is classed as Locked for either conflict code. The old company name is still
        // read afterwards, because the other update was never committed.
        EXPECT_EQ(e.kind(), db::DbError::Kind::Locked);
        EXPECT_TRUE(e.message().contains("conflict")) << e.message().toStdString();
    }
    // The failed statement left our transaction usable.
    EXPECT_EQ(t.scalar("SELECT FIRMA_ADI FROM T_FIRMA").toString(), QStringLiteral("FİRMAM"));
}

TEST(DbError, TellsTheCommonRefusalsApart)
{
    // A row locked by another connection is told in Transaction.ConflictWithAnotherConnectionFailsAtOnce.
    TestDatabase t;
    // This customer row refers to company 1, which is why deleting the company below is refused as
    // InUse.
    t.exec("INSERT INTO T_CARI (CARI_ID, CARI_KODU, FRM_ID) VALUES (1, 'C1', 1)");
    using Kind = db::DbError::Kind;
    const struct {
        const char *statement;
        Kind kind;
    } cases[] = {
        {"INSERT INTO P_STOK_BIRIM (BIRIM) VALUES ('KOLİ')", Kind::Duplicate},
        {"DELETE FROM T_FIRMA WHERE FRM_ID = 1", Kind::InUse},
        {"INSERT INTO T_CARI (CARI_ID, FRM_ID) VALUES (2, 99)", Kind::Other},  // no such company
        {"SELECT * FROM NO_SUCH_TABLE", Kind::Other},
    };
    for (const auto &c : cases) {
        try {
            t.exec(QString::fromUtf8(c.statement));
            ADD_FAILURE() << c.statement << " passed";
        } catch (const db::DbError &e) {
            EXPECT_EQ(e.kind(), c.kind) << c.statement << ": " << e.message().toStdString();
        }
    }
}

// decodeMessage reads a file name in a message as UTF-8, and other bytes, such as a row value, in
// the given character set. So a lone WIN1254 byte comes out as the letter of that set.
TEST(DbError, MessagesReadFileNamesAsUtf8AndRowValuesInTheConnectionsSet)
{
    // A real message naming a Turkish path is checked through dorvika-db in DorvikaDbTool.
    const struct {
        QByteArray bytes;
        const char *charset;
        QString text;
    } cases[] = {
        {QStringLiteral("for file \"/veri/ğüşİ.fdb\"").toUtf8(), "WIN1254", QStringLiteral("for file \"/veri/ğüşİ.fdb\"")},
        {QByteArray("KOL\xDD"), "WIN1254", QStringLiteral("KOLİ")},
        {QByteArray("plain"), "UTF8", QStringLiteral("plain")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(db::DbError::decodeMessage(c.bytes, QString::fromLatin1(c.charset)), c.text) << c.charset;
}

// A database held open by another process makes open fail with isFileInUse set, while a missing
// file fails without it. Either way the connection stays closed. Once the holder is gone, the same
// file opens.
TEST(Connection, TellsAFileHeldByAnotherProgramFromOtherFailures)
{
    QTemporaryDir dir;
    const db::ConnectParams params = defaultConnectParams(dir.filePath(QStringLiteral("held.fdb")));
    dorvika::createDatabase(params);
    auto holder = std::make_unique<HeldElsewhere>(params);
    ASSERT_TRUE(holder->ready());

    const struct {
        const char *what;
        QString database;
        bool inUse;
    } cases[] = {
        {"held", params.database, true},
        {"missing", dir.filePath(QStringLiteral("yok.fdb")), false},
    };
    for (const auto &c : cases) {
        db::Connection conn;
        try {
            conn.open(defaultConnectParams(c.database));
            ADD_FAILURE() << c.what << " opened";
        } catch (const db::DbError &e) {
            EXPECT_EQ(e.isFileInUse(), c.inUse) << c.what << ": " << e.message().toStdString();
        }
        EXPECT_FALSE(conn.isOpen()) << c.what;
    }
    holder.reset();

    // Once the other program lets go, the file opens.
    db::Connection conn;
    conn.open(params);
    EXPECT_TRUE(conn.isOpen());
}

// privateLockDir creates a missing folder with mode 0700 and takes an existing own folder with
// mode 0700. It refuses a folder open to the group or to others, a symbolic link, and a folder
// owned by another user. Every refusal names the path.
TEST(Connection, LockFolderIsTakenOnlyWhenPrivateAndOwn)
{
    QTemporaryDir dir;
    const auto made = [&](const char *name, mode_t mode) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_EQ(::mkdir(QFile::encodeName(path).constData(), mode), 0) << name;
        ::chmod(QFile::encodeName(path).constData(), mode);  // past the umask
        return path;
    };
    const QString own = made("own", 0700);
    const QString link = dir.filePath("link");
    ASSERT_EQ(::symlink(QFile::encodeName(own).constData(), QFile::encodeName(link).constData()), 0);
    const QString foreign = made("foreign", 0700);
    // Only root can give the folder away; otherwise it stays the test user's own and is expected
    // to be taken.
    const bool canGiveAway = ::getuid() == 0 && ::chown(QFile::encodeName(foreign).constData(), 65534, 65534) == 0;

    const struct {
        const char *what;
        QString path;
        bool taken;
    } cases[] = {
        {"new", dir.filePath("new"), true},
        {"own and private", own, true},
        {"open to all", made("open", 0777), false},
        {"open to the group", made("group", 0750), false},
        {"a link to an own folder", link, false},
        {"someone else's", foreign, !canGiveAway},
    };
    for (const auto &c : cases) {
        bool taken = true;
        try {
            db::privateLockDir(c.path);
        } catch (const db::DbError &e) {
            taken = false;
            EXPECT_TRUE(e.message().contains(c.path)) << e.message().toStdString();
        }
        EXPECT_EQ(taken, c.taken) << c.what;
    }
    struct stat st;
    // The folder made for the "new" case has exactly owner read, write and search rights.
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath("new")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST(Connection, CreatesOwnerOnlyFilesAndNeverThroughALink)
{
    QTemporaryDir dir;
    const mode_t oldMask = ::umask(0);  // the mode must not depend on the umask
    const QString path = dir.filePath("yeni.fdb");
    dorvika::createDatabase(defaultConnectParams(path));
    ::umask(oldMask);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A dangling link, and one to a file that exists: neither is followed.
    const struct {
        const char *what;
        QString target;
    } links[] = {{"dangling", dir.filePath("hedef.fdb")}, {"to a database", path}};
    // A path that is a symbolic link is refused, whether the link dangles or points at the
    // database made above. The dangling link's target is never created.
    for (const auto &l : links) {
        const QString link = dir.filePath(QStringLiteral("link-%1.fdb").arg(QString::fromLatin1(l.what)));
        ASSERT_EQ(::symlink(QFile::encodeName(l.target).constData(), QFile::encodeName(link).constData()), 0);
        EXPECT_THROW(dorvika::createDatabase(defaultConnectParams(link)), db::DbError) << l.what;
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("hedef.fdb")));
}

// A colon counts as a server separator only before the first slash, so "/veri/a:b.fdb" stays local
// while "sunucu:" and "sunucu/3051:" are server forms. The public password is reported only for
// server paths that still carry it.
TEST(Connection, TellsLocalFilesFromServersAndOpenFolders)
{
    const struct {
        const char *database;
        bool local;
    } paths[] = {
        {"/veri/dukkan.fdb", true},       {"veri/dukkan.fdb", true},         {"/veri/a:b.fdb", true},
        {"sunucu:/veri/dukkan.fdb", false}, {"sunucu/3051:/veri/dukkan.fdb", false}, {"10.0.0.5:dukkan", false},
    };
    for (const auto &p : paths) {
        EXPECT_EQ(db::isLocalPath(QString::fromLatin1(p.database)), p.local) << p.database;
        // The public password matters only where a server checks it.
        EXPECT_EQ(usesPublicDefaultPassword(defaultConnectParams(QString::fromLatin1(p.database))), !p.local)
            << p.database;
    }
    db::ConnectParams own = defaultConnectParams(QStringLiteral("sunucu:/veri/dukkan.fdb"));
    own.password = QStringLiteral("kendi-sifrem");
    EXPECT_FALSE(usesPublicDefaultPassword(own));

    QTemporaryDir dir;
    // Only the group and other write bits decide. 0750 and 0755 are not writable by others; 0770,
    // 0757 and 01777 are. A server path is never reported.
    for (const mode_t mode : {0700, 0750, 0770, 0755, 0757, 01777}) {
        ::chmod(QFile::encodeName(dir.path()).constData(), mode);
        EXPECT_EQ(db::folderWritableByOthers(dir.filePath("a.fdb")), (mode & 022) != 0) << std::oct << mode;
    }
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    EXPECT_FALSE(db::folderWritableByOthers(QStringLiteral("sunucu:/tmp/a.fdb")));
}

// Each refusal of the separate tool process is checked by exit code and by Turkish text on
// standard error: 1 for a refused request and 3 for a file held elsewhere. A Turkish path must
// come back unchanged in the message.
TEST(DorvikaDbTool, RefusesUnsafeCreationsAndLetsAHeldFileBe)
{
    QTemporaryDir dir;
    const QString held = dir.filePath("held.fdb");
    dorvika::createDatabase(defaultConnectParams(held));
    auto holder = std::make_unique<HeldElsewhere>(defaultConnectParams(held));
    ASSERT_TRUE(holder->ready());
    const QString link = dir.filePath("link.fdb");
    ASSERT_EQ(::symlink(QFile::encodeName(dir.filePath("hedef.fdb")).constData(), QFile::encodeName(link).constData()), 0);

    const struct {
        const char *what;
        QStringList args;
        int exitCode;
        QString said;  // on standard error
    } cases[] = {
        {"server on the public password", {"create", "localhost:" + dir.filePath("yeni.fdb")}, 1, "varsayılan şifre"},
        {"server user on the public password", {"user", dir.filePath("security3.fdb")}, 1, "varsayılan şifre"},
        {"through a link", {"create", link}, 1, "bağlantı"},
        {"held by another program", {"check", held}, 3, "başka bir programda açık"},
        {"a Turkish path", {"check", dir.filePath("ğüşİ/yok.fdb")}, 1, dir.filePath("ğüşİ/yok.fdb")},
    };
    for (const auto &c : cases) {
        QProcess tool;
        // A shop's system runs under a UTF-8 locale; file names are read in it.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(DORVIKA_DB_TOOL), c.args);
        ASSERT_TRUE(tool.waitForFinished(60000)) << c.what;
        EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit) << c.what;
        EXPECT_EQ(tool.exitCode(), c.exitCode) << c.what;
        const QString err = QString::fromUtf8(tool.readAllStandardError());
        EXPECT_TRUE(err.contains(c.said)) << c.what << ": " << err.toStdString();
    }
    // The refused create through the link left its target uncreated.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("hedef.fdb")));
    holder.reset();

    // A complete database in a folder others may write in: complete, with a warning.
    ::chmod(QFile::encodeName(dir.path()).constData(), 0777);
    QProcess tool;
    tool.start(QStringLiteral(DORVIKA_DB_TOOL), {QStringLiteral("check"), held});
    ASSERT_TRUE(tool.waitForFinished(60000));
    // With its folder open to everyone, the complete database still passes check, with only a
    // warning about other users.
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    EXPECT_TRUE(QString::fromUtf8(tool.readAllStandardError()).contains(QStringLiteral("başka kullanıcılar")));
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
}

// Two calls in a row give consecutive values, and a generator name carrying extra SQL is refused.
TEST(Generator, HandsOutIncreasingValues)
{
    TestDatabase t;
    const qint64 a = db::generatorValue(t.transaction(), "T_STOK_STOK_ID_GEN");
    const qint64 b = db::generatorValue(t.transaction(), "T_STOK_STOK_ID_GEN");
    EXPECT_EQ(b, a + 1);
    EXPECT_THROW(db::generatorValue(t.transaction(), "T_STOK_STOK_ID_GEN, 0) FROM T_STOK --"), db::DbError);
}

TEST(Script, SplitsOnTerminatorsKeepingPsqlBodiesWhole)
{
    // SET statements are consumed, not returned, so the seven lines give four statements: the
    // table, the insert, the trigger and the commit. A ";" inside a literal, a comment or the
    // trigger body between the SET TERM lines does not split.
    const QStringList s = db::splitScript(
        "SET SQL DIALECT 3;\n"
        "CREATE TABLE A (X VARCHAR(5)); -- a ; in a comment\n"
        "INSERT INTO A VALUES ('a;b');\n"
        "SET TERM ^ ;\n"
        "CREATE TRIGGER T FOR A BEFORE INSERT AS BEGIN NEW.X = 'q'; END^\n"
        "SET TERM ; ^\n"
        "/* ; */ COMMIT;");
    ASSERT_EQ(s.size(), 4);
    EXPECT_EQ(s[1], "INSERT INTO A VALUES ('a;b')");
    EXPECT_EQ(s[2], "CREATE TRIGGER T FOR A BEFORE INSERT AS BEGIN NEW.X = 'q'; END");
}

// ---------------------------------------------------------------- background statements

namespace {

// Long enough to be still running whenever the owner gets to its next statement.
const QString kLongCount = QStringLiteral(
    "SELECT COUNT(*) FROM RDB$FIELDS A CROSS JOIN RDB$FIELDS B CROSS JOIN RDB$FIELDS C");

// Carries a background result across threads through a promise.
struct Outcome {
    std::vector<QVariant> row;
    QString error;
};

} // namespace

TEST(BackgroundQuery, ReadsTheFirstRowSeeingTheOwnersPendingWork)
{
    TestDatabase t;
    t.exec("INSERT INTO T_STOK (STOK_ID, FRM_ID, STOK_ADI, SATIS_FIYATI) VALUES (1, 1, 'A', 2.5)");
    t.exec("INSERT INTO T_STOK (STOK_ID, FRM_ID, STOK_ADI, SATIS_FIYATI) VALUES (2, 1, 'B', 4)");
    // The background statement sees its owner's uncommitted rows: 2 rows, and 2.5 + 4 = 6.5.
    db::BackgroundQuery bq(t.transaction());
    std::promise<Outcome> got;
    bq.start("SELECT COUNT(*), SUM(SATIS_FIYATI) FROM T_STOK WHERE FRM_ID = :F", {{"F", 1}},
             [&](const std::vector<QVariant> &row, const QString &error) { got.set_value({row, error}); });
    const Outcome o = got.get_future().get();
    EXPECT_EQ(o.error, QString());
    ASSERT_EQ(o.row.size(), 2u);
    EXPECT_EQ(o.row[0].toInt(), 2) << "uncommitted rows of the same transaction count";
    EXPECT_DOUBLE_EQ(o.row[1].toDouble(), 6.5);
}

TEST(BackgroundQuery, OwnersNextStatementCancelsItAndRunsUnharmed)
{
    TestDatabase t;
    db::BackgroundQuery bq(t.transaction());
    std::atomic<int> done{0};
    int interrupted = 0;
    // interrupted is called when the owner's own statement cuts the background run short, and the
    // result callback then never runs.
    bq.interrupted = [&] { ++interrupted; };
    bq.start(kLongCount, {}, [&](const std::vector<QVariant> &, const QString &) { ++done; });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // well inside the statement
    ASSERT_TRUE(bq.isBusy());

    // Without the cancel this would wait for the whole cross join.
    EXPECT_EQ(t.scalar("SELECT 7 FROM RDB$DATABASE").toInt(), 7);
    EXPECT_FALSE(bq.isBusy());
    EXPECT_EQ(interrupted, 1);
    EXPECT_EQ(done.load(), 0) << "a run cut short delivers nothing";
    EXPECT_EQ(t.scalar("SELECT 8 FROM RDB$DATABASE").toInt(), 8);

    // Withdrawn by its owner: no word of it afterwards.
    bq.start(kLongCount, {}, [&](const std::vector<QVariant> &, const QString &) { ++done; });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // cancel() by the owner stops the run with neither callback called.
    bq.cancel();
    EXPECT_EQ(t.scalar("SELECT 9 FROM RDB$DATABASE").toInt(), 9);
    EXPECT_EQ(interrupted, 1);
    EXPECT_EQ(done.load(), 0);
}

// A cancel may reach the attachment just after the background statement ended; it must not
// cancel the owner's next statement instead. Racing the two many times finds that window.
TEST(BackgroundQuery, ALateCancelNeverHitsTheOwnersNextStatement)
{
    TestDatabase t;
    db::BackgroundQuery bq(t.transaction());
    // On odd rounds the wait is 50 × (i % 20) microseconds, at most 950. The owner's statement
    // therefore lands at varying points around the end of the short count, and no round may throw.
    for (int i = 0; i < 200; ++i) {
        bq.start("SELECT COUNT(*) FROM RDB$RELATIONS", {}, [](const std::vector<QVariant> &, const QString &) {});
        if (i % 2)
            std::this_thread::sleep_for(std::chrono::microseconds(50 * (i % 20)));
        ASSERT_NO_THROW(t.scalar("SELECT 1 FROM RDB$DATABASE")) << "round " << i;
    }
}

TEST(BackgroundQuery, RunsOneAtATimeInTheOrderStarted)
{
    TestDatabase t;
    // Both queries share one transaction and run in the order started, so a's callback sees order
    // 1 and b's callback sees order 2.
    db::BackgroundQuery a(t.transaction()), b(t.transaction());
    std::promise<QString> first, second;
    std::atomic<int> order{0};
    a.start("SELECT 'a' FROM RDB$DATABASE", {}, [&](const std::vector<QVariant> &row, const QString &) {
        ++order;
        first.set_value(row.at(0).toString() + QString::number(order.load()));
    });
    b.start("SELECT 'b' FROM RDB$DATABASE", {}, [&](const std::vector<QVariant> &row, const QString &) {
        ++order;
        second.set_value(row.at(0).toString() + QString::number(order.load()));
    });
    EXPECT_EQ(first.get_future().get(), "a1");
    EXPECT_EQ(second.get_future().get(), "b2");
}

// A machine left on the C locale (a service account, LANG unset): a Turkish letter in the
// database's folder works all the same.
TEST(DorvikaDbTool, TurkishFolderUnderALocaleThatIsNotUtf8)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("dükkân şube")));
    const QString path = dir.filePath(QStringLiteral("dükkân şube/veri.fdb"));
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With LANG and LC_CTYPE removed, LC_ALL=C is the only locale setting left. Both create and
    // check must still succeed with the Turkish folder.
    env.remove(QStringLiteral("LANG"));
    env.remove(QStringLiteral("LC_CTYPE"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    tool.setProcessEnvironment(env);
    for (const char *command : {"create", "check"}) {
        tool.start(QStringLiteral(DORVIKA_DB_TOOL), {QString::fromLatin1(command), path});
        ASSERT_TRUE(tool.waitForFinished(60000)) << command;
        EXPECT_EQ(tool.exitCode(), 0) << command << ": " << tool.readAllStandardError().toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(path));
}

namespace {

// Every file under `dir`, relative, sorted: what a run wrote there shows as a difference.
QStringList listTree(const QString &dir)
{
    QStringList out;
    // Hidden entries and subfolders are included, and sorting lets two listings compare regardless
    // of iteration order.
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(dir).relativeFilePath(it.next());
    out.sort();
    return out;
}

// dorvika-db copied into `programFolder`, run without a database under a home of its own.
struct ToolRun {
    int exitCode = -1;
    QString out, err;
};
ToolRun runCopiedTool(const QString &programFolder, const QString &home, const QStringList &args)
{
    const QString tool = programFolder + QStringLiteral("/dorvika-db");
    // The tool is copied only once per folder, and later calls reuse the copy.
    if (!QFileInfo::exists(tool))
        QFile::copy(QStringLiteral(DORVIKA_DB_TOOL), tool);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // HOME and the XDG folders point into the test's own tree, so the user folders the tool
    // reaches stay inside it.
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    p.setProcessEnvironment(env);
    p.start(tool, args);
    ToolRun r;
    // On a timeout the run comes back with exit code -1 and no output.
    if (!p.waitForFinished(120000))
        return r;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace

// Installed (no database.txt beside the tool): without a path every command uses the user's
// data folder, and the program folder is never written.
TEST(DbTool, WithoutPathUsesTheUsersFoldersAndLeavesTheProgramFolderAlone)
{
    QTemporaryDir root;
    const QString prog = root.filePath(QStringLiteral("usr/bin"));
    const QString home = root.filePath(QStringLiteral("home"));
    QDir().mkpath(prog);
    QDir().mkpath(home);
    // This run's result is not checked; it only puts the tool in place.
    runCopiedTool(prog, home, {QStringLiteral("nothing")});  // copies the tool
    QFile::setPermissions(prog, QFile::ReadOwner | QFile::ExeOwner);  // as /usr/bin is for a user
    const QStringList before = listTree(prog);

    const QString data = home + QStringLiteral("/.local/share/dorvika");
    const QString database = data + QStringLiteral("/DORVIKA.FDB");
    // The second create must fail with exit 1 because a database already exists, and its empty
    // text matches any output. check, backup (one .fbk in yedekler) and upgrade then work on that
    // same database.
    struct Case {
        const char *command;
        int exitCode;
        const char *said;
    } cases[] = {
        {"create", 0, "İlk açılış"},
        {"create", 1, ""},  // never over an existing database
        {"check", 0, "Veritabanı tam"},
        {"backup", 0, "Yedek doğrulandı"},
        {"upgrade", 0, "zaten güncel"},
    };
    for (const Case &c : cases) {
        const ToolRun r = runCopiedTool(prog, home, {QString::fromLatin1(c.command)});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.command << ": " << r.out.toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QString::fromUtf8(c.said))) << c.command << ": " << r.out.toStdString();
    }
    EXPECT_TRUE(QFileInfo(database).isFile());
    // The path chosen is written to database.txt in the user's config folder.
    QFile txt(home + QStringLiteral("/.config/dorvika/database.txt"));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(txt.readAll()).trimmed(), database);
    EXPECT_EQ(QDir(data + QStringLiteral("/yedekler")).entryList({QStringLiteral("DORVIKA-*.fbk")}).size(), 1);
    // Write access is restored, then the program folder must list exactly as it did before the
    // commands ran.
    QFile::setPermissions(prog, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(listTree(prog), before);
}

// A portable folder (database.txt beside the tool) wins over a user folder that is set up too.
TEST(DbTool, PortableFolderWinsOverTheUsersFolder)
{
    QTemporaryDir root;
    const QString prog = root.filePath(QStringLiteral("portable"));
    const QString home = root.filePath(QStringLiteral("home"));
    QDir().mkpath(prog);
    QDir().mkpath(home);
    // Run from the root folder without a path, create sets up the user database under home. Both
    // databases therefore exist for the check.
    ASSERT_EQ(runCopiedTool(root.filePath(QStringLiteral(".")), home, {QStringLiteral("create")}).exitCode, 0);

    const QString portableDb = prog + QStringLiteral("/data/DORVIKA.FDB");
    QDir().mkpath(prog + QStringLiteral("/data"));
    // The portable database gets an explicit path, and database.txt beside the tool then names it,
    // in local file-name encoding followed by a newline.
    ASSERT_EQ(runCopiedTool(prog, home, {QStringLiteral("create"), portableDb}).exitCode, 0);
    QFile txt(prog + QStringLiteral("/database.txt"));
    ASSERT_TRUE(txt.open(QIODevice::WriteOnly));
    txt.write(QFile::encodeName(portableDb) + "\n");
    txt.close();

    // check reports the portable database even though the user database exists too.
    const ToolRun r = runCopiedTool(prog, home, {QStringLiteral("check")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Veritabanı tam: ") + portableDb)) << r.out.toStdString();
    // Without database.txt the same tool goes back to the user's database.
    QFile::remove(prog + QStringLiteral("/database.txt"));
    const ToolRun u = runCopiedTool(prog, home, {QStringLiteral("check")});
    EXPECT_TRUE(u.out.contains(home + QStringLiteral("/.local/share/dorvika/DORVIKA.FDB"))) << u.out.toStdString();
}
