// The reporting engine: templates read and written, pages laid out over a real dataset, PDF.

#include "ScriptedResponder.h"
#include "TestDatabase.h"

#include "platform/db/Query.h"
#include "platform/report/Designer.h"
#include "platform/report/Preview.h"
#include "platform/report/Report.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTest>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace rpt;

namespace {

// Tests for the report engine, run against a scratch database filled with stock cards. The fixture
// inserts the cards in one transaction and opens them as a dataset, which the tests bind to a
// report under the name "Stok". Each test then checks one part of the engine: page layout,
// template loading, the designer, the preview, PDF export, or laying out a few pages at a time.
// The layout tests all use a single list template whose band heights give known page breaks, so
// their expected numbers can be worked out by hand.
QString templateDir() { return QStringLiteral(DORVIKA_TEMPLATE_DIR); }

// If the file cannot be opened, readAll returns an empty array, so a PDF check over that result
// fails on its "%PDF" prefix rather than crashing.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// gtest builds a new fixture for each test, so every test gets a fresh database and its own
// temporary folder, which is removed when the fixture ends.
class ReportTest : public ::testing::Test {
protected:
    TestDatabase db;
    QTemporaryDir dir;
    // Null until addStocks runs; tests that never call it must not pass it to a report.
    std::unique_ptr<ds::DataSet> stock;

    // Stock cards 1..n: code "K0001".., name "STOK n", sale price n.
    void addStocks(int n)
    {
        // One prepared statement serves every row; only the bound values change on each pass.
        db::Query q(db.transaction());
        q.prepare(QStringLiteral("INSERT INTO T_STOK (STOK_ID, FRM_ID, STOK_KODU, STOK_ADI, SATIS_FIYATI) "
                                 "VALUES (:ID, 1, :KOD, :AD, :G)"));
        for (int id = 1; id <= n; ++id) {
            q.setParam(QStringLiteral("ID"), id);
            // Pads the key to four digits, so id 7 gives "K0007" and every code is 5 characters
            // long, which the layout test relies on when it picks out stock codes.
            q.setParam(QStringLiteral("KOD"), QStringLiteral("K%1").arg(id, 4, 10, QLatin1Char('0')));
            q.setParam(QStringLiteral("AD"), QStringLiteral("STOK %1").arg(id));
            q.setParam(QStringLiteral("G"), double(id));
            q.execute();
        }
        // Reopened after the inserts so the dataset holds the new rows; with n = 0 it is an open,
        // empty dataset.
        stock = stockRows();
    }

    // The stock cards by key, in a dataset of their own.
    std::unique_ptr<ds::DataSet> stockRows()
    {
        // Opened on the same transaction as the inserts, so it sees rows that are not yet
        // committed.
        auto rows = std::make_unique<ds::DataSet>(db.transaction());
        rows->sql() << QStringLiteral("SELECT * FROM T_STOK ORDER BY STOK_ID");
        rows->open();
        return rows;
    }

    // The list template, printed at a fixed moment; over `data` as "Stok" when given.
    static void setUpList(Report &r, ds::DataSet *data = nullptr)
    {
        r.setTemplate(listTemplate());
        if (data)
            r.setDataSet(QStringLiteral("Stok"), data);
        // A fixed print time keeps the title's [Date] [Time] text the same on every run, so tests
        // can match it exactly.
        r.setPrintTime(QDateTime(QDate(2026, 12, 13), QTime(14, 5, 9)));
    }

    // Title 20, page header 10, data 10, summary 30, footer 10 on a page with 10 mm margins:
    // 297 - 20 = 277 mm of room, 267 above the footer.
    static ReportTemplate listTemplate()
    {
        ReportTemplate t;
        // Sets only position, width, text and format; the top and height come from ReportObject's
        // defaults, which the layout test expects to give 5 mm high text boxes.
        auto text = [](double left, double width, const QString &s, const QString &format = {}) {
            ReportObject o;
            o.left = left;
            o.width = width;
            o.text = s;
            o.format = format;
            return o;
        };
        // The footer prints the running [Line#] at the end of each page, and [Bilinmez] is a name
        // the engine does not know, which the tests expect to be printed as written. The summary
        // sums the sale price over every row.
        t.bands = {
            Band{BandType::ReportTitle, "T", 20, {}, {}, {text(0, 190, "LISTE [Date] [Time]")}},
            Band{BandType::PageHeader, "H", 10, {}, {}, {text(0, 50, "Kod")}},
            Band{BandType::ColumnHeader, "C", 10, {}, {}, {text(0, 50, "Sütunlar")}},
            Band{BandType::MasterData, "D", 10, "Stok", {},
                 {text(0, 50, "[Stok.\"STOK_KODU\"]"), text(60, 30, "[Stok.\"SATIS_FIYATI\"]", "%2.2n"),
                  text(100, 30, "#[Line#]")}},
            Band{BandType::ReportSummary, "S", 30, {}, {}, {text(60, 30, "[SUM(<Stok.\"SATIS_FIYATI\">)]", "%2.2n")}},
            Band{BandType::PageFooter, "F", 10, {}, {}, {text(0, 50, "Sayfa [Page#] / [Line#] [Bilinmez]")}},
        };
        return t;
    }
};

} // namespace

