// Counts and sums by the database over a dataset's own statement: they equal what the rows
// themselves add up to, and a result for rows since replaced never shows.

#include "DataSetFixture.h"

#include "platform/dataset/Totals.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace {

using Kind = ds::Totals::Kind;

// Results come through the event loop.
QCoreApplication &app()
{
    static int argc = 1;
    static char name[] = "test_dataset";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *a = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    return *QCoreApplication::instance();
}

bool waitReady(ds::Totals &t)
{
    QDeadlineTimer until(20000);
    while (t.isPending() && !until.hasExpired())
        app().processEvents(QEventLoop::AllEvents, 5);
    return t.isReady();
}

} // namespace

class TotalsTest : public DataSetTest {
protected:
    void SetUp() override
    {
        app();
        addStocks(6);  // STOK 1..6, sale price 1.5 * id
        db.exec("UPDATE T_STOK SET GRUBU = 'GIDA' WHERE STOK_ID <= 3");
        db.exec("INSERT INTO T_STOK_BASLIK (BASLIK_ID, FRM_ID, TURU_ID) VALUES (1, 1, 3)");
        for (int stock = 1; stock <= 4; ++stock)
            db.exec("INSERT INTO T_STOK_HAREKET (STOK_ID, BASLIK_ID, TURU_ID, CIKAN) VALUES (:S, 1, 3, :Q)",
                    {{"S", stock}, {"Q", stock * 2.0}});
        db.exec("UPDATE T_STOK_HAREKET SET REC_ID = 2 WHERE STOK_ID = 4");  // a cancelled line
    }

    // The rows' own count and sum of a field, every row read.
    static std::pair<int, double> byRows(ds::DataSet &d, const QString &field)
    {
        double sum = 0;
        const int n = d.recordCount();
        for (int r = 0; r < n; ++r)
            sum += d.rowValue(r, d.fieldByName(field)->index()).toDouble();
        return {n, sum};
    }
};

TEST_F(TotalsTest, EqualTheRowsOwnCountAndSums)
{
    struct Case {
        const char *select;
        QVariantMap params;
        const char *field;
    } cases[] = {
        {"SELECT * FROM T_STOK WHERE FRM_ID = :FRM_ID", {{"FRM_ID", 1}}, "SATIS_FIYATI"},
        {"SELECT * FROM T_STOK WHERE FRM_ID = :FRM_ID AND UPPER(STOK_ADI) LIKE UPPER(:D_ARA)",
         {{"FRM_ID", 1}, {"D_ARA", "%stok 1%"}}, "SATIS_FIYATI"},
        {"SELECT * FROM T_STOK WHERE FRM_ID = :FRM_ID AND UPPER(STOK_KODU) STARTING WITH :D_ONEK",
         {{"FRM_ID", 1}, {"D_ONEK", "K"}}, "SATIS_FIYATI"},
        {"SELECT * FROM T_STOK WHERE FRM_ID = :FRM_ID AND UPPER(GRUBU) LIKE :D_ARA", {{"FRM_ID", 1}, {"D_ARA", "GI%"}},
         "SATIS_FIYATI"},
        {"SELECT * FROM T_STOK WHERE FRM_ID = :FRM_ID AND UPPER(STOK_ADI) LIKE :D_ARA", {{"FRM_ID", 1}, {"D_ARA", "YOK%"}},
         "SATIS_FIYATI"},  // an empty result
        // A document's lines, the cancelled one among them, as a list that counts them.
        {"SELECT * FROM T_STOK_HAREKET WHERE BASLIK_ID = :B ORDER BY SN", {{"B", 1}}, "CIKAN"},
        {"SELECT * FROM T_STOK_HAREKET WHERE BASLIK_ID = :B AND REC_ID = 1", {{"B", 1}}, "CIKAN"},
    };
    for (const Case &c : cases) {
        auto d = query(QString::fromUtf8(c.select));
        for (auto it = c.params.begin(); it != c.params.end(); ++it)
            d->setParam(it.key(), it.value());
        ds::Totals totals(*d);
        totals.setItems({{Kind::Count, {}}, {Kind::Sum, c.field}});
        d->open();
        ASSERT_TRUE(waitReady(totals)) << c.select << " " << totals.error().toStdString();
        EXPECT_EQ(d->fetchedCount(), d->isEmpty() ? 0 : 1) << "the dataset read no more rows for the figures";
        const auto [count, sum] = byRows(*d, QString::fromLatin1(c.field));
        EXPECT_EQ(totals.values()[0].toInt(), count) << c.select;
        EXPECT_DOUBLE_EQ(totals.values()[1].toDouble(), sum) << c.select;
        EXPECT_EQ(totals.values()[1].isNull(), count == 0) << "a sum over no rows is null";
    }
}

