// The grid: columns and the layout file, the filter row, the footer, the hooks, Enter, the
// current row kept in step with the dataset, and editing beside a navigator.

#include "DataUiFixture.h"
#include "QtWarnings.h"
#include "Typing.h"

#include "platform/dataset/DataSetModel.h"
#include "platform/ui/Application.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridColumn.h"
#include "platform/ui/GridModel.h"
#include "platform/ui/Navigator.h"
#include "platform/dataset/Refusal.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

#include <dlfcn.h>
#include <execinfo.h>
#include <utility>

using ds::DataSet;
using ui::Grid;
using ui::GridColumn;

namespace {

// Logical column of a field in the grid's data model, which is also its header section; the visual
// position can differ after a column is dragged.
int logical(const Grid &grid, const QString &field)
{
    return grid.gridModel()->dataModel()->columnOf(field);
}

// Field names of the shown columns, left to right.
QStringList shownColumns(const Grid &grid)
{
    // Walks visual positions, maps each to its logical section and skips hidden ones, so the order
    // reflects dragged columns.
    const QHeaderView *h = grid.view()->horizontalHeader();
    QStringList names;
    for (int v = 0; v < h->count(); ++v)
        if (const int l = h->logicalIndex(v); !h->isSectionHidden(l))
            names << grid.gridModel()->dataModel()->fieldAt(l)->fieldName();
    return names;
}

// Reads the width by logical section, so it is the field's own width wherever the column was
// moved.
int columnWidth(const Grid &grid, const QString &field)
{
    return grid.view()->horizontalHeader()->sectionSize(logical(grid, field));
}

// The texts of one column, top to bottom, as the view shows them.
QStringList shownTexts(const Grid &grid, const QString &field)
{
    // Reads through the view's model, which under a filter holds fewer rows than the dataset, so
    // the texts are what the user sees. The column is taken as the field's logical index.
    const QAbstractItemModel *m = grid.view()->model();
    QStringList texts;
    for (int r = 0; r < m->rowCount(); ++r)
        texts << m->index(r, logical(grid, field)).data().toString();
    return texts;
}

// The row is a row of the view's model, not a dataset row; under a filter the two differ.
QModelIndex cell(const Grid &grid, int viewRow, const QString &field)
{
    return grid.view()->model()->index(viewRow, logical(grid, field));
}

// Finds a popup-menu item by its exact text. A missing item fails the test and yields nullptr.
QAction *menuAction(const Grid &grid, const QString &text)
{
    for (QAction *a : grid.popupMenu()->actions())
        if (a->text() == text)
            return a;
    ADD_FAILURE() << "no menu item " << text.toStdString();
    return nullptr;
}

// The editor open in the grid, if any.
QLineEdit *openEditor(const Grid &grid)
{
    // The cell editor is a QLineEdit inside the viewport. Hidden ones are skipped, so a closed
    // editor does not count as open.
    for (QLineEdit *e : grid.view()->viewport()->findChildren<QLineEdit *>())
        if (e->isVisible())
            return e;
    return nullptr;
}

void show(Grid &grid)
{
    // 700 by 300 leaves room for the few rows these tests use, so every row is read and drawn.
    grid.resize(700, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QCoreApplication::processEvents();  // the view reads the rows it has room for
}

} // namespace

class GridTest : public DataUiTest {
protected:
    // Members are built in declaration order, so stok exists before the DataSource that holds it,
    // and the source is destroyed first.
    std::unique_ptr<DataSet> stok = table("T_STOK");
    ds::DataSource source{stok.get()};

