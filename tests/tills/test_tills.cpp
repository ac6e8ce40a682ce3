// Several tills on one server, each with its one long read-committed, no-wait transaction as the
// program keeps it. Each case interleaves the tills' work; no statement may meet a lock, and once
// all is committed the balances and number series must be what one till gives doing the same
// units of work one after another (in the order they were committed) on an embedded file.

#include "ServerDatabase.h"
#include "TestDatabase.h"

#include "data/Backup.h"
#include "data/Baglanti.h"
#include "data/Counters.h"
#include "data/Upgrade.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/DbError.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <vector>

namespace {

enum class Op {
    StartSale,   // a new sale takes the till's next number
    Scan,        // one piece of a stock, as the sale screen writes it
    Pay,         // the sale is closed and committed
    Abandon,     // the unpaid sale is thrown away (its number comes back)
    EditCard,    // the stock card's sale price is changed through the card's dataset and saved
    Purchase,    // a purchase document with one line of `amount` pieces at `price`, saved
    NewCard,     // a new stock card with the next stock code, saved
};

struct Step {
    char till;  // 'A' or 'B'
    Op op;
    int stock = 0;  // index into the shop's first stocks
    double amount = 0;
    double price = 0;
};

bool commits(Op op)
{
    return op == Op::Pay || op == Op::Abandon || op == Op::EditCard || op == Op::Purchase || op == Op::NewCard;
}

// One till: its connection, transaction and name, and the sale it has open.
class Till {
public:
    Till(const db::ConnectParams &params, QString name) : m_name(std::move(name))
    {
        m_conn.open(params);
        m_tr.start();
    }
    // A till that shares another's transaction: the one-till run keeps both names' series.
    Till(Till &other, QString name) : m_name(std::move(name)), m_shared(&other.m_tr) {}

    db::Transaction &tr() { return m_shared ? *m_shared : m_tr; }

