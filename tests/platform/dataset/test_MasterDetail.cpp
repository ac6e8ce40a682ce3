// A detail follows its master's current row: headers -> lines -> totals of the current line's
// document, the chain the document windows stand on.

#include "DataSetFixture.h"

#include "platform/dataset/DataSource.h"

using ds::DataSet;
using ds::DataSource;
using ds::GeneratorWhen;

namespace {

// Three datasets are chained through two data sources. The lines take :BASLIK_ID from the current
// header row, and the totals take it from the current line row. So moving a master re-runs what
// hangs below it.
class MasterDetailTest : public DataSetTest {
protected:
    void SetUp() override
    {
        addStocks(1);
        db.exec(QStringLiteral("UPDATE T_STOK SET KDV = 0"));  // line total = quantity * 10
        // Document 1 with three lines, document 2 with one.
        for (int id : {1, 2})
            db.exec(QStringLiteral("INSERT INTO T_STOK_BASLIK (BASLIK_ID, FRM_ID, TURU_ID, KDV_ID) VALUES (:I, 1, 1, 1)"), {{"I", id}});
        // Each line has quantity 2 at price 10. Document 1 therefore totals 3 × 20 = 60 and
        // document 2 totals 20.
        for (int baslik : {1, 1, 1, 2})
            addLine(baslik, 2);
        // With the generator past 100, the first new header gets 101, clear of ids 1 and 2 written
        // directly above.
        advanceGenerator(QStringLiteral("T_STOK_BASLIK_BASLIK_ID_GEN"), 100);

        headers = table(QStringLiteral("T_STOK_BASLIK"), QStringLiteral("SELECT * FROM T_STOK_BASLIK ORDER BY BASLIK_ID"));
        // A header key is assigned on append, so a new header can pass its key to the lines at
        // once. Line keys come only on post.
        headers->setGenerator(QStringLiteral("BASLIK_ID"), QStringLiteral("T_STOK_BASLIK_BASLIK_ID_GEN"), GeneratorWhen::OnNewRecord);
        headers->beforePost = [](DataSet &h) { h.fieldByName(QStringLiteral("FRM_ID"))->setAsInteger(1); };
        dsHeaders = std::make_unique<DataSource>(headers.get());

        lines = table(QStringLiteral("T_STOK_HAREKET"),
                      QStringLiteral("SELECT * FROM T_STOK_HAREKET WHERE BASLIK_ID = :BASLIK_ID ORDER BY SN"));
        lines->setGenerator(QStringLiteral("SN"), QStringLiteral("T_STOK_HAREKET_SN_GEN"), GeneratorWhen::OnPost);
        lines->setMasterSource(dsHeaders.get());
        // An appended line gets its document key only here, copied from the current header just
        // before posting. Until then the totals query has no key and counts nothing, as the second
        // test checks.
        lines->beforePost = [this](DataSet &l) {
            l.fieldByName(QStringLiteral("BASLIK_ID"))->setAsString(headers->fieldByName(QStringLiteral("BASLIK_ID"))->asString());
        };
        dsLines = std::make_unique<DataSource>(lines.get());

        totals = query(QStringLiteral("SELECT COUNT(*) AS T_KAYIT, SUM(GENEL_TUTAR) AS T_GENEL_TUTAR "
                                      "FROM T_STOK_HAREKET WHERE BASLIK_ID = :BASLIK_ID"));
        totals->setMasterSource(dsLines.get());

        // As the data module does: opening a dataset opens its dependants.
        headers->afterOpen = [this](DataSet &) { lines->open(); };
        // Opening the headers opens the lines and then the totals, in that order. Each one takes
        // its parameter from its master's current row.
        lines->afterOpen = [this](DataSet &) { totals->open(); };
    }

    void addLine(int baslik, double quantity)
    {
        db.exec(QStringLiteral("INSERT INTO T_STOK_HAREKET (BASLIK_ID, STOK_ID, GIREN, FIYAT) VALUES (:B, 1, :Q, 10)"),
                {{"B", baslik}, {"Q", quantity}});
    }

    // Leaving out the sum expects SQL's SUM over no rows, which arrives as an invalid value rather
    // than zero.
    void expectTotals(int count, QVariant sum = QVariant())
    {
        EXPECT_EQ(totals->fieldByName(QStringLiteral("T_KAYIT"))->asInteger(), count);
        const QVariant actual = totals->fieldByName(QStringLiteral("T_GENEL_TUTAR"))->value();
        if (sum.isValid())
            EXPECT_EQ(actual.toDouble(), sum.toDouble());
        else
            EXPECT_FALSE(actual.isValid()) << "sum is " << actual.toString().toStdString();
    }

