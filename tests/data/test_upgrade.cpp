// Upgrading databases made by every schema that shipped, against real embedded databases.

#include "TestDatabase.h"

#include "data/Baglanti.h"
#include "data/Schema.h"
#include "data/Upgrade.h"
#include "platform/db/DbError.h"

#include <gtest/gtest.h>

#include <tuple>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

namespace {

QString fixture(const QString &commit)
{
    QFile f(QStringLiteral(DORVIKA_SCHEMA_DIR "/schema-%1.sql").arg(commit));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing schema fixture");
    return QString::fromUtf8(f.readAll());
}

// A database in a temporary folder, made from an older schema or from the current one.
struct Db {
    QTemporaryDir dir;
    db::ConnectParams params;
    explicit Db(const QString &commit = {}, const QString &name = QStringLiteral("d.fdb"))
    {
        params = defaultConnectParams(dir.filePath(name));
        if (commit.isEmpty())
            dorvika::createDatabase(params);
        else
            dorvika::createDatabase(params, fixture(commit));
    }
};

// One shop's worth of work, written the same way on any schema since balances were kept:
// cards, opening balances, a purchase, a sale document and a cancelled one, a paid and a held
// retail sale. Fixed dates and keys, so two databases doing it hold the same rows.
void aShopsWork(db::Transaction &tr)
{
    execIn(tr, "INSERT INTO T_CARI (CARI_ID, CARI_KODU, CARI_ADI, FRM_ID, VERGI_NO) VALUES (1, 'C1', 'ACME LTD', 1, '123')");
    for (int i = 1; i <= 4; ++i)
        execIn(tr, "INSERT INTO T_STOK (STOK_ID, FRM_ID, STOK_KODU, STOK_ADI, BIRIM, GRUBU, KDV, ISKONTO, ALIS_FIYATI, "
                   "SATIS_FIYATI, ALIS_KDV, SATIS_KDV, BARKOD) "
                   "VALUES (GEN_ID(T_STOK_STOK_ID_GEN, 1), 1, :K, :A, 'ADET', 'GENEL', 18, :I, :AF, :SF, 'False', 'True', :B)",
               {{"K", QStringLiteral("STK%1").arg(i)}, {"A", QStringLiteral("ÜRÜN %1").arg(i)}, {"I", i == 2 ? 10 : 0},
                {"AF", 7.5 * i}, {"SF", 12.25 * i}, {"B", QStringLiteral("86900000000%1").arg(i)}});
    execIn(tr, "INSERT INTO T_STOK_HAREKET (STOK_ID, TURU_ID, GIREN, FIS_NO, TARIH) VALUES (1, 6, 10, 'Devir', '2026-01-02')");
    execIn(tr, "INSERT INTO T_STOK_HAREKET (STOK_ID, TURU_ID, GIREN, FIS_NO, TARIH) VALUES (3, 6, 2.5, 'Devir', '2026-01-02')");

    auto header = [&](int kind, const char *no, const char *turu) {
        return scalarIn(tr, "INSERT INTO T_STOK_BASLIK (FRM_ID, TARIH, FIS_NO, CARI_ADI, TURU_ID, TURU) "
                            "VALUES (1, '2026-01-05', :N, 'ACME LTD', :K, :T) RETURNING BASLIK_ID",
                        {{"N", no}, {"K", kind}, {"T", QString::fromUtf8(turu)}})
            .toInt();
    };
    const int alis = header(1, "A-1", "Alış");
    execIn(tr, "INSERT INTO T_STOK_HAREKET (BASLIK_ID, STOK_ID, TURU_ID, GIREN, FIYAT) VALUES (:B, 1, 1, 20, 7.1)", {{"B", alis}});
    execIn(tr, "INSERT INTO T_STOK_HAREKET (BASLIK_ID, STOK_ID, TURU_ID, GIREN) VALUES (:B, 2, 1, 5)", {{"B", alis}});
    const int satis = header(3, "S-1", "Satış");
    execIn(tr, "INSERT INTO T_STOK_HAREKET (BASLIK_ID, STOK_ID, TURU_ID, CIKAN, ISKONTO) VALUES (:B, 1, 3, 3, 5)", {{"B", satis}});
    execIn(tr, "INSERT INTO T_STOK_HAREKET (BASLIK_ID, STOK_ID, TURU_ID, CIKAN) VALUES (:B, 2, 3, 1.5)", {{"B", satis}});
    const int iptal = header(3, "S-2", "Satış");
    execIn(tr, "INSERT INTO T_STOK_HAREKET (BASLIK_ID, STOK_ID, TURU_ID, CIKAN) VALUES (:B, 1, 3, 4)", {{"B", iptal}});
    execIn(tr, "UPDATE T_STOK_BASLIK SET REC_ID = 2, TURU = 'İptal' WHERE BASLIK_ID = :B", {{"B", iptal}});
    execIn(tr, "UPDATE T_STOK_HAREKET SET REC_ID = 2 WHERE BASLIK_ID = :B", {{"B", iptal}});
    execIn(tr, "UPDATE T_STOK_HAREKET SET GIREN = 6 WHERE BASLIK_ID = :B AND STOK_ID = 2", {{"B", alis}});

    auto sale = [&](const char *no) {
        return scalarIn(tr, "INSERT INTO T_PERAKENDE_BASLIK (FRM_ID, TARIH, SAAT, TURU_ID, TURU, FIS_NO) "
                            "VALUES (1, '2026-01-06', '10:00:00', 5, 'Perakende', :N) RETURNING PER_ID",
                        {{"N", no}})
            .toInt();
    };
    const int paid = sale("P-1");
    execIn(tr, "INSERT INTO T_STOK_HAREKET (PER_ID, STOK_ID, TURU_ID) VALUES (:P, 1, 5)", {{"P", paid}});
    execIn(tr, "INSERT INTO T_STOK_HAREKET (PER_ID, STOK_ID, TURU_ID) VALUES (:P, 3, 5)", {{"P", paid}});
    execIn(tr, "UPDATE T_STOK_HAREKET SET CIKAN = 2 WHERE PER_ID = :P AND STOK_ID = 3", {{"P", paid}});
    execIn(tr, "UPDATE T_PERAKENDE_BASLIK SET TUTAR = (SELECT SUM(GENEL_TUTAR) FROM T_STOK_HAREKET WHERE PER_ID = :P), "
               "KASA_TUTAR = (SELECT SUM(GENEL_TUTAR) FROM T_STOK_HAREKET WHERE PER_ID = :P), "
               "TAHSILAT_TURU = 'Nakit', TAHSILAT_TURU_ID = 1 WHERE PER_ID = :P",
           {{"P", paid}});
    const int held = sale("P-2");
    execIn(tr, "INSERT INTO T_STOK_HAREKET (PER_ID, STOK_ID, TURU_ID) VALUES (:P, 2, 5)", {{"P", held}});
    execIn(tr, "UPDATE T_PERAKENDE_BASLIK SET BEKLET = 1, TAHSILAT_TURU = 'Bekliyor...' WHERE PER_ID = :P", {{"P", held}});
    tr.commit();
}

using Rows = QList<QVariantMap>;

Rows rows(db::Transaction &tr, const QString &sql)
{
    db::Query q(tr);
    q.prepare(sql);
    q.open();
    Rows out;
    while (q.next()) {
        QVariantMap r;
        for (size_t i = 0; i < q.columns().size(); ++i)
            r.insert(q.columns()[i].name, q.value(int(i)));
        out << r;
    }
    return out;
}

// Every row the shop's data has, the balances as the stock list reads them and its footer's
// sums, after every stock's running sums are folded. The claim rows of folds (X_STOK_KATLAMA)
// say only which stocks were ever folded, and the version record differs by design.
std::map<QString, Rows> everything(const db::ConnectParams &params)
{
    db::Connection c;
    c.open(params);
    db::Transaction tr(c);
    tr.start();
    execIn(tr, "EXECUTE PROCEDURE P_STOK_TOPLAM_KATLA(NULL)");
    tr.commitRetaining();
    std::map<QString, Rows> out;
    for (const char *t : {"T_FIRMA", "T_AYAR", "T_KULLANICI", "T_CARI", "X_STOK_KART", "T_STOK", "T_STOK_BASLIK",
                          "T_PERAKENDE_BASLIK", "T_STOK_HAREKET", "P_STOK_GRUBU", "P_STOK_BIRIM", "X_KASA_SAYAC"})
        out[t] = rows(tr, QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(t));
    out["X_STOK_TOPLAM"] = rows(tr, "SELECT * FROM X_STOK_TOPLAM ORDER BY STOK_ID, KART");
    out["footer"] = rows(tr, "SELECT SUM(KART) AS KARTLAR, SUM(GIREN) AS GIREN, SUM(CIKAN) AS CIKAN, "
                             "SUM(GIREN - CIKAN) AS BAKIYE, SUM(DEVIR) AS DEVIR FROM X_STOK_TOPLAM");
    out["generators"] = rows(tr, "SELECT GEN_ID(T_STOK_STOK_ID_GEN, 0) AS S, GEN_ID(T_STOK_HAREKET_SN_GEN, 0) AS H, "
                                 "GEN_ID(T_STOK_BASLIK_BASLIK_ID_GEN, 0) AS B, GEN_ID(T_PERAKENDE_BASLIK_PER_ID_GEN, 0) AS P "
                                 "FROM RDB$DATABASE");
    tr.commit();
    return out;
}

void upgrade(const db::ConnectParams &params, const dorvika::UpgradeProgress &progress = {})
{
    db::Connection c;
    c.open(params);
    dorvika::upgradeDatabase(c, progress);
}

dorvika::SchemaState stateOf(const db::ConnectParams &params)
{
    db::Connection c;
    c.open(params);
    return dorvika::inspectSchema(c);
}

QStringList check(const db::ConnectParams &params)
{
    db::Connection c;
    c.open(params);
    return dorvika::checkDatabase(c);
}

// The schema as it stood when the stock balances were computed columns of the card table.
const QString kFixture = QStringLiteral("5ffbb7e");

} // namespace