    // Stock cards 1..n, "STOK 1", ..., price 1.5 * id, opened (which reads the first row only).
    void openStocks(int n)
    {
        // Prices are 1.5 times the id: three cards give 1.5, 3 and 4.5, a sum of 9.
        for (int id = 1; id <= n; ++id)
            addStock(id, QStringLiteral("STOK %1").arg(id), 1.5 * id);
        stok->open();
    }
};

// A layout saved from the popup menu is applied to the next grid built the same way: column order,
// widths and hidden columns, and it survives reopening the dataset.
TEST_F(GridTest, LayoutFileKeepsColumnOrderWidthsAndHiddenColumns)
{
    openStocks(2);
    QTemporaryDir dir;
    // The "ini" folder does not exist yet, so saving must create it.
    const QString path = dir.filePath("ini/L_Stok.ini");  // no ini folder yet
    const QStringList columns{"STOK_ID", "STOK_KODU", "STOK_ADI", "SATIS_FIYATI"};
    // Columns and a width are set first, then the layout file is read, and only then is data
    // attached. Both grids are built in this order.
    const auto makeGrid = [&](Grid &grid) {
        grid.setColumns(columns);
        grid.column("STOK_KODU")->setWidth(86);
        grid.setLayoutFile(path);
        grid.restoreLayout();
        grid.setDataSource(&source);
    };
    {
        Grid first;
        makeGrid(first);
        ASSERT_EQ(shownColumns(first), columns) << "a missing file leaves the columns as made";
        ASSERT_EQ(columnWidth(first, "STOK_KODU"), 86);

        // As the user does it: drag a column, widen one, untick one in the box, "Kaydet".
        QHeaderView *header = first.view()->horizontalHeader();
        // Moves STOK_ADI to the first visual position, as a drag would.
        header->moveSection(header->visualIndex(logical(first, "STOK_ADI")), 0);
        header->resizeSection(logical(first, "STOK_KODU"), 123);
        menuAction(first, "Özelleştir")->trigger();
        ASSERT_TRUE(first.isCustomizationVisible());
        const auto ticked = first.customizationList()->findItems("SATIS_FIYATI", Qt::MatchExactly);
        ASSERT_EQ(ticked.size(), 1);
        // Unticking in the customisation list hides the column at once, before anything is saved.
        ticked[0]->setCheckState(Qt::Unchecked);
        ASSERT_EQ(shownColumns(first), (QStringList{"STOK_ADI", "STOK_ID", "STOK_KODU"}));
        // "Kaydet" writes the layout file. The first grid is destroyed at the closing brace, so
        // the second reads only the file.
        menuAction(first, "Kaydet")->trigger();
    }

    Grid second;
    makeGrid(second);
    EXPECT_EQ(shownColumns(second), (QStringList{"STOK_ADI", "STOK_ID", "STOK_KODU"}));
    EXPECT_EQ(columnWidth(second, "STOK_KODU"), 123);
    EXPECT_FALSE(second.findColumn("SATIS_FIYATI")->isVisible());
    // Closing and reopening the dataset rebuilds the data columns; the restored order and hidden
    // column must be applied again.
    stok->close();
    stok->open();
    EXPECT_EQ(shownColumns(second), (QStringList{"STOK_ADI", "STOK_ID", "STOK_KODU"})) << "after a reopen";
}

TEST_F(GridTest, LayoutFileColumnsTheGridLacksAreIgnored)
{
    openStocks(1);
    QTemporaryDir dir;
    const QString path = dir.filePath("L_Test.ini");
    {
        // QSettings writes a group per column with its index, width and visibility. The file is
        // flushed when the object is destroyed at the closing brace, before the grids read it.
        QSettings file(path, QSettings::IniFormat);
        const struct {
            const char *name;
            int index;
            int width;
            bool visible;
        } saved[] = {{"YOK_BOYLE", 0, 50, true}, {"STOK_ADI", 1, 150, true}, {"STOK_ID", 2, 40, false}};
        for (const auto &s : saved) {
            file.beginGroup(s.name);
            file.setValue("Index", s.index);
            file.setValue("Width", s.width);
            file.setValue("Visible", s.visible);
            file.endGroup();
        }
    }

    Grid named;
    named.setColumns({"STOK_ID", "STOK_KODU", "STOK_ADI"});
    named.setLayoutFile(path);
    named.restoreLayout();
    named.setDataSource(&source);
    // The unknown YOK_BOYLE group is skipped. STOK_ADI goes first at its width, STOK_ID is hidden,
    // and STOK_KODU, absent from the file, keeps its place after them.
    EXPECT_EQ(shownColumns(named), (QStringList{"STOK_ADI", "STOK_KODU"}));
    EXPECT_EQ(columnWidth(named, "STOK_ADI"), 150);

    // Without a column list the columns are the fields; the file applies once they are known.
    Grid all;
    all.setLayoutFile(path);
    all.restoreLayout();
    all.setDataSource(&source);
    const QStringList shown = shownColumns(all);
    EXPECT_EQ(shown.value(0), QStringLiteral("STOK_ADI"));
    EXPECT_FALSE(shown.contains("STOK_ID"));
    EXPECT_EQ(shown.size(), stok->fieldCount() - 1);
}

TEST_F(GridTest, FilterRowMatchesTextByTurkishCaseOverEveryRow)
{
    const QStringList names{"ILIK SU", "ılık çay", "İNCİR", "incir reçeli", "KIRMIZI"};
    for (int i = 0; i < names.size(); ++i)
        addStock(i + 1, names[i]);
    stok->open();
    Grid grid;
    grid.setColumns({"STOK_KODU", "STOK_ADI"});
    grid.setFilterRowVisible(true);
    grid.setDataSource(&source);
    QLineEdit *box = grid.filterEditor("STOK_ADI");
    ASSERT_NE(box, nullptr);

    const struct Case {
        const char *typed;
        QStringList shown;
    } cases[] = {
        {"ı", {"ILIK SU", "ılık çay", "KIRMIZI"}},
        {"I", {"ILIK SU", "ılık çay", "KIRMIZI"}},
        {"i", {"İNCİR", "incir reçeli"}},
        {"İ", {"İNCİR", "incir reçeli"}},
        {"ÇAY", {"ılık çay"}},
        {"", names},
    };
    for (const Case &c : cases) {
        // Select-all then typing replaces the filter text. For the empty case, Backspace deletes
        // the selection instead.
        box->selectAll();
        if (*c.typed)
            typeText(box, QString::fromUtf8(c.typed));
        else
            QTest::keyClick(box, Qt::Key_Backspace);

        EXPECT_EQ(shownTexts(grid, "STOK_ADI"), c.shown) << c.typed;
        // The dataset stands on a row the grid shows.
        EXPECT_TRUE(c.shown.contains(stok->fieldByName("STOK_ADI")->asString())) << c.typed;
    }
}

// The footer totals are computed over every row in the database and follow posts, deletes and the
// filter, without the dataset fetching more rows.
TEST_F(GridTest, FooterSumsAndCountsFollowPostAndDeleteWithoutReadingTheRows)
{
    openStocks(3);  // 1,5 + 3 + 4,5
    // The generator fills STOK_ID when a row is appended, so the append below can be posted.
    stok->setGenerator("STOK_ID", "T_STOK_STOK_ID_GEN", ds::GeneratorWhen::OnNewRecord);
    Grid grid;
    grid.setColumns({"STOK_ADI", "SATIS_FIYATI"});
    grid.column("STOK_ADI")->setSummary(GridColumn::Summary::Count);
    grid.column("SATIS_FIYATI")->setSummary(GridColumn::Summary::Sum, "###,###,##0.00");
    grid.setFooterVisible(true);
    grid.setDataSource(&source);
    // The figures come from the database in the background: wait for them, as the footer does.
    const auto footer = [&] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !grid.isFooterPending(); }, 20000));
        return std::pair(grid.footerText("STOK_ADI"), grid.footerText("SATIS_FIYATI"));
    };

    // Only the first row is fetched, yet the count and sum cover all three: 1.5 + 3 + 4.5 = 9,00.
    EXPECT_EQ(footer(), std::pair(QString("3"), QString("9,00"))) << "every row, not just those read";
    EXPECT_EQ(stok->fetchedCount(), 1) << "the footer read no rows of its own";

    stok->append();
    stok->fieldByName("FRM_ID")->setAsInteger(1);
    stok->fieldByName("SATIS_FIYATI")->setAsFloat(1000);
    stok->post();
    // The appended 1000 gives 4 rows and 9 + 1000 = 1.009,00.
    EXPECT_EQ(footer(), std::pair(QString("4"), QString("1.009,00")));

    stok->first();
    stok->edit();
    stok->fieldByName("SATIS_FIYATI")->setAsFloat(10.5);
    stok->post();
    // The first card goes from 1.5 to 10.5, adding 9: 1.018,00.
    EXPECT_EQ(footer(), std::pair(QString("4"), QString("1.018,00")));

    stok->remove();
    // Removing that card takes away 10.5: 3 rows and 1.007,50.
    EXPECT_EQ(footer(), std::pair(QString("3"), QString("1.007,50")));

    // The filter matches "STOK 3" regardless of case, so the footer covers that one row: 1 and
    // 4,50.
    grid.setFilterText("STOK_ADI", "stok 3");
    EXPECT_EQ(footer(), std::pair(QString("1"), QString("4,50"))) << "the rows the filter lets through";
    grid.clearFilter();
    EXPECT_EQ(footer(), std::pair(QString("3"), QString("1.007,50")));
}