TEST(ReportFormat, NumbersTheTurkishWay)
{
    // Each case pairs a format with a value and the exact text it must produce, using a comma as
    // the decimal mark and a dot to group thousands.
    struct Case {
        const char *format;
        double value;
        const char *expected;
    };
    // The cases check rounding that is decimal rather than binary (1.005 gives "1,01"), a result
    // that rounds to zero printing without a minus sign, rounding that carries into a new
    // thousands group, %d rounding 12.6 up to 13, and a picture format that groups thousands.
    const Case cases[] = {
        {"%2.2f", 1234.5, "1234,50"},
        {"%2.2f", -0.004, "0,00"},
        {"%2.2f", 1.005, "1,01"},
        {"%2.2n", 1234567.891, "1.234.567,89"},
        {"%2.2n", -1234.5, "-1.234,50"},
        {"%2.0n", 999999.5, "1.000.000"},
        {"%d", 12.6, "13"},
        {"###,##0.00", 1234.5, "1.234,50"},
    };
    // The format and value are added to any failure message so a failing case can be identified.
    for (const Case &c : cases)
        EXPECT_EQ(formatNumber(QString::fromLatin1(c.format), c.value), QString::fromUtf8(c.expected)) << c.format << " " << c.value;
}

TEST_F(ReportTest, BandsFlowOverPagesWithHeaderAndFooterOnEachAndTitleAndSummaryOnce)
{
    addStocks(55);
    Report r;
    setUpList(r, stock.get());
    // The current row is moved first, so the test can check later that laying out the report
    // leaves it where it was.
    stock->setRecNo(7);
    r.prepare();

    // Page 1: title 10..30, header 30..40, column header 40..50, rows from 50 while they end by
    // 277 (the footer's top): 22 rows. Page 2: header 10..20, then 25 rows (20..270). Page 3:
    // the last 8 rows, then the summary.
    ASSERT_EQ(r.pageCount(), 3);
    // The title prints only on the first page.
    EXPECT_EQ(r.page(0).find("LISTE 13.12.2026 14:05:09").size(), 1u);
    EXPECT_TRUE(r.page(1).find("LISTE 13.12.2026 14:05:09").empty());
    EXPECT_EQ(r.page(0).find(QStringLiteral("Sütunlar")).size(), 1u);
    EXPECT_TRUE(r.page(1).find(QStringLiteral("Sütunlar")).empty());

    // 22 + 25 + 8 = 55 rows. Page 1: 50 + 22 × 10 = 270 ≤ 277, and a 23rd row would end at 280.
    const int rowsOnPage[] = {22, 25, 8};
    int line = 0;
    for (int p = 0; p < 3; ++p) {
        const PreparedPage &page = r.page(p);
        ASSERT_EQ(page.find("Kod").size(), 1u);
        // The page header sits at the 10 mm margin, and on the first page it sits 20 mm lower,
        // under the title.
        EXPECT_EQ(page.find("Kod")[0]->rect, QRectF(10, 10 + (p == 0 ? 20 : 0), 50, 5));
        int rows = 0;
        for (const PlacedText &t : page.texts)
            if (t.text.startsWith('K') && t.text.size() == 5) {
                ++line;
                ++rows;
                EXPECT_EQ(t.text, QStringLiteral("K%1").arg(line, 4, 10, QLatin1Char('0')));
                // A row's bottom edge (top + 10) must not pass 277, the top of the footer.
                EXPECT_LE(t.rect.top() + 10, 277.0 + 1e-9) << "row " << line << " runs into the footer";
                EXPECT_EQ(page.find(QStringLiteral("#%1").arg(line)).size(), 1u);
            }
        EXPECT_EQ(rows, rowsOnPage[p]) << "page " << p + 1;
        // [Line#] in the footer shows the rows placed so far across all pages, so it reads 22, 47
        // and then 55.
        const auto footer = page.find(QStringLiteral("Sayfa %1 / %2 [Bilinmez]").arg(p + 1).arg(line));
        ASSERT_EQ(footer.size(), 1u) << "page " << p + 1;
        // 297 − 10 mm margin − 10 mm footer = 277.
        EXPECT_EQ(footer[0]->rect.top(), 277.0);
    }
    EXPECT_EQ(line, 55);

    // Sum of 1..55 = 1540, after the last row.
    const auto sum = r.page(2).find(QStringLiteral("1.540,00"));
    ASSERT_EQ(sum.size(), 1u);
    // On page 3: 10 mm margin, 10 mm header, then 8 rows of 10 mm, so the summary starts at 100.
    EXPECT_DOUBLE_EQ(sum[0]->rect.top(), 10 + 10 + 8 * 10);
    // "55,00" is the price of the last row, so it may appear only on the last page.
    EXPECT_TRUE(r.page(0).find(QStringLiteral("55,00")).empty());
    EXPECT_EQ(r.page(2).find(QStringLiteral("55,00")).size(), 1u);
    // The report reads the rows without moving the dataset.
    EXPECT_EQ(stock->recNo(), 7);

    // Preparing again starts afresh.
    r.prepare();
    // A second prepare must rebuild the pages rather than add to them, or the count would be 6.
    EXPECT_EQ(r.pageCount(), 3);
}