struct Shipped {
    const char *commit;
    int version;
};

class EveryShippedSchema : public ::testing::TestWithParam<Shipped> {};

// Each schema that ever landed is recognised by its shape and upgraded to exactly the
// definitions a new database has; a forgotten step for a table change fails here.
TEST_P(EveryShippedSchema, IsRecognisedAndUpgradesToTheCurrentDefinitions)
{
    Db d(QString::fromLatin1(GetParam().commit));
    const dorvika::SchemaState before = stateOf(d.params);
    EXPECT_EQ(before.kind, dorvika::SchemaState::Older);
    EXPECT_FALSE(before.known);
    EXPECT_EQ(before.version, GetParam().version);
    upgrade(d.params);
    EXPECT_EQ(check(d.params), QStringList());
    EXPECT_EQ(stateOf(d.params).kind, dorvika::SchemaState::Current);
}

INSTANTIATE_TEST_SUITE_P(Schemas, EveryShippedSchema,
                         ::testing::Values(Shipped{"42c2ee7", 0}, Shipped{"0192c91", 1}, Shipped{"0f5c2be", 2},
                                           Shipped{"43ecbf2", 3}, Shipped{"fe0ee1d", 4}, Shipped{"6c68dbc", 5},
                                           Shipped{"f9aacd9", 6}, Shipped{"f82fa8f", 7}, Shipped{"5ffbb7e", 8},
                                           Shipped{"2beaa64", 9}),
                         [](const auto &info) { return std::string(info.param.commit); });