TEST_F(GridTest, BeforeEditHookMayRefuseAnEditor)
{
    openStocks(2);
    Grid grid;
    grid.setColumns({"STOK_KODU", "STOK_ADI"});
    grid.setDataSource(&source);
    QList<std::pair<int, QString>> asked;
    // The hook gets the dataset row and field of each editor the grid is about to open. Returning
    // false keeps the editor closed.
    grid.setBeforeEditHook([&](int row, const QString &field) {
        asked.append({row, field});
        return field != "STOK_KODU";
    });
    show(grid);

    grid.view()->setCurrentIndex(cell(grid, 1, "STOK_KODU"));
    QTest::keyClick(grid.view(), Qt::Key_F2);
    // F2 on STOK_KODU asks the hook, which refuses, so no editor opens.
    EXPECT_EQ(openEditor(grid), nullptr);

    grid.view()->setCurrentIndex(cell(grid, 1, "STOK_ADI"));
    QTest::keyClick(grid.view(), Qt::Key_F2);
    ASSERT_NE(openEditor(grid), nullptr);
    EXPECT_EQ(openEditor(grid)->text(), QStringLiteral("STOK 2"));

    // The hook is asked once per attempt, in order, with dataset row 1 both times.
    EXPECT_EQ(asked, (QList<std::pair<int, QString>>{{1, "STOK_KODU"}, {1, "STOK_ADI"}}));
}