TEST_F(ReportTest, AReportWithoutRowsPrintsItsFrameAndAnEmptyTemplateNoPage)
{
    addStocks(0);
    Report r;
    r.setTemplate(listTemplate());
    r.setDataSet(QStringLiteral("Stok"), stock.get());
    r.prepare();
    // With no rows the report still prints one page with its frame and a zero sum, but the column
    // header is left out.
    ASSERT_EQ(r.pageCount(), 1);
    EXPECT_EQ(r.page(0).find("0,00").size(), 1u);
    EXPECT_TRUE(r.page(0).find(QStringLiteral("Sütunlar")).empty());

    // A cleared report has no bands, and preparing it gives no pages at all.
    Report empty;
    empty.clear();
    empty.prepare();
    EXPECT_EQ(empty.pageCount(), 0);
}

TEST_F(ReportTest, MissingFileEmptiesTheReportAndForgetsItsName)
{
    Report r;
    ASSERT_TRUE(r.loadFromFile(templateDir() + "/F_Alis.fr3"));
    EXPECT_FALSE(r.reportTemplate().isEmpty());
    EXPECT_EQ(r.fileName(), templateDir() + "/F_Alis.fr3");

    // A missing file is reported by returning false, not by throwing, and it still empties the
    // template and clears the name.
    EXPECT_FALSE(r.loadFromFile(dir.filePath("yok.fr3")));
    EXPECT_TRUE(r.reportTemplate().isEmpty());
    EXPECT_TRUE(r.fileName().isEmpty());
    r.prepare();
    EXPECT_EQ(r.pageCount(), 0);
}

TEST_F(ReportTest, MalformedFileNamesTheFileAndThePlace)
{
    struct Case {
        QByteArray xml;
        QString where;
    };
    // The cases are a mismatched closing tag, an unknown band type, a height that is not a number,
    // and text that is not XML; each names the line where the error must be reported.
    const Case cases[] = {
        {"<?xml version=\"1.0\"?>\n<report>\n  <band type=\"MasterData\" height=\"5\">\n  </bnd>\n</report>\n", "satır 4"},
        {"<?xml version=\"1.0\"?>\n<report>\n<band type=\"Kuyruk\"/>\n</report>\n", "satır 3"},
        {"<?xml version=\"1.0\"?>\n<report>\n<band type=\"PageHeader\" height=\"on\"/>\n</report>\n", "satır 3"},
        {"bu bir şablon değil", "satır 1"},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath("bozuk.fr3");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.xml);
        f.close();
        Report r;
        // A valid template is loaded first, so the test also checks that a bad file empties a
        // report that already held a template.
        r.loadFromFile(templateDir() + "/r_Stok.fr3");
        try {
            r.loadFromFile(path);
            ADD_FAILURE() << "no error for " << c.xml.constData();
        } catch (const ReportError &e) {
            // The error text must name the file, the line and the column.
            EXPECT_TRUE(e.text().contains(path)) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(c.where)) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains("sütun")) << e.text().toStdString();
        }
        EXPECT_TRUE(r.reportTemplate().isEmpty());
        EXPECT_TRUE(r.fileName().isEmpty());
    }
}