TEST_F(TotalsTest, FollowPostsAndDeletesOfTheDataSet)
{
    auto d = table("T_STOK", "SELECT * FROM T_STOK WHERE FRM_ID = 1");
    ds::Totals totals(*d);
    totals.setItems({{Kind::Count, {}}, {Kind::Sum, "SATIS_FIYATI"}});
    d->open();
    ASSERT_TRUE(waitReady(totals));
    EXPECT_EQ(totals.values()[0].toInt(), 6);

    d->edit();
    d->fieldByName("SATIS_FIYATI")->setAsFloat(100);  // was 1.5
    d->post();
    ASSERT_TRUE(waitReady(totals));
    EXPECT_DOUBLE_EQ(totals.values()[1].toDouble(), 1.5 * 21 - 1.5 + 100);

    d->remove();
    ASSERT_TRUE(waitReady(totals));
    EXPECT_EQ(totals.values()[0].toInt(), 5);
    EXPECT_DOUBLE_EQ(totals.values()[1].toDouble(), 1.5 * 21 - 1.5);
}

TEST_F(TotalsTest, AResultForReplacedRowsNeverShows)
{
    auto d = query("SELECT * FROM T_STOK WHERE FRM_ID = 1 AND STOK_ID <= :N");
    d->setParam("N", 6);
    ds::Totals totals(*d);
    totals.setItems({{Kind::Count, {}}});
    d->open();
    totals.start();
    // The first search's figures are computed and on their way to this thread...
    QDeadlineTimer until(20000);
    while (totals.isRunning() && !until.hasExpired())
        QThread::msleep(1);
    ASSERT_FALSE(totals.isRunning());
    // ...when a newer search replaces its rows.
    d->close();
    d->setParam("N", 2);
    d->open();
    int shown = 0;
    QObject::connect(&totals, &ds::Totals::changed, [&] {
        if (totals.isReady() && shown == 0)
            shown = totals.values()[0].toInt();
    });
    ASSERT_TRUE(waitReady(totals));
    EXPECT_EQ(totals.values()[0].toInt(), 2);
    EXPECT_EQ(shown, 2) << "the first search's count was shown";
}

// A dataset may carry an aggregate of its own (a cheaper form of the same figures): it is asked
// with the items and the opened statement and runs over the same parameters; an empty answer
// leaves the plain aggregate over the statement.
TEST_F(TotalsTest, ADataSetsOwnAggregateRunsOverTheSameParameters)
{
    struct Case {
        const char *what;
        const char *aggregate;  // %1: the opened statement
        int count;
        double sum;
    } cases[] = {
        {"its own", "SELECT COUNT(*) * 10, SUM(L.SATIS_FIYATI) * 10 FROM (%1) L", 40, 1.5 * 10 * 10},
        {"none: the plain one", "", 4, 1.5 * 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto d = query("SELECT * FROM T_STOK WHERE FRM_ID = 1 AND STOK_ID <= :N");
        d->setParam("N", 4);
        std::vector<ds::Totals::Item> asked;
        ds::Totals::setAggregate(*d, [&](const std::vector<ds::Totals::Item> &items, const QString &select) {
            asked = items;
            return QString::fromUtf8(c.aggregate).isEmpty() ? QString() : QString::fromUtf8(c.aggregate).arg(select);
        });
        ds::Totals totals(*d);
        totals.setItems({{Kind::Count, {}}, {Kind::Sum, "SATIS_FIYATI"}});
        d->open();
        ASSERT_TRUE(waitReady(totals)) << totals.error().toStdString();
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[1].field, "SATIS_FIYATI");
        EXPECT_EQ(totals.values()[0].toInt(), c.count);
        EXPECT_DOUBLE_EQ(totals.values()[1].toDouble(), c.sum);
    }
}