TEST_F(GridTest, EnterCommitsAndMovesToTheNextEditableCellWrappingToTheNextRow)
{
    openStocks(2);
    Grid grid;
    grid.setColumns({"STOK_KODU", "STOK_ADI", "SATIS_FIYATI", "STOK_ID"});
    // A read-only column and a hidden one are both passed over by Enter.
    grid.column("STOK_ADI")->setReadOnly(true);
    grid.column("STOK_ID")->setVisible(false);
    grid.setEnterMovesToNextCell(true);
    grid.setDataSource(&source);
    show(grid);
    grid.view()->setCurrentIndex(cell(grid, 0, "STOK_KODU"));
    QTest::keyClick(grid.view(), Qt::Key_F2);

    // Types into the open editor and presses Enter. The ASSERT only returns from the lambda.
    const auto typeAndEnter = [&](const QString &text) {
        QLineEdit *editor = openEditor(grid);
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        typeText(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    };
    typeAndEnter("X1");
    EXPECT_EQ(stok->fieldByName("STOK_KODU")->asString(), QStringLiteral("X1"));
    // From STOK_KODU, Enter skips read-only STOK_ADI and lands on SATIS_FIYATI.
    EXPECT_EQ(grid.view()->currentIndex(), cell(grid, 0, "SATIS_FIYATI")) << "the read-only column is passed";

    typeAndEnter("7,5");
    // After the last editable cell, Enter wraps to the next row's first editable cell. It opens
    // the editor there and moves the dataset to its second row (recNo counts from 1).
    EXPECT_EQ(grid.view()->currentIndex(), cell(grid, 1, "STOK_KODU"));
    EXPECT_NE(openEditor(grid), nullptr);
    EXPECT_EQ(stok->recNo(), 2);
    // Leaving the row posted it.
    EXPECT_EQ(db.row("SELECT STOK_KODU, SATIS_FIYATI FROM T_STOK WHERE STOK_ID = 1"),
              (QVariantMap{{"STOK_KODU", "X1"}, {"SATIS_FIYATI", 7.5}}));
}

TEST_F(GridTest, AFieldsRefusalKeepsTheCellEditorOpen)
{
    addStock(1, "ÇAY", 0, 7);
    stok->open();
    Grid grid;
    grid.setColumns({"STOK_ADI", "KISA_YOL"});
    grid.setDataSource(&source);
    show(grid);
    grid.view()->setCurrentIndex(cell(grid, 0, "KISA_YOL"));
    QTest::keyClick(grid.view(), Qt::Key_F2);
    QLineEdit *editor = openEditor(grid);
    ASSERT_NE(editor, nullptr);

    editor->selectAll();
    typeText(editor, "abc");
    QTest::keyClick(editor, Qt::Key_Return);

    // A text the integer field refuses raises one box, and the field keeps 7.
    EXPECT_EQ(boxes.texts(), QStringList{"'abc' geçerli bir tam sayı değil"});
    boxes.clear();
    // The same editor object stays open with the refused text, for the user to correct.
    EXPECT_EQ(openEditor(grid), editor);
    EXPECT_EQ(stok->fieldByName("KISA_YOL")->asInteger(), 7);
}

TEST_F(GridTest, CurrentRowIsKeptInStepWithTheDatasetBothWays)
{
    openStocks(3);
    Grid grid;
    grid.setReadOnly(true);
    grid.setColumns({"STOK_KODU", "STOK_ADI"});
    grid.setDataSource(&source);
    // rowOf maps a view index to a dataset row, 0-based; recNo counts from 1.
    const auto gridRow = [&] { return grid.rowOf(grid.view()->currentIndex()); };
    EXPECT_EQ(gridRow(), 0);

    stok->next();
    EXPECT_EQ(gridRow(), 1);
    stok->last();
    EXPECT_EQ(gridRow(), 2);

    // Choosing view row 0 moves the dataset to its first record.
    grid.view()->setCurrentIndex(cell(grid, 0, "STOK_ADI"));
    EXPECT_EQ(stok->recNo(), 1);

    // Under a filter the grid's rows are not the dataset's.
    grid.setFilterText("STOK_ADI", "3");
    // Only "STOK 3" passes the filter. It is view row 0, yet the dataset stands on record 3.
    EXPECT_EQ(grid.view()->currentIndex().row(), 0);
    EXPECT_EQ(stok->recNo(), 3);
    grid.setFilterText("STOK_ADI", "");
    // Clearing the filter keeps the dataset where it was, so the view's current row becomes 2.
    EXPECT_EQ(gridRow(), 2);
    stok->first();
    EXPECT_EQ(gridRow(), 0);
}

TEST_F(GridTest, FontHookIsAskedForEachDrawnCellWithItsDatasetRow)
{
    openStocks(3);
    Grid grid;
    grid.setColumns({"STOK_KODU", "STOK_ADI", "SATIS_FIYATI"});
    // A hidden column is never drawn, so the hook is never asked for SATIS_FIYATI.
    grid.column("SATIS_FIYATI")->setVisible(false);
    grid.setDataSource(&source);
    QSet<std::pair<int, QString>> drawn;
    grid.setCellFontHook([&](int row, const QString &field, QFont &font) {
        drawn.insert({row, field});
        font.setStrikeOut(row == 1);
    });
    show(grid);
    // Showing the grid made the view fetch all three rows, beyond the one read on open.
    ASSERT_EQ(stok->fetchedCount(), 3) << "the view read on from the first row";

    drawn.clear();
    // Clearing the set first means only this paint's calls are counted. grab paints every visible
    // cell, asking the hook once per cell.
    grid.grab();
    EXPECT_EQ(drawn, (QSet<std::pair<int, QString>>{{0, "STOK_KODU"}, {0, "STOK_ADI"}, {1, "STOK_KODU"},
                                                    {1, "STOK_ADI"}, {2, "STOK_KODU"}, {2, "STOK_ADI"}}));

    grid.setFilterText("STOK_ADI", "3");
    drawn.clear();
    grid.grab();
    // Under the filter the only drawn row is view row 0, yet the hook receives its dataset row 2.
    EXPECT_EQ(drawn, (QSet<std::pair<int, QString>>{{2, "STOK_KODU"}, {2, "STOK_ADI"}}));
}

TEST_F(GridTest, KeysAndDoubleClicksReachTheWindowWithTheRow)
{
    openStocks(3);
    Grid grid;
    grid.setReadOnly(true);
    grid.setColumns({"STOK_KODU", "STOK_ADI"});
    grid.setDataSource(&source);
    QList<int> keyRows;
    // Each key is reported with the dataset row it was pressed on. Accepting the event takes it
    // from the grid, so Key_A does not move the dataset.
    QObject::connect(&grid, &Grid::keyPressed, [&](int row, QKeyEvent *event) {
        keyRows << row;
        if (event->key() == Qt::Key_A)
            event->accept();  // taken by the window: the grid does nothing with it
    });
    QSignalSpy doubleClicks(&grid, &Grid::cellDoubleClicked);
    show(grid);
    stok->next();

    QTest::keyClick(grid.view(), Qt::Key_A);
    EXPECT_EQ(stok->recNo(), 2);
    QTest::keyClick(grid.view(), Qt::Key_Down);
    EXPECT_EQ(stok->recNo(), 3);
    // Both keys are reported on row 1: Down is reported before the grid moves to the next record.
    EXPECT_EQ(keyRows, (QList<int>{1, 1}));

    const QRect target = grid.view()->visualRect(cell(grid, 0, "STOK_ADI"));
    // The single click makes the row current before the double click; the signal carries view row
    // 0 and the field name.
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, target.center());
    QTest::mouseDClick(grid.view()->viewport(), Qt::LeftButton, {}, target.center());
    ASSERT_EQ(doubleClicks.count(), 1);
    EXPECT_EQ(doubleClicks[0][0].toInt(), 0);
    EXPECT_EQ(doubleClicks[0][1].toString(), QStringLiteral("STOK_ADI"));
}