TEST_F(ReportTest, UnknownElementsAndAttributesAreSkipped)
{
    // It has an unknown root attribute, an unknown element with a child, an unknown attribute on
    // the page, an unknown element inside a band, and an unknown attribute on a text; all must be
    // skipped while the known values are still read.
    const QByteArray xml = "<report version=\"7\"><yeni a=\"1\"><ic/></yeni>"
                           "<page width=\"100\" height=\"50\" renk=\"mavi\"/>"
                           "<band type=\"ReportTitle\" height=\"8\"><resim/><text left=\"1\" text=\"A\" golge=\"1\"/></band>"
                           "</report>";
    Report r;
    r.loadFromXml(xml, "x");
    ASSERT_EQ(r.reportTemplate().bands.size(), 1u);
    EXPECT_EQ(r.reportTemplate().pageWidth(), 100);
    ASSERT_EQ(r.reportTemplate().bands[0].objects.size(), 1u);
    EXPECT_EQ(r.reportTemplate().bands[0].objects[0].text, "A");
}

TEST_F(ReportTest, ShippedTemplatesSurviveWritingAndReading)
{
    for (const char *name : {"F_Alis.fr3", "F_Satis.fr3", "r_Stok.fr3", "rSatisAnaliz.fr3"}) {
        const QString path = templateDir() + "/" + name;
        // The file is read through the free functions so the test needs no Report object.
        const ReportTemplate read = readTemplate(readAll(path), path);
        ASSERT_FALSE(read.isEmpty()) << name;
        // Writing then reading must give back an equal template, which requires operator== to
        // compare every field that is written.
        EXPECT_EQ(readTemplate(writeTemplate(read), name), read) << name;
    }
}

// Labels on a sheet: rows go across the columns, then down; a barcode object draws bars within
// its own box with its code under them, and both survive the file.
TEST_F(ReportTest, ColumnsGoAcrossThenDownAndBarcodesDrawWithinTheirBox)
{
    addStocks(7);
    ReportTemplate t;
    // Each label row is 30 mm high and split into 3 columns with 5 mm gaps.
    Band labels{BandType::MasterData, "D", 30, "Stok", {}, {}};
    labels.columns = 3;
    labels.columnGap = 5;
    ReportObject name;
    name.width = 60;
    name.text = "[Stok.\"STOK_KODU\"]";
    // A copy of the name object, so the barcode has the same width and text; only its kind, top
    // and height are changed.
    ReportObject code = name;
    code.kind = ReportObject::Barcode;
    code.top = 8;
    code.height = 20;
    labels.objects = {name, code};
    t.bands = {labels};
    // The columns, the gap and the barcode kind must all survive a write and a read.
    EXPECT_EQ(readTemplate(writeTemplate(t), "x"), t);

    Report r;
    r.setTemplate(t);
    r.setDataSet("Stok", stock.get());
    r.prepare();
    ASSERT_EQ(r.pageCount(), 1);
    const PreparedPage &p = r.page(0);
    // Column width (190 − 2 × 5) / 3 = 60 mm plus the 5 mm gap gives a 65 mm step from one column
    // to the next.
    const double pitch = (190 + 5) / 3.0;
    const struct {
        const char *code;
        double x, y;
    } placed[] = {{"K0001", 10, 10}, {"K0002", 10 + pitch, 10}, {"K0003", 10 + 2 * pitch, 10}, {"K0004", 10, 40}, {"K0007", 10, 70}};
    for (const auto &c : placed) {
        SCOPED_TRACE(c.code);
        const auto found = p.find(c.code);
        ASSERT_EQ(found.size(), 2u);  // the name, and the code under the bars
        // The test takes the first match to be the name above the bars.
        EXPECT_NEAR(found[0]->rect.x(), c.x, 1e-9);
        EXPECT_NEAR(found[0]->rect.y(), c.y, 1e-9);
        // The barcode's box: 8 mm below the label's top edge, 60 × 20 mm.
        const QRectF box(c.x, c.y + 8, 60, 20);
        int bars = 0;
        // Every bar whose centre falls in this label's box must lie wholly inside it; the 1e-6
        // margin allows for floating-point rounding at the edges.
        for (const QRectF &b : p.bars)
            if (box.contains(b.center())) {
                EXPECT_TRUE(box.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(b));
                ++bars;
            }
        // More than 10 bars shows a real code was drawn, not a few stray lines.
        EXPECT_GT(bars, 10);
    }
}