    void run(const Step &s, const std::vector<int> &stocks)
    {
        switch (s.op) {
        case Op::StartSale:
            m_sale = scalarIn(tr(), "INSERT INTO T_PERAKENDE_BASLIK (FRM_ID, TARIH, SAAT, TURU_ID, TURU, FIS_NO) "
                                    "VALUES (1, CURRENT_DATE, CURRENT_TIME, 5, 'Perakende', :FIS_NO) RETURNING PER_ID",
                             {{"FIS_NO", drawNumber(tr(), Counter::Perakende, m_name).text}}).toInt();
            break;
        case Op::Scan:
            execIn(tr(), "INSERT INTO T_STOK_HAREKET (STOK_ID, PER_ID, TURU_ID, KDV_ID) VALUES (:S, :P, 5, 2)",
                   {{"S", stocks.at(s.stock)}, {"P", m_sale}});
            break;
        case Op::Pay:
            execIn(tr(), "UPDATE T_PERAKENDE_BASLIK SET TAHSILAT_TURU_ID = 1, TUTAR = (SELECT SUM(GENEL_TUTAR) "
                         "FROM T_STOK_HAREKET WHERE PER_ID = :P) WHERE PER_ID = :P", {{"P", m_sale}});
            tr().commitRetaining();
            break;
        case Op::Abandon:
            tr().rollbackRetaining();
            break;
        case Op::EditCard: {
            ds::DataSet card(tr());
            card.sql() << QStringLiteral("select * from T_STOK WHERE STOK_ID = :STOK_ID");
            card.setTableName(QStringLiteral("T_STOK"));
            card.setParam(QStringLiteral("STOK_ID"), stocks.at(s.stock));
            card.open();
            card.edit();
            card.fieldByName(QStringLiteral("SATIS_FIYATI"))->setAsFloat(s.price);
            card.post();
            tr().commitRetaining();
            break;
        }
        case Op::Purchase: {
            const int doc = scalarIn(tr(), "INSERT INTO T_STOK_BASLIK (FRM_ID, TARIH, FIS_NO, TURU_ID, TURU, KDV_ID) "
                                           "VALUES (1, CURRENT_DATE, :FIS_NO, 1, 'Alış', 1) RETURNING BASLIK_ID",
                                    {{"FIS_NO", drawNumber(tr(), Counter::StokGiris, m_name).text}}).toInt();
            execIn(tr(), "INSERT INTO T_STOK_HAREKET (STOK_ID, BASLIK_ID, TURU_ID, KDV_ID, GIREN, FIYAT) "
                         "VALUES (:S, :B, 1, 1, :Q, :F)",
                   {{"S", stocks.at(s.stock)}, {"B", doc}, {"Q", s.amount}, {"F", s.price}});
            tr().commitRetaining();
            break;
        }
        case Op::NewCard:
            execIn(tr(), "INSERT INTO T_STOK (FRM_ID, STOK_ADI, STOK_KODU, SATIS_FIYATI, SATIS_KDV, KDV) "
                         "VALUES (1, 'YENİ', :KOD, 10, 'True', 18)",
                   {{"KOD", drawNumber(tr(), Counter::StokKodu, m_name).text}});
            tr().commitRetaining();
            break;
        }
    }

private:
    QString m_name;
    db::Connection m_conn;
    db::Transaction m_tr{m_conn};
    db::Transaction *m_shared = nullptr;
    int m_sale = 0;
};

// Three stocks with an opening balance and a purchase price, committed before the tills start.
std::vector<int> stockUp(db::Transaction &tr)
{
    std::vector<int> ids;
    for (int i = 0; i < 3; ++i) {
        const int id = scalarIn(tr, "INSERT INTO T_STOK (FRM_ID, STOK_ADI, STOK_KODU, BARKOD, KDV, ISKONTO, "
                                    "ALIS_FIYATI, SATIS_FIYATI, ALIS_KDV, SATIS_KDV) VALUES (1, :AD, :KOD, :KOD, 18, 0, "
                                    "10, 20, 'False', 'True') RETURNING STOK_ID",
                                {{"AD", QStringLiteral("ÜRÜN %1").arg(i)}, {"KOD", QStringLiteral("S%1").arg(i)}}).toInt();
        execIn(tr, "INSERT INTO T_STOK_HAREKET (STOK_ID, TURU_ID, GIREN, FIYAT, TARIH, FIS_NO) "
                   "VALUES (:S, 6, 50, 10, CURRENT_DATE, 'Devir')", {{"S", id}});
        ids.push_back(id);
    }
    tr.commitRetaining();
    return ids;
}

// What the shop holds once all is committed: every card's balances by code, and the numbers given.
using Snapshot = std::map<QString, QVariantMap>;

Snapshot snapshot(db::Transaction &tr)
{
    Snapshot out;
    db::Query q(tr);
    q.prepare(QStringLiteral("SELECT STOK_KODU, GIREN, CIKAN, BAKIYE, DEVIR, SON_ALIS, SON_SATIS, BIRIM_MALIYET, "
                             "SATIS_FIYATI FROM T_STOK"));
    q.open();
    while (q.next()) {
        QVariantMap row;
        for (size_t i = 1; i < q.columns().size(); ++i)
            row.insert(q.columns()[i].name, q.value(int(i)));
        out[QStringLiteral("stock ") + q.value(0).toString()] = row;
    }
    q.prepare(QStringLiteral("SELECT FIS_NO, COUNT(*) FROM T_PERAKENDE_BASLIK GROUP BY FIS_NO "
                             "UNION ALL SELECT FIS_NO, COUNT(*) FROM T_STOK_BASLIK GROUP BY FIS_NO"));
    q.open();
    while (q.next())
        out[QStringLiteral("number ") + q.value(0).toString()] = {{"count", q.value(1)}};
    q.prepare(QStringLiteral("SELECT KASA, SAYAC, DEGER FROM X_KASA_SAYAC"));
    q.open();
    while (q.next())
        out[QStringLiteral("counter %1 %2").arg(q.value(0).toString(), q.value(1).toString())] = {{"value", q.value(2)}};
    return out;
}

struct Case {
    const char *name;
    std::vector<Step> steps;
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

const std::vector<Case> &cases()
{
    static const std::vector<Case> all = {
        {"BothSellTheSameStockAndPay",
         {{'A', Op::StartSale}, {'B', Op::StartSale}, {'A', Op::Scan, 0}, {'B', Op::Scan, 0}, {'A', Op::Scan, 0},
          {'B', Op::Scan, 1}, {'B', Op::Scan, 0}, {'A', Op::Pay}, {'B', Op::Pay}}},
        {"SalesStartTogetherAndPayInEitherOrder",
         {{'A', Op::StartSale}, {'B', Op::StartSale}, {'B', Op::Scan, 2}, {'B', Op::Pay}, {'B', Op::StartSale},
          {'A', Op::Scan, 2}, {'B', Op::Scan, 2}, {'B', Op::Pay}, {'A', Op::Pay}}},
        {"CardEditedWhileAnotherTillHasItUnpaid",
         {{'A', Op::StartSale}, {'A', Op::Scan, 1}, {'B', Op::EditCard, 1, 0, 25}, {'A', Op::Scan, 1},
          {'A', Op::Pay}}},
        {"DocumentSavedWhileASaleIsOpen",
         {{'A', Op::StartSale}, {'A', Op::Scan, 0}, {'B', Op::Purchase, 0, 30, 13}, {'A', Op::Scan, 0},
          {'B', Op::Purchase, 1, 10, 11}, {'A', Op::Scan, 1}, {'A', Op::Pay}}},
        {"AbandonedSaleGivesItsNumberBack",
         {{'A', Op::StartSale}, {'B', Op::StartSale}, {'A', Op::Scan, 0}, {'B', Op::Scan, 0}, {'A', Op::Abandon},
          {'A', Op::StartSale}, {'A', Op::Scan, 0}, {'B', Op::Pay}, {'A', Op::Pay}}},
        {"NewCardsAtBothTills",
         {{'A', Op::StartSale}, {'A', Op::Scan, 2}, {'B', Op::NewCard}, {'A', Op::NewCard}, {'B', Op::NewCard},
          {'A', Op::Scan, 2}, {'A', Op::Pay}}},
    };
    return all;
}

class SeveralTills : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        bool expected = false;
        const QString why = ServerDatabase::unavailable(&expected);
        if (!why.isEmpty()) {
            if (expected)
                FAIL() << why.toStdString();
            GTEST_SKIP() << why.toStdString();
        }
    }
};