// ---------------------------------------------------------------- editing with a navigator

namespace {

// How each editing case ends: the navigator's cancel or post, the window's save button, clicking
// another row, or the navigator's delete.
enum class Finish { Cancel, Post, WindowSave, LeaveRow, Delete };

} // namespace

// A units list as the window shows it: an editable grid and the navigator above it, the rows
// in key order. What is stored is read back in the same transaction.
class GridEditingTest : public DataUiTest {
protected:
    std::unique_ptr<DataSet> units = table("P_STOK_BIRIM");
    ds::DataSource source{units.get()};
    // Declared after units and source, so the window, which owns the navigator, grid and button,
    // is destroyed before the dataset they point to.
    QWidget window;
    ui::Navigator *nav = new ui::Navigator(&window);
    Grid *grid = new Grid(&window);
    QPushButton *save = new QPushButton(QStringLiteral("Kaydet"), &window);
    const QStringList seeded{"ADET", "KG", "KOLİ", "LT", "MT", "PAKET"};
    // Created in SetUp and reset in TearDown, so warnings are collected only during the test body
    // and checked before the fixture's own TearDown.
    std::optional<QtWarnings> warnings;  // each is a fault (Qt's model checks report that way)

    void SetUp() override
    {
        warnings.emplace();
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(nav);
        layout->addWidget(grid);
        layout->addWidget(save);
        // The save button posts through Application::guarded, as a window's button would, so a
        // refusal shows a box instead of escaping the click.
        QObject::connect(save, &QPushButton::clicked, [this] { ui::Application::guarded([this] { units->post(); }); });
        nav->setup(units.get(), {ui::Navigator::Insert, ui::Navigator::Delete, ui::Navigator::Edit, ui::Navigator::Post,
                                 ui::Navigator::Cancel, ui::Navigator::Refresh});
        // The data source is set before the dataset opens; the grid must pick up the rows when
        // open happens.
        grid->setDataSource(&source);
        units->open();
        window.resize(400, 400);
        window.show();
        // The window must be active for the typed keys to reach the grid and its editor.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        EXPECT_EQ(warnings->messages(), QStringList());
        warnings.reset();
        DataUiTest::TearDown();
    }