TEST(Upgrade, OldDatabaseHoldsTheSameRowsAndBalancesAsANewOneDoingTheSameWork)
{
    Db old(kFixture);
    {
        db::Connection c;
        c.open(old.params);
        db::Transaction tr(c);
        tr.start();
        aShopsWork(tr);
    }
    upgrade(old.params);

    Db fresh;
    {
        db::Connection c;
        c.open(fresh.params);
        db::Transaction tr(c);
        tr.start();
        aShopsWork(tr);
    }
    const auto want = everything(fresh.params);
    const auto have = everything(old.params);
    for (const auto &[table, expected] : want) {
        ASSERT_TRUE(have.count(table)) << table.toStdString();
        const Rows &got = have.at(table);
        ASSERT_EQ(got.size(), expected.size()) << table.toStdString();
        for (qsizetype i = 0; i < expected.size(); ++i)
            for (auto it = expected[i].begin(); it != expected[i].end(); ++it)
                EXPECT_EQ(got[i].value(it.key()), it.value()) << table.toStdString() << " row " << i << " " << it.key().toStdString();
    }
    // A sum that moved would show here first: stock 1 has 10 + 20 - 3 - 1 (the cancelled 4 not).
    EXPECT_DOUBLE_EQ(have.at("T_STOK")[0].value("BAKIYE").toDouble(), 26.0);
}