TEST_P(SeveralTills, NoLockConflictAndTheSameResultAsOneTillInOrder)
{
    const Case &c = GetParam();

    ServerDatabase server;
    std::map<char, std::unique_ptr<Till>> tills;
    tills['A'] = std::make_unique<Till>(server.params(), QStringLiteral("A"));
    tills['B'] = std::make_unique<Till>(server.params(), QStringLiteral("B"));
    const std::vector<int> stocks = stockUp(tills['A']->tr());
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const Step &s = c.steps[i];
        try {
            tills[s.till]->run(s, stocks);
        } catch (const db::DbError &e) {
            FAIL() << "step " << i << " at till " << s.till << ": " << e.what();
        }
    }
    tills['A']->tr().commitRetaining();
    tills['B']->tr().commitRetaining();
    const Snapshot together = snapshot(tills['A']->tr());

    // One till on an embedded file: each unit of work (up to its commit) whole, in commit order.
    TestDatabase alone;
    Till a(alone.params(), QStringLiteral("A"));
    Till b(a, QStringLiteral("B"));
    std::map<char, Till *> one{{'A', &a}, {'B', &b}};
    const std::vector<int> oneStocks = stockUp(a.tr());
    std::map<char, std::vector<Step>> pending;
    for (const Step &s : c.steps) {
        pending[s.till].push_back(s);
        if (commits(s.op)) {
            for (const Step &p : pending[s.till])
                one[s.till]->run(p, oneStocks);
            pending[s.till].clear();
        }
    }
    a.tr().commitRetaining();
    EXPECT_EQ(together, snapshot(a.tr()));
}