    // The rows as the view shows them once it has read what it has room for.
    QStringList shown() const
    {
        QCoreApplication::processEvents();
        return shownTexts(*grid, "BIRIM");
    }
    // Reads the units through a new query in the test's transaction, ordered like the grid, so
    // posted but uncommitted rows count.
    QStringList stored()
    {
        auto q = query("SELECT BIRIM FROM P_STOK_BIRIM ORDER BY BIRIM");
        QStringList names;
        for (q->open(); !q->eof(); q->next())
            names << q->fieldByName("BIRIM")->asString();
        return names;
    }
    void clickRow(int row)
    {
        // Events are processed first so the row has been laid out and its rectangle is valid.
        QCoreApplication::processEvents();
        const QRect target = grid->view()->visualRect(cell(*grid, row, "BIRIM"));
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, target.center());
    }
    void clickNav(const char *name) { QTest::mouseClick(nav->findChild<QToolButton *>(name), Qt::LeftButton); }
    // Typed as a person does: the first key opens the cell editor, the rest go into it.
    void typeInCell(const QString &text)
    {
        // The first key, sent to the view, opens the cell editor. The editor must hold focus, or
        // the remaining keys would go elsewhere.
        typeText(grid->view(), text.left(1));
        QLineEdit *editor = openEditor(*grid);
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->hasFocus());
        typeText(editor, text.mid(1));
    }
};