// Before the weighed mark meant anything, two weighed cards could share a shortcut number: the
// upgrade keeps every number and the first card's mark, so the rule can stand.
TEST(Upgrade, WeighedCardsSharingANumberKeepTheNumbersAndTheFirstKeepsItsMark)
{
    Db old(QStringLiteral("2beaa64"));
    {
        db::Connection c;
        c.open(old.params);
        db::Transaction tr(c);
        tr.start();
        for (const auto &[id, weighed, number] : {std::tuple{1, "True", 5}, {2, "True", 5}, {3, "True", 6}, {4, "False", 5}})
            execIn(tr, "INSERT INTO X_STOK_KART (STOK_ID, FRM_ID, STOK_ADI, GRAMAJ, KISA_YOL) VALUES (:I, 1, 'P', :G, :K)",
                   {{"I", id}, {"G", QString::fromLatin1(weighed)}, {"K", number}});
        tr.commit();
    }
    upgrade(old.params);
    EXPECT_EQ(check(old.params), QStringList());
    db::Connection c;
    c.open(old.params);
    db::Transaction tr(c);
    tr.start();
    EXPECT_EQ(rows(tr, "SELECT STOK_ID, GRAMAJ, KISA_YOL FROM X_STOK_KART ORDER BY STOK_ID"),
              (Rows{{{"STOK_ID", 1}, {"GRAMAJ", "True"}, {"KISA_YOL", 5}},
                    {{"STOK_ID", 2}, {"GRAMAJ", "False"}, {"KISA_YOL", 5}},
                    {{"STOK_ID", 3}, {"GRAMAJ", "True"}, {"KISA_YOL", 6}},
                    {{"STOK_ID", 4}, {"GRAMAJ", "False"}, {"KISA_YOL", 5}}}));
}