    std::unique_ptr<DataSet> headers, lines, totals;
    std::unique_ptr<DataSource> dsHeaders, dsLines;
};

} // namespace

TEST_F(MasterDetailTest, DetailsFollowTheMastersCurrentRow)
{
    headers->open();
    EXPECT_EQ(lines->recordCount(), 3);
    expectTotals(3, 60.0);

    headers->next();
    EXPECT_EQ(lines->recordCount(), 1);
    expectTotals(1, 20.0);

    headers->first();
    EXPECT_EQ(lines->recordCount(), 3);

    // Another line written elsewhere shows once the master's row is posted (or refreshed).
    addLine(1, 1);
    headers->edit();
    headers->fieldByName(QStringLiteral("ACIKLAMA"))->setAsString(QStringLiteral("not"));
    headers->post();
    EXPECT_EQ(lines->recordCount(), 4);
    addLine(1, 1);
    headers->refresh();
    EXPECT_EQ(lines->recordCount(), 5);
    expectTotals(5, 80.0);
}

TEST_F(MasterDetailTest, ANewUnpostedRowHasNoDetailRowsAndEmptyTotals)
{
    headers->open();

    // A new header has its key already, and no lines.
    headers->append();
    EXPECT_EQ(headers->fieldByName(QStringLiteral("BASLIK_ID"))->asInteger(), 101);
    EXPECT_TRUE(lines->isEmpty());
    expectTotals(0);

    headers->cancel();
    EXPECT_EQ(lines->recordCount(), 3) << "back on document 1";

    headers->first();
    expectTotals(3, 60.0);
    // A new line has no document key until it is posted.
    lines->append();
    // The unposted line leaves the totals without a key. After posting, the totals are 60 + 5 × 10
    // = 110.
    expectTotals(0);
    lines->fieldByName(QStringLiteral("STOK_ID"))->setAsInteger(1);
    lines->fieldByName(QStringLiteral("GIREN"))->setAsFloat(5);
    lines->fieldByName(QStringLiteral("FIYAT"))->setAsFloat(10);
    lines->post();
    expectTotals(4, 110.0);

    lines->append();
    expectTotals(0);
    lines->cancel();
    expectTotals(4, 110.0);

    // remove deletes the current line, the one posted above, so the totals fall back by 50.
    lines->remove();
    expectTotals(3, 60.0);
}

TEST_F(MasterDetailTest, AnEmptyOrClosedMasterGivesEmptyDetails)
{
    headers->sql().clear();
    headers->sql() << QStringLiteral("SELECT * FROM T_STOK_BASLIK WHERE BASLIK_ID < 0");
    headers->open();
    EXPECT_TRUE(lines->isEmpty());
    expectTotals(0);

    headers->close();
    headers->sql().clear();
    headers->sql() << QStringLiteral("SELECT * FROM T_STOK_BASLIK ORDER BY BASLIK_ID");
    headers->open();
    expectTotals(3, 60.0);
    // Closing the master leaves the lines open but empty, instead of closing them.
    headers->close();
    EXPECT_TRUE(lines->isActive());
    EXPECT_TRUE(lines->isEmpty());
    expectTotals(0);
}

TEST_F(MasterDetailTest, AClosedDetailStaysClosedAndOpensWithTheMastersRow)
{
    // Without the hook the lines stay closed, and moving the master does not open them. Opening
    // them later binds the current header: document 2, with one line.
    headers->afterOpen = nullptr;
    headers->open();
    headers->next();
    EXPECT_FALSE(lines->isActive());
    lines->open();
    EXPECT_EQ(lines->recordCount(), 1) << "parameters taken from the master on open";

    lines->close();
    headers->first();
    EXPECT_FALSE(lines->isActive());
}

TEST_F(MasterDetailTest, TheSourceCanBePointedAtAnotherDataSet)
{
    headers->open();
    auto second = table(QStringLiteral("T_STOK_BASLIK"), QStringLiteral("SELECT * FROM T_STOK_BASLIK WHERE BASLIK_ID = 2"));
    second->open();
    // Repointing the source makes second the master at once, and moves of headers no longer count.
    dsHeaders->setDataSet(second.get());
    EXPECT_EQ(lines->recordCount(), 1);
    headers->first();  // no longer the master
    EXPECT_EQ(lines->recordCount(), 1);
    // Once detached, the lines keep the last parameter they were given, so pointing the source
    // back changes nothing.
    lines->setMasterSource(nullptr);
    dsHeaders->setDataSet(headers.get());
    EXPECT_EQ(lines->recordCount(), 1) << "detached: the parameter stays";
}