TEST_F(GridEditingTest, WhatTheGridShowsIsWhatIsStoredAfterPostCancelLeaveOrDelete)
{
    struct Case {
        const char *what;
        bool insert;    // "+" first; otherwise the typing goes into KG
        QString typed;  // left in the open cell editor
        Finish finish;
        QStringList expected;
    };
    // Each list is the seeded units plus or minus one, in key order, as the grid and the query
    // both show them.
    const QStringList withD{"ADET", "DDD", "KG", "KOLİ", "LT", "MT", "PAKET"};
    const QStringList withE{"ADET", "EEE", "KG", "KOLİ", "LT", "MT", "PAKET"};
    const QStringList withH{"ADET", "HHH", "KG", "KOLİ", "LT", "MT", "PAKET"};
    const QStringList gram{"ADET", "GRAM", "KOLİ", "LT", "MT", "PAKET"};
    const QStringList noKg{"ADET", "KOLİ", "LT", "MT", "PAKET"};
    const Case cases[] = {
        {"+ then ✗", true, "", Finish::Cancel, seeded},
        {"+, typing, ✗ with the editor open", true, "ZZZ", Finish::Cancel, seeded},
        {"+, typing, ✓ with the editor open", true, "DDD", Finish::Post, withD},
        {"+, typing, the window's save key", true, "HHH", Finish::WindowSave, withH},
        {"+, typing, another row clicked", true, "EEE", Finish::LeaveRow, withE},
        {"+, typing, - with the editor open", true, "FFF", Finish::Delete, seeded},
        {"a saved row, typing, ✗", false, "KGX", Finish::Cancel, seeded},
        {"a saved row, typing, ✓", false, "GRAM", Finish::Post, gram},
        {"a saved row, typing, another row clicked", false, "GRAM", Finish::LeaveRow, gram},
        {"a saved row, typing, -", false, "KGY", Finish::Delete, noKg},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Row 1 is KG, so an inserted row appears between ADET and KG.
        clickRow(1);  // KG: a new row comes between ADET and KG
        ASSERT_EQ(units->fieldByName("BIRIM")->asString(), "KG");
        if (c.insert)
            clickNav("navInsert");
        if (!c.typed.isEmpty())
            typeInCell(c.typed);
        switch (c.finish) {
        case Finish::Cancel: clickNav("navCancel"); break;
        case Finish::Post: clickNav("navPost"); break;
        case Finish::WindowSave: save->click(); break;  // as a window's key runs its button
        // After an insert, KG is at row 2 and row 3 is KOLİ; without one, row 2 is KOLİ. Either
        // way the click leaves the edited row for another saved one.
        case Finish::LeaveRow: clickRow(c.insert ? 3 : 2); break;
        case Finish::Delete:
            // The confirmation is answered Ok before the click, since the delete raises it as a
            // modal box.
            boxes.answer(QMessageBox::Ok);
            clickNav("navDelete");
            ASSERT_EQ(boxes.texts(), QStringList{"Kayıt silinsin mi?"});
            boxes.clear();
            break;
        }
        EXPECT_EQ(boxes.texts(), QStringList());
        // Every ending must leave Browse state and no open editor. The stored rows, the shown
        // rows, the rows after Refresh and those after a reopen must all agree.
        EXPECT_EQ(units->state(), DataSet::Browse);
        EXPECT_EQ(openEditor(*grid), nullptr);
        EXPECT_EQ(stored(), c.expected);
        EXPECT_EQ(shown(), c.expected);
        clickNav("navRefresh");
        EXPECT_EQ(shown(), c.expected);
        units->close();
        units->open();
        EXPECT_EQ(shown(), c.expected);

        // Rolling back while keeping the transaction undoes this case's writes, and the reopen
        // rereads the seeded units for the next case.
        units->transaction().rollbackRetaining();  // the seeded units for the next case
        units->close();
        units->open();
        boxes.clear();
    }
}