// The upgrade stopped after any piece of work (a killed process commits nothing more) leaves a
// database that no start takes for current, and that the next upgrade finishes to the same
// result as an upgrade never stopped.
TEST(Upgrade, KilledPartWayIsNeverCurrentAndTheNextRunFinishesIt)
{
    struct Stop {};
    // The pieces of work of a whole upgrade, in order.
    QStringList pieces;
    std::map<QString, Rows> whole;
    {
        Db d(kFixture);
        {
            db::Connection c;
            c.open(d.params);
            db::Transaction tr(c);
            tr.start();
            aShopsWork(tr);
        }
        upgrade(d.params, [&](const QString &what) { pieces << what; });
        whole = everything(d.params);
    }
    ASSERT_GT(pieces.size(), 20);
    // Stops within each part: dropping the old rules, the card table's move (before its first
    // statement, and with its copy made but the old table not yet dropped), the rules made
    // again, and the sums' rebuild. The calls count from 1.
    const int cardMove = int(pieces.indexOf(QRegularExpression(QStringLiteral("Adım 9/.*"))));
    ASSERT_GE(cardMove, 0);
    const QList<int> stops{1, cardMove + 2, cardMove + 4, int(pieces.indexOf(QStringLiteral("Kurallar yeniden kuruluyor"))) + 5,
                           int(pieces.size()) - 1, int(pieces.size())};
    for (const int stop : stops) {
        SCOPED_TRACE(stop);
        Db d(kFixture);
        {
            db::Connection c;
            c.open(d.params);
            db::Transaction tr(c);
            tr.start();
            aShopsWork(tr);
        }
        int n = 0;
        EXPECT_THROW(upgrade(d.params, [&](const QString &) {
                         if (++n == stop)
                             throw Stop{};
                     }),
                     Stop);
        const dorvika::SchemaState s = stateOf(d.params);
        EXPECT_EQ(s.kind, dorvika::SchemaState::Older);
        upgrade(d.params);
        EXPECT_EQ(check(d.params), QStringList());
        const auto again = everything(d.params);
        EXPECT_EQ(again.at("T_STOK"), whole.at("T_STOK"));
        EXPECT_EQ(again.at("X_STOK_TOPLAM"), whole.at("X_STOK_TOPLAM"));
        EXPECT_EQ(again.at("T_STOK_HAREKET").size(), whole.at("T_STOK_HAREKET").size());
    }
}

TEST(Upgrade, NewerDatabaseIsRefusedAndLeftAsReadingItsVersionLeavesIt)
{
    Db newer;
    runElsewhere(newer.params, "INSERT INTO X_SURUM (ADIM, ACIKLAMA, TAMAM) VALUES (:K, 'gelecek', 1)",
                 {{"K", dorvika::programSchemaVersion() + 1}});
    // A copy whose version is only read, in one read-only transaction: what the engine writes
    // for any reader (its header, the transaction inventory, old record versions it collects on
    // the way) is all the refused upgrade may leave behind.
    const QString looked = newer.dir.filePath(QStringLiteral("bakildi.fdb"));
    ASSERT_TRUE(QFile::copy(newer.params.database, looked));
    {
        db::ConnectParams p = newer.params;
        p.database = looked;
        EXPECT_EQ(stateOf(p).kind, dorvika::SchemaState::Newer);
    }

    db::Connection c;
    c.open(newer.params);
    try {
        dorvika::upgradeDatabase(c);
        ADD_FAILURE() << "a newer database was upgraded";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("daha yeni bir sürümüyle"))) << e.message().toStdString();
    }
    c.close();

    QFile a(newer.params.database), b(looked);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray after = a.readAll(), look = b.readAll();
    QStringList pages;
    for (qsizetype i = 0; i < std::min(after.size(), look.size()); i += 8192)
        if (after.mid(i, 8192) != look.mid(i, 8192))
            pages << QString::number(i / 8192);
    EXPECT_EQ(after.size(), look.size());
    EXPECT_TRUE(pages.isEmpty()) << "pages that differ: " << pages.join(",").toStdString();
}

TEST(Upgrade, DatabaseOfNoKnownShapeIsRefused)
{
    Db d(kFixture);
    runElsewhere(d.params, "CREATE TABLE YABANCI (X INTEGER)");
    const dorvika::SchemaState s = stateOf(d.params);
    EXPECT_EQ(s.kind, dorvika::SchemaState::Unknown);
    EXPECT_THROW(upgrade(d.params), db::DbError);
    EXPECT_FALSE(dorvika::describeSchemaState(s).isEmpty());
}