INSTANTIATE_TEST_SUITE_P(Cases, SeveralTills, ::testing::ValuesIn(cases()),
                         [](const auto &info) { return std::string(info.param.name); });

// A till without a name keeps the settings row's series: the next sale number follows
// N_PERAKENDE with the M_PERAKENDE prefix, and a rollback gives it back. A stock code is kept at
// once and never given again, even while the sale holds the settings row in another transaction
// of the connection and that sale is then rolled back.
TEST(SingleTill, SaleNumbersComeBackWithARollbackStockCodesNever)
{
    TestDatabase t;
    t.exec("UPDATE T_AYAR SET M_PERAKENDE = 'P-', N_PERAKENDE = 41, M_STOK_KODU = 'STK', N_STOK_KODU = 9");
    t.transaction().commitRetaining();
    EXPECT_EQ(drawNumber(t.transaction(), Counter::Perakende, {}).text, "P-42");
    t.transaction().rollbackRetaining();
    EXPECT_EQ(drawNumber(t.transaction(), Counter::Perakende, {}).text, "P-42");
    EXPECT_EQ(t.scalar("SELECT N_PERAKENDE FROM T_AYAR").toInt(), 42);

    // The sale (P-42) is pending: a card's own transaction draws the code.
    db::Transaction card(t.connection());
    card.start();
    EXPECT_EQ(drawNumber(card, Counter::StokKodu, {}).text, "STK10");
    card.rollback();
    t.transaction().rollbackRetaining();
    EXPECT_EQ(drawNumber(t.transaction(), Counter::StokKodu, {}).text, "STK11");
    t.transaction().rollbackRetaining();
    EXPECT_EQ(drawNumber(t.transaction(), Counter::StokKodu, {}).text, "STK12");
    EXPECT_EQ(runElsewhere(t.params(), "SELECT N_STOK_KODU FROM T_AYAR").toInt(), 12);

    // A counter set higher in the settings moves the series on; set lower, it gives nothing twice.
    t.exec("UPDATE T_AYAR SET N_STOK_KODU = 99");
    t.transaction().commitRetaining();
    EXPECT_EQ(drawNumber(t.transaction(), Counter::StokKodu, {}).text, "STK100");
    t.exec("UPDATE T_AYAR SET N_STOK_KODU = 0");
    t.transaction().commitRetaining();
    EXPECT_EQ(drawNumber(t.transaction(), Counter::StokKodu, {}).text, "STK101");
}