// The navigator's post writes the open cell editor first; a text the field refuses stops the
// post with the field's one error box and leaves the editor open with the text.
TEST_F(GridTest, PostWithACellTheFieldRefusesStopsAndKeepsTheEditor)
{
    addStock(1, "ÇAY", 0, 7);
    stok->open();
    QWidget window;
    auto *nav = new ui::Navigator(&window);
    auto *grid = new Grid(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(nav);
    layout->addWidget(grid);
    nav->setup(stok.get(), {ui::Navigator::Post});
    grid->setColumns({"STOK_ADI", "KISA_YOL"});
    grid->setDataSource(&source);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    grid->view()->setCurrentIndex(cell(*grid, 0, "KISA_YOL"));
    // A key typed on the view opens the editor with "a" in it; "bc" then gives "abc".
    typeText(grid->view(), "a");
    QLineEdit *editor = openEditor(*grid);
    ASSERT_NE(editor, nullptr);
    typeText(editor, "bc");

    // Post writes the open editor first. The integer field refuses "abc", so the post stops with
    // one box and the row stays in Edit.
    QTest::mouseClick(nav->findChild<QToolButton *>("navPost"), Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{"'abc' geçerli bir tam sayı değil"});
    boxes.clear();
    EXPECT_EQ(openEditor(*grid), editor);
    EXPECT_EQ(editor->text(), "abc");
    EXPECT_EQ(stok->state(), DataSet::Edit);
    EXPECT_EQ(db.scalar("SELECT KISA_YOL FROM T_STOK WHERE STOK_ID = 1").toInt(), 7);

    // The corrected text posted the same way stores 12 and closes the editor.
    editor->setText("12");
    QTest::mouseClick(nav->findChild<QToolButton *>("navPost"), Qt::LeftButton);
    EXPECT_EQ(stok->state(), DataSet::Browse);
    EXPECT_EQ(openEditor(*grid), nullptr);
    EXPECT_EQ(db.scalar("SELECT KISA_YOL FROM T_STOK WHERE STOK_ID = 1").toInt(), 12);
}

// Qt's own code is built without exceptions in mind: a throw unwinding through its frames skips
// their clean-up. A refusal of a typed cell is caught before it reaches any of them.
TEST_F(GridTest, ARefusedCellNeverUnwindsThroughQtsOwnFrames)
{
    addStock(1, "ÇAY", 0, 7);
    stok->open();
    QStringList qtFramesAtThrow;
    // Runs when the dataset starts its edit. It records the names of the Qt library frames on the
    // stack at that point: backtrace takes up to 64 return addresses, and dladdr names those it
    // can resolve to a symbol.
    stok->beforeEdit = [&](DataSet &) {
        void *frames[64];
        const int n = ::backtrace(frames, 64);
        for (int i = 0; i < n; ++i) {
            Dl_info info{};
            if (::dladdr(frames[i], &info) && info.dli_fname && info.dli_sname
                && QByteArray(info.dli_fname).contains("libQt6"))
                qtFramesAtThrow << QString::fromLatin1(info.dli_sname);
        }
        // Thrown from the dataset's edit start, which the written cell triggers; it must be caught
        // and shown before unwinding into Qt's delegate or model code.
        throw ds::Refusal(QStringLiteral("Bu satır değiştirilemez."));
    };
    Grid grid;
    grid.setColumns({"STOK_ADI", "KISA_YOL"});
    grid.setDataSource(&source);
    show(grid);
    grid.view()->setCurrentIndex(cell(grid, 0, "KISA_YOL"));
    // Opening the editor directly leaves the dataset in Browse until the cell is written.
    grid.view()->edit(grid.view()->currentIndex());
    QLineEdit *editor = openEditor(grid);
    ASSERT_NE(editor, nullptr);
    editor->setText("12");  // set, not typed: the edit starts only when the cell is written
    // Enter commits the editor: the written cell starts the edit, and beforeEdit throws.
    QTest::keyClick(editor, Qt::Key_Return);

    EXPECT_EQ(boxes.texts(), QStringList{"Bu satır değiştirilemez."});
    boxes.clear();
    EXPECT_EQ(openEditor(grid), editor);
    // The refusal left the editor open and the stored value at 7.
    EXPECT_EQ(db.scalar("SELECT KISA_YOL FROM T_STOK WHERE STOK_ID = 1").toInt(), 7);
    ASSERT_FALSE(qtFramesAtThrow.isEmpty());  // the event loop itself is Qt's
    // Between the throw and the catch there is no delegate or model code of Qt's.
    for (const QString &frame : qtFramesAtThrow)
        EXPECT_FALSE(frame.contains("setModelData") || frame.contains("QSortFilterProxyModel")) << frame.toStdString();
    // The hook refers to this test's locals, so it is cleared before they go out of scope and
    // stok, a fixture member, outlives them.
    stok->beforeEdit = nullptr;
}