TEST_F(ReportTest, DesignerSavesToTheRememberedFileAndUndoes)
{
    const QString path = dir.filePath("r_Stok.fr3");
    // The template is edited from a copy in the temporary folder, so saving never touches the
    // shipped file.
    QFile::copy(templateDir() + "/r_Stok.fr3", path);
    Report r;
    r.loadFromFile(path);
    const ReportTemplate before = r.reportTemplate();

    DesignerDialog designer(r);
    // Selects band 0 with no object, so the next additions go into the title band.
    designer.select(0, -1);
    designer.addText();
    designer.addLine();
    designer.addBand(BandType::ColumnHeader);
    // Undo takes back only the last step, the added band, and leaves the text and the line.
    designer.undo();
    ASSERT_TRUE(designer.save());

    Report again;
    again.loadFromFile(path);
    EXPECT_EQ(again.reportTemplate(), r.reportTemplate());
    const Band &title = again.reportTemplate().bands[0];
    // The two new objects are added at the end of the band's list: first the default "Metin" text,
    // then the line.
    ASSERT_EQ(title.objects.size(), before.bands[0].objects.size() + 2);
    EXPECT_EQ(title.objects[title.objects.size() - 2].text, QStringLiteral("Metin"));
    EXPECT_EQ(title.objects.back().kind, ReportObject::Line);
    EXPECT_EQ(again.reportTemplate().bands.size(), before.bands.size());

    // Two more undos take back the line and then the text, which restores the template as it was
    // loaded.
    designer.undo();
    designer.undo();
    EXPECT_EQ(r.reportTemplate(), before);
    // Selects object 0 of band 1, which deleteSelected then removes.
    designer.select(1, 0);
    designer.deleteSelected();
    EXPECT_EQ(r.reportTemplate().bands[1].objects.size(), before.bands[1].objects.size() - 1);
}

TEST_F(ReportTest, DesignerAsksBeforeClosingOverUnsavedChanges)
{
    const QString path = dir.filePath("r_Stok.fr3");
    QFile::copy(templateDir() + "/r_Stok.fr3", path);
    // The copy is made writable by its owner so the save case can write to it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const struct {
        const char *what;
        QMessageBox::StandardButton answer;
        bool closes, fileChanged, keptInMemory;
    } cases[] = {
        {"save", QMessageBox::Yes, true, true, true},
        {"discard", QMessageBox::No, true, false, false},
        {"stay", QMessageBox::Cancel, false, false, true},
    };
    for (const auto &c : cases) {
        // Each case starts from a fresh copy, so a file saved in one case cannot affect the next.
        QFile::remove(path);
        QFile::copy(templateDir() + "/r_Stok.fr3", path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        Report r;
        r.loadFromFile(path);
        const ReportTemplate before = r.reportTemplate();
        DesignerDialog designer(r);
        designer.show();
        designer.select(0, -1);
        designer.addText();
        const ReportTemplate edited = r.reportTemplate();

        // Answers the message box the dialog opens and records what it showed.
        ScriptedResponder boxes;
        boxes.answer(c.answer);
        QTest::mouseClick(designer.findChild<QPushButton *>("bClose"), Qt::LeftButton);
        // Closing over an unsaved edit asks exactly one question.
        ASSERT_EQ(boxes.texts(), QStringList{QStringLiteral("Rapor şablonundaki değişiklikler kaydedilsin mi?")}) << c.what;
        EXPECT_EQ(designer.isVisible(), !c.closes) << c.what;
        Report onDisk;
        onDisk.loadFromFile(path);
        // Only "Yes" writes the edit to disk; "No" and "Cancel" leave the file as it was.
        EXPECT_EQ(onDisk.reportTemplate() == edited, c.fileChanged) << c.what;
        // "No" puts the loaded template back in memory, while "Cancel" keeps the edit and leaves
        // the dialog open.
        EXPECT_EQ(r.reportTemplate(), c.keptInMemory ? edited : before) << c.what;
    }

    // Nothing changed, or everything saved: it closes without a word.
    Report r;
    r.loadFromFile(path);
    DesignerDialog designer(r);
    designer.show();
    // An edit followed by its undo leaves nothing unsaved, so closing must not ask.
    designer.addLine();
    designer.undo();
    ScriptedResponder boxes;
    designer.reject();
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_FALSE(designer.isVisible());
}

TEST_F(ReportTest, DesignerShowsAFailedSaveAndStaysOpen)
{
    const QString folder = dir.filePath("salt-okunur");
    QDir().mkpath(folder);
    const QString path = folder + "/r_Stok.fr3";
    QFile::copy(templateDir() + "/r_Stok.fr3", path);
    Report r;
    r.loadFromFile(path);
    // With the file and its folder gone, the remembered path can no longer be written.
    QFile::remove(path);
    QDir(folder).removeRecursively();  // the remembered file can no longer be written
    DesignerDialog designer(r);
    designer.show();
    designer.select(0, -1);
    designer.addText();
    ScriptedResponder boxes;
    QTest::mouseClick(designer.findChild<QPushButton *>("bSave"), Qt::LeftButton);
    // A failed save shows one critical message box.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Critical);
    // Closing then offers to save again; a failing save keeps the window open.
    boxes.clear();
    boxes.answer(QMessageBox::Yes);
    designer.reject();
    // Answering Yes tries the save again, so a second box shows its failure.
    EXPECT_EQ(boxes.boxes().size(), 2u);  // the question, then the failure
    EXPECT_TRUE(designer.isVisible());
}