// On a server no till works without a series of its own: one without a name takes its machine's
// and keeps it beside the program, owner-only; where it cannot, it is told what to write. A
// single till on its own file needs none.
TEST(ServerTill, ATillWithoutANameTakesOneOfItsOwn)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("baglanti.ini"));
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Baglanti]\nSifre=gizli\n");
    }
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    QString warning;
    EXPECT_EQ(tillNameFor(dir.path(), dir.filePath(QStringLiteral("shop.fdb")), &warning), QString());
    const QString name = tillNameFor(dir.path(), QStringLiteral("127.0.0.1:/veri/DORVIKA.FDB"), &warning);
    EXPECT_EQ(name, tillNameFromMachine());
    EXPECT_TRUE(tillNameProblem(name, true).isEmpty()) << name.toStdString();
    EXPECT_TRUE(warning.isEmpty()) << warning.toStdString();
    EXPECT_EQ(readTillName(dir.path()), name);
    EXPECT_EQ(readConnectionSettings(dir.path()).password, "gizli");
    EXPECT_FALSE(QFile::permissions(ini).testAnyFlags(QFileDevice::ReadOther | QFileDevice::ReadGroup));
    // Its numbers then carry the name.
    TestDatabase t;
    EXPECT_EQ(drawNumber(t.transaction(), Counter::Perakende, name).text, name + "-P-1");

    // A folder the program may not write: the name holds for the run, and the owner is told.
    QTemporaryDir locked;
    QFile::setPermissions(locked.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    warning.clear();
    if (!QFile(locked.filePath("x")).open(QIODevice::WriteOnly)) {  // root may write anyway
        EXPECT_EQ(tillNameFor(locked.path(), QStringLiteral("sunucu:/veri/DORVIKA.FDB"), &warning), name);
        EXPECT_TRUE(warning.contains(QStringLiteral("Kasa=") + name)) << warning.toStdString();
    }
    EXPECT_TRUE(tillNameProblem(QString(), true).startsWith(QStringLiteral("Sunucudaki veritabanını")));
    QFile::setPermissions(locked.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A named till's series carries its name, starts at 1 and is its own.
TEST(NamedTill, NumbersCarryTheTillNameAndEachTillCountsAlone)
{
    TestDatabase t;
    t.exec("UPDATE T_AYAR SET M_PERAKENDE = 'P-', N_PERAKENDE = 41");
    EXPECT_EQ(drawNumber(t.transaction(), Counter::Perakende, "K1").text, "K1-P-1");
    EXPECT_EQ(drawNumber(t.transaction(), Counter::Perakende, "K1").text, "K1-P-2");
    EXPECT_EQ(drawNumber(t.transaction(), Counter::Perakende, "K2").text, "K2-P-1");
    EXPECT_EQ(drawNumber(t.transaction(), Counter::StokKodu, "K1").text, "K1-STK1");
    EXPECT_EQ(t.scalar("SELECT N_PERAKENDE FROM T_AYAR").toInt(), 41);
}

} // namespace

// The first till to start a new program version upgrades the shared database; a till that
// starts while another is attached (working, or upgrading) is refused with what to do, and
// none works on a database that is not current.
TEST(SeveralTillsUpgrade, OnlyATillAloneUpgradesAndTheOthersAreRefusedMeanwhile)
{
    bool expected = false;
    const QString why = ServerDatabase::unavailable(&expected);
    if (!why.isEmpty()) {
        if (expected)
            FAIL() << why.toStdString();
        GTEST_SKIP() << why.toStdString();
    }
    ServerDatabase server;
    const db::ConnectParams p = server.params();
    // As a program with other rules finds it.
    runElsewhere(p, "UPDATE X_SURUM_KURAL SET IZ = 'baska'");
    const QString folder = dorvika::backupFolder(p.database, {});
    QStringList notices;
    auto notice = [&](const QString &text) { notices << text; };

    auto state = [&] {
        db::Connection c;
        c.open(p);
        return dorvika::inspectSchema(c).kind;
    };
    {
        db::Connection otherTill;
        otherTill.open(p);
        try {
            dorvika::prepareForUse(p, folder, notice);
            ADD_FAILURE() << "upgraded while another till was attached";
        } catch (const dorvika::SchemaRefused &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("başka bir bağlantı"))) << e.message().toStdString();
        }
        EXPECT_TRUE(notices.isEmpty());
        EXPECT_EQ(state(), dorvika::SchemaState::Older);
    }
    dorvika::prepareForUse(p, folder, notice);
    EXPECT_EQ(notices.size(), 1);
    EXPECT_EQ(state(), dorvika::SchemaState::Current);
    // The next till finds it current: nothing is said or done.
    dorvika::prepareForUse(p, folder, notice);
    EXPECT_EQ(notices.size(), 1);
}
