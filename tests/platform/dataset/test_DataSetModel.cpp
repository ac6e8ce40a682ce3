// The grid model over a dataset, checked by Qt's own model tester through every kind of change.

#include "DataSetFixture.h"
#include "QtWarnings.h"

#include "platform/dataset/DataSetModel.h"
#include "platform/dataset/DataSource.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <optional>

using ds::DataSet;
using ds::DataSetModel;

namespace {

// Fixture that turns every Qt warning raised during a test into a failure; the model tester
// reports its findings that way, so any model rule broken anywhere in a test body fails that test.
class DataSetModelTest : public DataSetTest {
protected:
    // Capture starts before the test body, so warnings from building the model and the tester are
    // caught too.
    void SetUp() override { reports.emplace(); }
    void TearDown() override
    {
        // Every collected message is joined one per line, so a failure lists all tester complaints
        // at once, not just the first.
        EXPECT_TRUE(reports->messages().isEmpty()) << reports->messages().join(QLatin1Char('\n')).toStdString();
        // Reset after the check so the captured list is read before the capture object is
        // destroyed.
        reports.reset();
    }
    std::optional<QtWarnings> reports;  // the tester reports through qWarning: each is a failure
};

} // namespace

// One table dataset is taken through its whole life while the tester watches, so each row insert,
// removal, reset and fetch the model signals is checked against the rows it then reports.
TEST_F(DataSetModelTest, FollowsOpenScrollInsertPostDeleteCancelClose)
{
    addStocks(600);
    auto d = table(QStringLiteral("T_STOK"), QStringLiteral("SELECT * FROM T_STOK ORDER BY STOK_ID"));
    // The key comes from the generator only at post, so the new row's key cell is filled only
    // after the post below.
    d->setGenerator(QStringLiteral("STOK_ID"), QStringLiteral("T_STOK_STOK_ID_GEN"), ds::GeneratorWhen::OnPost);
    d->setDisplayFormat(QStringLiteral("SATIS_FIYATI"), QStringLiteral("###,###,##0.00"));
    DataSetModel model(d.get());
    // Warning mode lets the test go on after a violation; the message lands in reports and fails
    // the test at teardown.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy current(&model, &DataSetModel::currentRowChanged);

    d->open();
    // Right after open only one row is shown; the rest arrive through canFetchMore and fetchMore
    // as a view asks for them.
    EXPECT_EQ(model.rowCount(), 1) << "rows come as the view asks";
    const int name = model.columnOf(QStringLiteral("STOK_ADI"));
    const int price = model.columnOf(QStringLiteral("SATIS_FIYATI"));
    const int key = model.columnOf(QStringLiteral("STOK_ID"));
    EXPECT_EQ(model.columnCount(), 23);
    EXPECT_EQ(model.headerData(name, Qt::Horizontal).toString(), QStringLiteral("STOK_ADI"));
    // Display role applies the format, so 1.5 shows as "1,50" with comma decimals; edit role gives
    // "1,5" without the forced two places.
    EXPECT_EQ(model.data(model.index(0, price)).toString(), QStringLiteral("1,50"));
    EXPECT_EQ(model.data(model.index(0, price), Qt::EditRole).toString(), QStringLiteral("1,5"));
    EXPECT_TRUE(model.canFetchMore(QModelIndex()));
    model.fetchMore(QModelIndex());
    EXPECT_GT(model.rowCount(), 1);
    // One fetchMore brings more rows but not all 600, so fetching is done in batches.
    EXPECT_LT(model.rowCount(), 600);

    // Scrolling either way keeps both in step.
    d->setRecNo(10);
    // Model rows are zero-based and recNo is one-based: recNo 10 is row 9, and row 20 below is
    // recNo 21.
    EXPECT_EQ(current.last().at(0).toInt(), 9);
    model.setCurrentRow(20);
    EXPECT_EQ(d->recNo(), 21);
    d->last();
    // last() forces every row to load, so all 600 are shown and nothing is left to fetch.
    EXPECT_EQ(model.rowCount(), 600);
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));
    EXPECT_EQ(current.last().at(0).toInt(), 599);

    // A new row typed into the grid.
    model.setCurrentRow(20);
    // Inserting at current row 20 puts the blank row at index 20 and raises the count to 601.
    d->insert();
    EXPECT_EQ(model.rowCount(), 601);
    EXPECT_EQ(model.data(model.index(20, name)).toString(), QString());
    EXPECT_TRUE(model.setData(model.index(20, name), QStringLiteral("YENİ")));
    EXPECT_TRUE(model.setData(model.index(20, price), QStringLiteral("1234,5")));
    // The typed "1234,5" reads back through the display format as "1.234,50".
    EXPECT_EQ(model.data(model.index(20, price)).toString(), QStringLiteral("1.234,50"));
    d->post();
    EXPECT_FALSE(model.data(model.index(20, key)).toString().isEmpty()) << "the drawn key shows";
    // ValueRole returns the field's raw value, unformatted, and it equals what the dataset holds.
    EXPECT_EQ(model.data(model.index(20, key), DataSetModel::ValueRole), d->fieldByName(QStringLiteral("STOK_ID"))->value());

    // Editing a cell of another row moves there; leaving the row posts it.
    EXPECT_TRUE(model.setData(model.index(5, price), QStringLiteral("12,5")));
    // setData on row 5 moved the dataset to recNo 6 and put it into edit.
    EXPECT_EQ(d->recNo(), 6);
    EXPECT_EQ(d->state(), DataSet::Edit);
    model.setCurrentRow(7);
    EXPECT_EQ(d->state(), DataSet::Browse);
    // The post on leaving the row is checked in the database itself; row 5 is expected to hold
    // STOK_ID 6.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT SATIS_FIYATI FROM T_STOK WHERE STOK_ID = 6")).toDouble(), 12.5);

    d->remove();
    // remove deletes the current row, recNo 8, bringing the count back to 600.
    EXPECT_EQ(model.rowCount(), 600);
    d->append();
    EXPECT_EQ(model.rowCount(), 601);
    // cancel drops the appended row without posting it, so the count returns to 600.
    d->cancel();
    EXPECT_EQ(model.rowCount(), 600);
    d->refresh();
    d->close();
    // Closing empties both axes; reopening shows one row again, as at the first open.
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    d->open();
    EXPECT_EQ(model.rowCount(), 1);
}