// The PDF has every page of the report, those still to be laid out included, and a file that
// could not be written whole is not left behind.
TEST_F(ReportTest, PdfHasEveryPageOfTheReportAndIsWrittenWholeOrNotAtAll)
{
    addStocks(55);
    Report r;
    r.setTemplate(listTemplate());
    r.setDataSet(QStringLiteral("Stok"), stock.get());
    // Reads the page count from the /Count entry of the PDF's page tree, or returns -1 if there is
    // none.
    auto pagesIn = [](const QString &path) {
        const QByteArray pdf = readAll(path);
        EXPECT_TRUE(pdf.startsWith("%PDF"));
        // Static, so the pattern is compiled once; the lazy match takes the first /Count after
        // /Type /Pages.
        static const QRegularExpression count(QStringLiteral("/Type\\s*/Pages.*?/Count\\s+(\\d+)"),
                                              QRegularExpression::DotMatchesEverythingOption);
        const auto m = count.match(QString::fromLatin1(pdf));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    r.prepare();
    r.exportPdf(dir.filePath("liste.pdf"));
    EXPECT_EQ(pagesIn(dir.filePath("liste.pdf")), 3);

    // After laying out only one page, export must first lay out the rest, so the PDF and pageCount
    // both show all 3 pages.
    r.prepareFirst(1);
    r.exportPdf(dir.filePath("ilk.pdf"));
    EXPECT_EQ(pagesIn(dir.filePath("ilk.pdf")), 3);
    EXPECT_EQ(r.pageCount(), 3);

    // A folder that is not there: the error names the file, and nothing is written.
    const QString nowhere = dir.filePath("yok/liste.pdf");
    // A folder that does not exist must throw an error that names the path.
    try {
        r.exportPdf(nowhere);
        ADD_FAILURE() << "no error";
    } catch (const ReportError &e) {
        EXPECT_TRUE(e.message().contains(nowhere)) << e.message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(nowhere));

    // Rows lost half-way: the layout ends with its error, and no PDF of part of the report.
    r.prepareFirst(1);
    // Closing the rows after the first page makes the export's remaining layout fail.
    stock->close();
    EXPECT_THROW(r.exportPdf(dir.filePath("yarim.pdf")), ReportError);
    EXPECT_TRUE(r.layoutFailed());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("yarim.pdf")));
    // Also checks that no temporary or hidden "yarim" file is left in the folder.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("yarim*")}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(ReportTest, PreviewPagesThroughAndFindsTextOnLaterPages)
{
    addStocks(55);
    Report r;
    r.setTemplate(listTemplate());
    r.setDataSet(QStringLiteral("Stok"), stock.get());
    r.prepare();
    PreviewDialog preview(r);
    EXPECT_EQ(preview.currentPage(), 0);
    // Page numbers past the end go to the last page (index 2), and negative ones go to the first.
    preview.showPage(9);
    EXPECT_EQ(preview.currentPage(), 2);
    preview.showPage(-1);
    EXPECT_EQ(preview.currentPage(), 0);

    // The match ignores case. Row 30 comes after page 1's 22 rows, so it is on page 2 (index 1).
    ASSERT_TRUE(preview.findNext(QStringLiteral("k0030")));
    EXPECT_EQ(preview.currentPage(), 1);
    // The next hit of "Sayfa" after page 2's footer is page 3's.
    ASSERT_TRUE(preview.findNext(QStringLiteral("Sayfa")));
    EXPECT_EQ(preview.currentPage(), 1);
    ASSERT_TRUE(preview.findNext(QStringLiteral("Sayfa")));
    EXPECT_EQ(preview.currentPage(), 2);
    EXPECT_FALSE(preview.findNext(QStringLiteral("yok böyle")));

    preview.setZoom(2);
    EXPECT_EQ(preview.zoom(), 2);
}

// The texts of every page, each with its place: what two preparations must agree on.
std::vector<std::vector<std::pair<QRectF, QString>>> layoutOf(const Report &r)
{
    // One list per page, each text with its rectangle; barcode bars are not compared.
    std::vector<std::vector<std::pair<QRectF, QString>>> out;
    for (const PreparedPage &p : r.pages()) {
        out.emplace_back();
        for (const PlacedText &t : p.texts)
            out.back().emplace_back(t.rect, t.text);
    }
    return out;
}

TEST_F(ReportTest, FirstPagesReadOnlyTheirRowsAndGoingOnGivesTheWholeReport)
{
    // 22 + 11 × 25 = 297 rows on 12 pages, with the last 3 rows on page 13.
    addStocks(300);  // 22 rows, then 25 a page: 13 pages
    Report whole;
    setUpList(whole, stock.get());
    whole.prepare();
    ASSERT_EQ(whole.pageCount(), 13);

    // A second dataset of its own, so the fetch count reflects only what this report reads.
    const auto held = stockRows();
    ds::DataSet &rows = *held;
    Report r;
    setUpList(r, &rows);
    r.prepareFirst(2);
    EXPECT_EQ(r.pageCount(), 2);
    EXPECT_TRUE(r.isPreparing());
    // Two pages need 22 + 25 rows plus one more to see that the page is full; anything past that
    // and one fetch batch means all rows were read.
    EXPECT_LT(rows.fetchedCount(), 22 + 25 + 1 + ds::kFetchBatch) << "the first pages read every row";
    // Lays out one more page, which brings the count to 3.
    EXPECT_FALSE(r.prepareMore(1));
    EXPECT_EQ(r.pageCount(), 3);
    r.prepareRest();
    EXPECT_FALSE(r.isPreparing());
    // Layout done in steps must match the layout done in one go, down to every position and text.
    EXPECT_EQ(layoutOf(r), layoutOf(whole));  // page numbers, running numbers and the sum included

    // A template taken to change ends the layout, which runs over it.
    r.prepareFirst(1);
    // Calling the non-const reportTemplate() accessor ends the layout in progress.
    r.reportTemplate();
    EXPECT_FALSE(r.isPreparing());

    // Rows that go away under the work end it with an error, never with a shorter report.
    r.prepareFirst(1);
    rows.close();
    // The layout then stops with an error and keeps only the page it already had.
    EXPECT_THROW(r.prepareMore(1), ReportError);
    EXPECT_FALSE(r.isPreparing());
    EXPECT_EQ(r.pageCount(), 1);
}

// A report over a query of its own lets go of each laid-out page's rows: the pages and the sum
// are the same as when every row is held, and laying out again reads the rows anew.
TEST_F(ReportTest, AReadOnceReportLetsGoOfLaidOutRowsAndLaysOutTheSameReport)
{
    addStocks(300);
    Report whole;
    setUpList(whole, stock.get());
    whole.prepare();

    const auto held = stockRows();
    ds::DataSet &rows = *held;
    // Wraps the rows under the name "Stok"; in read-once mode the rows of pages already laid out
    // are dropped from the dataset.
    ReportDataSet once(QStringLiteral("Stok"), &rows);
    once.setReadOnce(true);
    Report r;
    setUpList(r);
    r.setDataSet(&once);
    // The field's column index, used below to read single rows straight from the dataset.
    const int code = rows.fieldByName(QStringLiteral("STOK_KODU"))->index();

    r.prepareFirst(3);
    // 22 + 25 + 25 = 72 rows belong to the three pages that were laid out.
    EXPECT_EQ(rows.forgottenRows(), 22 + 25 + 25) << "the rows of the three pages laid out";
    EXPECT_FALSE(rows.rowValue(30, code).isValid());
    EXPECT_EQ(rows.rowValue(0, code).toString(), QStringLiteral("K0001")) << "the current row stays";
    // Index 72 is the 73rd row, which has been read but not laid out, so it is still held.
    EXPECT_EQ(rows.rowValue(22 + 25 + 25, code).toString(), QStringLiteral("K0073"));
    r.prepareRest();
    EXPECT_EQ(rows.forgottenRows(), 300);
    // The sum over all 300 rows must still come out right after the rows are dropped.
    EXPECT_EQ(layoutOf(r), layoutOf(whole));  // the sum over all 300 rows included

    // A new prepare reads the rows again from the start and must give the same layout.
    r.prepare();
    EXPECT_EQ(layoutOf(r), layoutOf(whole));
}