// Cells are editable only when the dataset can write: a query is read-only, and a field marked
// read-only blocks its column. With autoEdit off, cells still show as editable, but setData will
// not start an edit.
TEST_F(DataSetModelTest, CellsAreEditableOnlyWhereTheDataSetCanWrite)
{
    addStocks(2);
    auto q = query(QStringLiteral("SELECT * FROM T_STOK"));
    auto t = table(QStringLiteral("T_STOK"), QStringLiteral("SELECT * FROM T_STOK"));
    ds::DataSource source(t.get());
    source.setAutoEdit(false);
    DataSetModel readOnly(q.get());
    DataSetModel noAutoEdit(&source);
    q->open();
    t->open();
    // Fields exist only after open, so the read-only mark is set after t->open().
    t->fieldByName(QStringLiteral("STOK_KODU"))->setReadOnly(true);
    const QModelIndex cell = readOnly.index(0, readOnly.columnOf(QStringLiteral("STOK_ADI")));
    EXPECT_FALSE(readOnly.flags(cell) & Qt::ItemIsEditable);
    EXPECT_FALSE(readOnly.setData(cell, QStringLiteral("X")));
    EXPECT_TRUE(noAutoEdit.flags(noAutoEdit.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(noAutoEdit.flags(noAutoEdit.index(0, noAutoEdit.columnOf(QStringLiteral("STOK_KODU")))) & Qt::ItemIsEditable);
    EXPECT_FALSE(noAutoEdit.setData(noAutoEdit.index(0, 0), 5)) << "autoEdit off: the grid does not start an edit";
    // The refused setData left the table in browse; no edit was begun.
    EXPECT_EQ(t->state(), DataSet::Browse);
}

// Pointing the DataSource at another dataset makes the model take the new rows and columns, and
// destroying that dataset empties the model.
TEST_F(DataSetModelTest, ASourcePointedAtAnotherDataSetResetsTheModel)
{
    addStocks(3);
    auto a = query(QStringLiteral("SELECT STOK_ID FROM T_STOK"));
    auto b = query(QStringLiteral("SELECT STOK_ID, STOK_ADI FROM T_STOK WHERE STOK_ID = 1"));
    a->open();
    b->open();
    ds::DataSource source(a.get());
    DataSetModel model(&source);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    // Asked before counting rows; right after open only one row is shown, as in the first test,
    // yet three are expected here.
    a->recordCount();
    EXPECT_EQ(model.rowCount(), 3);
    source.setDataSet(b.get());
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.columnCount(), 2);
    // Destroying the dataset the source points at leaves the model with zero rows.
    b.reset();
    EXPECT_EQ(model.rowCount(), 0);
}