TEST_F(ReportTest, PreviewShowsTheFirstPagesAndLaysOutTheRestAsShownOrAskedFor)
{
    addStocks(300);
    Report r;
    r.setTemplate(listTemplate());
    r.setDataSet(QStringLiteral("Stok"), stock.get());
    // Asked for: the last page, and a text past the pages laid out.
    prepareForPreview(r);
    {
        PreviewDialog preview(r);
        ASSERT_TRUE(r.isPreparing());
        // Going to the last page forces the whole layout: 13 pages, so index 12.
        QTest::mouseClick(preview.findChild<QToolButton *>("bLast"), Qt::LeftButton);
        EXPECT_EQ(preview.currentPage(), 12);
        EXPECT_FALSE(r.isPreparing());
    }
    prepareForPreview(r);
    {
        PreviewDialog preview(r);
        // K0290 falls among rows 273–297, which is page 12, index 11.
        ASSERT_TRUE(preview.findNext(QStringLiteral("K0290")));
        EXPECT_EQ(preview.currentPage(), 11);
    }
    // A page number typed past those laid out; past the last, the last.
    for (const auto &[typed, shown] : {std::pair{"12", 11}, std::pair{"500", 12}}) {
        prepareForPreview(r);
        PreviewDialog preview(r);
        auto *pageBox = preview.findChild<QSpinBox *>("ePage");
        // Selecting the box's text first makes the typed digits replace the old value.
        pageBox->selectAll();
        QTest::keyClicks(pageBox, QString::fromLatin1(typed));
        EXPECT_EQ(preview.currentPage(), shown) << typed;
        EXPECT_EQ(pageBox->value(), shown + 1) << typed;
    }
    // Shown: the rest comes on the event loop, and the page count says when more is to come.
    prepareForPreview(r);
    PreviewDialog preview(r);
    preview.show();
    // The page-count label is the one whose text starts with '/'.
    const auto pageCountText = [&preview] {
        for (QLabel *l : preview.findChildren<QLabel *>())
            if (l->text().startsWith(QLatin1Char('/')))
                return l->text();
        return QString();
    };
    // "2+" means two pages are laid out and more are still to come.
    EXPECT_EQ(pageCountText(), QStringLiteral("/ 2+"));
    // Runs the event loop until the layout has finished, or the macro's timeout is reached.
    QTRY_VERIFY(!r.isPreparing());
    EXPECT_EQ(pageCountText(), QStringLiteral("/ 13"));
    // Finishing the layout in the background does not change the page shown.
    EXPECT_EQ(preview.currentPage(), 0);
}

TEST_F(ReportTest, DesignerMovesAndResizesWithMouseAndKeysInOneUndoStepEach)
{
    Report r;
    r.loadFromFile(templateDir() + "/F_Alis.fr3");
    const ReportTemplate before = r.reportTemplate();
    DesignerDialog designer(r);
    designer.show();
    QWidget *canvas = designer.canvas();

    // The page footer's "Sayfa" text: 2.4 mm from the left, at 0.6 mm in the last band.
    const int footer = int(before.bands.size()) - 1;
    const ReportObject &o0 = before.bands[std::size_t(footer)].objects[0];
    // On the canvas each band is drawn below a 4 mm strip, so the footer's top is the sum of the
    // earlier bands' heights plus 4 mm for each band, the footer's own strip included.
    double top = 0;
    for (int i = 0; i < footer; ++i)
        top += 4 + before.bands[std::size_t(i)].height;
    top += 4;
    // The click point is 5 mm right and 2 mm down inside the object, at 3 pixels per millimetre.
    const QPoint inside(int((o0.left + 5) * 3), int((top + o0.top + 2) * 3));
    QTest::mouseClick(canvas, Qt::LeftButton, {}, inside);
    ASSERT_EQ(designer.selectedBand(), footer);
    ASSERT_EQ(designer.selectedObject(), 0);

    // The arrow key moves the object 0.5 mm, and with Shift it changes the object's size by 0.5 mm
    // instead.
    QTest::keyClick(canvas, Qt::Key_Right);
    QTest::keyClick(canvas, Qt::Key_Down, Qt::ShiftModifier);
    const ReportObject &o = r.reportTemplate().bands[std::size_t(footer)].objects[0];
    EXPECT_DOUBLE_EQ(o.left, o0.left + 0.5);
    EXPECT_DOUBLE_EQ(o.top, o0.top);
    EXPECT_DOUBLE_EQ(o.height, o0.height + 0.5);

    // A drag of 30 px (10 mm) to the right in three moves is one step.
    QTest::mousePress(canvas, Qt::LeftButton, {}, inside);
    // Three moves of 10 pixels, 30 pixels in all, which is 10 mm at 3 pixels per millimetre.
    for (int dx : {10, 20, 30}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(inside + QPoint(dx, 0)), canvas->mapToGlobal(QPointF(inside + QPoint(dx, 0))),
                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &move);
    }
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, inside + QPoint(30, 0));
    EXPECT_NEAR(r.reportTemplate().bands[std::size_t(footer)].objects[0].left, o0.left + 10.5, 1e-9);
    // One undo takes back the whole drag; the next two take back the two key presses.
    designer.undo();
    EXPECT_NEAR(r.reportTemplate().bands[std::size_t(footer)].objects[0].left, o0.left + 0.5, 1e-9);
    designer.undo();
    designer.undo();
    EXPECT_EQ(r.reportTemplate(), before);
}
