// The stock report and the sales analysis, and the printed documents, over a fresh database
// with the shipped templates beside the program.

#include "AdminLogin.h"
#include "ModalDriver.h"
#include "TestDatabase.h"
#include "DataModuleTest.h"

#include "data/Baglanti.h"
#include "data/Schema.h"
#include "app/U_AnaMenu.h"
#include "data/U_DB.h"
#include "platform/db/Query.h"
#include "platform/ProgramDir.h"
#include "platform/report/Preview.h"
#include "reports/U_R_SatisAnaliz.h"
#include "reports/U_R_Stok.h"

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cmath>

namespace {

// The folder holding the shipped .fr3 templates, given to the build as a preprocessor macro; the
// fixture copies from it and the first test reads from it.
const QString kTemplates = QStringLiteral(DORVIKA_TEMPLATE_DIR);

class Reports : public DataModuleTest {
protected:
    void prepareProgramDir() override
    {
        // A failed copy ends only this function through ASSERT_TRUE, and gtest marks the test as
        // failed.
        QDir(dir.path()).mkdir(QStringLiteral("rapor"));
        for (const char *name : {"F_Alis.fr3", "F_Satis.fr3", "r_Stok.fr3", "rSatisAnaliz.fr3"})
            ASSERT_TRUE(QFile::copy(kTemplates + "/" + name, dir.filePath(QStringLiteral("rapor/") + name)));
    }

    QVariant exec(const QString &sql, const QVariantMap &values)
    {
        // Runs in the data module's transaction and returns the single value. Callers use it both
        // for RETURNING inserts and for plain inserts whose result they ignore.
        return scalarIn(dm->transaction(), sql, values);
    }

    int stock(const QString &code, const QString &name, const QString &unit = "ADET", const QString &group = "GENEL")
    {
        // Every card is for firm 1 with VAT 18, purchase price 10 and sale price 15. The generated
        // STOK_ID comes back through RETURNING.
        return exec("INSERT INTO T_STOK (FRM_ID, STOK_KODU, STOK_ADI, BIRIM, GRUBU, KDV, ALIS_FIYATI, SATIS_FIYATI) "
                    "VALUES (1, :K, :A, :B, :G, 18, 10, 15) RETURNING STOK_ID",
                    {{"K", code}, {"A", name}, {"B", unit}, {"G", group}})
            .toInt();
    }

    // A movement line; opening balances (kind 6) give stock, sales (3, 5) take it.
    void line(int stockId, int kind, double in, double out, const QDate &date = QDate::currentDate(), int recId = 1)
    {
        // Every line has VAT id 1, price 20 and document number F-1. The sales analysis test
        // passes recId 2 for a cancelled line.
        exec("INSERT INTO T_STOK_HAREKET (FRM_ID, STOK_ID, TURU_ID, GIREN, CIKAN, TARIH, REC_ID, KDV_ID, FIYAT, FIS_NO) "
             "VALUES (1, :S, :T, :G, :C, :D, :R, 1, 20, 'F-1')",
             {{"S", stockId}, {"T", kind}, {"G", in}, {"C", out}, {"D", date}, {"R", recId}});
    }

    // The texts of the master rows' first column, in print order: those whose left edge sits at
    // `left` mm inside the margin, below the page header.
    static QStringList column(const std::vector<rpt::PreparedPage> &pages, double left, double below)
    {
        // The 10 mm page margin is added to `left`, so column(pages, 34.9, 25) keeps texts whose
        // left edge is at 44.9 mm and whose top is below 25 mm. Texts 5 mm tall or more are left
        // out, which keeps only row-height texts.
        QStringList out;
        for (const rpt::PreparedPage &p : pages)
            for (const rpt::PlacedText &t : p.texts)
                if (qAbs(t.rect.left() - (10 + left)) < 1e-6 && t.rect.top() > below && t.rect.height() < 5 - 1e-6)
                    out << t.text;
        return out;
    }

    // The pages the preview showed, every one laid out, as they were before it closed: the
    // report windows let go of their pages then.
    std::vector<rpt::PreparedPage> shown;
    // Runs when the preview opens modally. Jumping to the last page makes every page laid out, and
    // the pages are copied before bClose because the window lets go of them on closing.
    ModalDriver::Action closePreview = [this](QWidget *modal) {
        auto *preview = qobject_cast<rpt::PreviewDialog *>(modal);
        ASSERT_TRUE(preview);
        QTest::mouseClick(child<QToolButton>(modal, "bLast"), Qt::LeftButton);
        shown = preview->report().pages();
        QTest::mouseClick(child<QToolButton>(modal, "bClose"), Qt::LeftButton);
    };
};

} // namespace

TEST_F(Reports, DataModuleLoadsTheStockReportTemplateWhenCreatedAndNothingWhenItIsMissing)
{
    // The stock report's file is the copy in the program directory's rapor folder.
    EXPECT_EQ(dm->reports().r_Stok()->fileName(), dir.filePath("rapor/r_Stok.fr3"));
    // The document reports carry their layouts without a file of their own.
    for (rpt::Report *r : {dm->reports().F_Alis(), dm->reports().F_Satis()}) {
        // These reports have no file name, yet their templates equal the shipped files read
        // directly; objectName gives the file's base name.
        EXPECT_TRUE(r->fileName().isEmpty());
        const QString path = kTemplates + "/" + r->objectName() + ".fr3";
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(r->reportTemplate(), rpt::readTemplate(f.readAll(), path));
    }
    EXPECT_FALSE(dm->reports().r_Stok()->reportTemplate().isEmpty());

    // The data module is destroyed before the file is removed, and a new one is built so it looks
    // at the folder afresh.
    dm.reset();
    QFile::remove(dir.filePath("rapor/r_Stok.fr3"));
    dm = std::make_unique<TDM>();
    EXPECT_TRUE(dm->reports().r_Stok()->fileName().isEmpty());
    EXPECT_TRUE(dm->reports().r_Stok()->reportTemplate().isEmpty());
    // A missing template is silent.
    EXPECT_TRUE(boxes.boxes().empty());

    // A damaged file is said once, and the program goes on with an empty stock report.
    dm.reset();
    QFile bad(dir.filePath("rapor/r_Stok.fr3"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // An unclosed element makes the XML unreadable.
    bad.write("<report>\n<band type=\"PageHeader\"");
    bad.close();
    dm = std::make_unique<TDM>();
    // Exactly one box is shown, captioned Hata and naming the damaged file.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, QStringLiteral("Hata"));
    EXPECT_TRUE(boxes.texts()[0].contains(dir.filePath("rapor/r_Stok.fr3")));
    EXPECT_TRUE(dm->reports().r_Stok()->reportTemplate().isEmpty());
}

TEST_F(Reports, StockReportListsAllByNameOrOnlyThoseInStockWithTheirSums)
{
    // ARMUT gets no movements, so it appears with zero sums.
    const int cay = stock("S1", "ÇAY"), armut = stock("S2", "ARMUT"), elma = stock("S3", "ELMA"), bal = stock("S4", "BAL");
    // ÇAY gets 1234.5 in and 0.5 out, ELMA 2.5 in, and BAL 3 in and 3 out.
    line(cay, 6, 1234.5, 0);
    line(cay, 5, 0, 0.5);
    line(elma, 6, 2.5, 0);
    line(bal, 6, 3, 0);
    line(bal, 3, 0, 3);
    Q_UNUSED(armut);

    TR_Stok w;
    // Option 0 lists every card, ordered by name.
    EXPECT_EQ(w.rOpsiyonItemIndex(), 0);
    {
        // The block bounds the driver, so it handles only the preview this click opens.
        ModalDriver driver(closePreview);
        w.bOnizleClick();
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(dm->reports().r_Stok()->pageCount(), 0) << "the pages are let go of with the preview";
    // Turkish order: Ç after C, before D.
    EXPECT_EQ(column(shown, 34.9, 25), (QStringList{"ARMUT", "BAL", "ÇAY", "ELMA"}));
    // The in column, in name order: ARMUT 0, BAL 3, ÇAY 1234.5, ELMA 2.5, printed with Turkish
    // separators.
    EXPECT_EQ(column(shown, 137.8, 25), (QStringList{"0,00", "3,00", "1.234,50", "2,50"}));
    // The balance column: ÇAY 1234.5 − 0.5 = 1234, and BAL 3 − 3 = 0.
    EXPECT_EQ(column(shown, 172.5, 25), (QStringList{"0,00", "0,00", "1.234,00", "2,50"}));
    const rpt::PreparedPage &p = shown.at(0);
    ASSERT_EQ(p.find("Toplam :").size(), 1u);
    const double totalsTop = p.find("Toplam :")[0]->rect.top();
    // Sums sit on the Toplam row: in 1234.5 + 2.5 + 3 = 1240, out 0.5 + 3 = 3.5, balance 1240 −
    // 3.5 = 1236.5.
    for (const char *sum : {"1.240,00", "3,50", "1.236,50"}) {
        const auto found = p.find(QString::fromLatin1(sum));
        ASSERT_EQ(found.size(), 1u) << sum;
        EXPECT_EQ(found[0]->rect.top(), totalsTop) << sum;
    }
    // The footer counts four records on page 1.
    EXPECT_EQ(p.find(QStringLiteral("Sayfa : 1  Kayıt : 4")).size(), 1u);

    // Option 1 keeps cards with stock. BAL at zero balance and ARMUT with no movements drop out,
    // leaving ÇAY and ELMA.
    w.setROpsiyonItemIndex(1);
    {
        ModalDriver driver(closePreview);
        w.bOnizleClick();
    }
    QStringList names = column(shown, 34.9, 25);
    // The filtered query has no ORDER BY, so the names are sorted before comparing.
    EXPECT_EQ(dm->reports().rStok()->sql().join(QLatin1Char('\n')).contains("ORDER BY"), false);
    names.sort();
    EXPECT_EQ(names, (QStringList{"ELMA", "ÇAY"}));
    EXPECT_EQ(shown.size(), 1u);
    // This query stays open after the preview closes.
    EXPECT_TRUE(dm->reports().rStok()->isActive());
}

TEST_F(Reports, StockReportFiltersArePrefixesWithWildcardsAndQuotesAreHarmless)
{
    // The codes differ in hyphen and underscore, one name has an apostrophe and the groups use the
    // Turkish dotted İ.
    stock("A-10", "ÇAY SİYAH", "KG", "İÇECEK");
    stock("A-11", "ÇAY YEŞİL", "PAKET", "İÇECEK");
    stock("B-20", "O'NEIL KEK", "ADET", "GIDA");
    stock("B_21", "KAHVE", "ADET", "İÇECEK");

    struct Case {
        const char *code, *name, *unit, *group;
        QStringList expected;  // by name
    };
    // "A-1" matches A-10 and A-11, so filters are prefixes. Lowercase "çay" matches nothing. "%E"
    // finds E anywhere in the name, which leaves out ÇAY SİYAH. "B_2" matches both B-20 and B_21,
    // so underscore matches any single character.
    const Case cases[] = {
        {"A-1", "", "", "", {"ÇAY SİYAH", "ÇAY YEŞİL"}},
        {"", "ÇAY", "KG", "", {"ÇAY SİYAH"}},
        {"", "çay", "", "", {}},
        {"", "%E", "", "", {"ÇAY YEŞİL", "KAHVE", "O'NEIL KEK"}},
        {"B_2", "", "", "", {"KAHVE", "O'NEIL KEK"}},
        {"", "O'NEIL", "", "", {"O'NEIL KEK"}},
        {"", "", "", "İÇ", {"ÇAY SİYAH", "ÇAY YEŞİL", "KAHVE"}},
        {"", "", "ADET", "GIDA", {"O'NEIL KEK"}},
        // Longer than the code column (a scanned GS1 code): nothing matches, and that is no error.
        {"A-10000000000000000000000000000000000000000000000000000000000", "", "", "", {}},
    };
    TR_Stok w;
    for (const Case &c : cases) {
        // All four filters are set in every case, so no value carries over from the previous one.
        child<QLineEdit>(&w, "eStokKodu")->setText(QString::fromUtf8(c.code));
        child<QLineEdit>(&w, "eStokAdi")->setText(QString::fromUtf8(c.name));
        child<QLineEdit>(&w, "eBirimi")->setText(QString::fromUtf8(c.unit));
        child<QLineEdit>(&w, "eGrubu")->setText(QString::fromUtf8(c.group));
        {
            ModalDriver driver(closePreview);
            w.bOnizleClick();
        }
        QStringList names = column(shown, 34.9, 25);
        names.sort();
        QStringList expected = c.expected;
        expected.sort();
        EXPECT_EQ(names, expected) << c.code << "|" << c.name << "|" << c.unit << "|" << c.group;
    }
    // No case, the overlong code included, raised a box.
    EXPECT_TRUE(boxes.boxes().empty());
    // Past any column the program has: refused in Turkish, no preview.
    child<QLineEdit>(&w, "eStokKodu")->setText(QString(300, QLatin1Char('A')));
    QTest::mouseClick(child<QAbstractButton>(&w, "bOnizle"), Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{"Filtre en çok 255 karakter olabilir."});
}

TEST_F(Reports, SalesAnalysisRefusesAnEndBeforeTheStartAndListsValidSalesOfThePeriod)
{
    // Today's valid sales are ÇAY 2 by document and KEK 1 at retail. The cancelled line (recId 2),
    // the purchase and yesterday's KEK 7 stay out, so the quantity total is 2 + 1 = 3.
    const int cay = stock("S1", "ÇAY"), kek = stock("S2", "KEK");
    const QDate today = QDate::currentDate();
    line(cay, 6, 100, 0);
    line(cay, 3, 0, 2);                   // document sale: listed
    line(kek, 5, 0, 1);                   // retail sale: listed
    line(cay, 5, 0, 4, today, 2);         // cancelled: never
    line(cay, 1, 5, 0);                   // purchase: not a sale
    line(kek, 3, 0, 7, today.addDays(-1)); // yesterday

    TR_SatisAnaliz w;
    // Both dates start at today.
    EXPECT_EQ(child<QDateEdit>(&w, "dTarih1")->date(), today);
    EXPECT_EQ(child<QDateEdit>(&w, "dTarih2")->date(), today);

    // A start one day after the end is refused, with an empty caption.
    child<QDateEdit>(&w, "dTarih1")->setDate(today.addDays(1));
    w.bOnizleClick();
    EXPECT_EQ(boxes.texts(), QStringList{"Başlangıç tarihi bitiş tarihinden büyük !"});
    EXPECT_EQ(boxes.boxes().at(0).caption, QString());
    // After the refusal the query is not opened and no pages are made.
    EXPECT_FALSE(dm->reports().Q_SatisAnaliz()->isActive());
    EXPECT_EQ(dm->reports().rSatisAnaliz()->pageCount(), 0);

    child<QDateEdit>(&w, "dTarih1")->setDate(today);
    {
        ModalDriver driver(closePreview);
        w.bOnizleClick();
    }
    const rpt::Report &r = *dm->reports().rSatisAnaliz();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(r.pageCount(), 0) << "the pages are let go of with the preview";
    EXPECT_EQ(r.fileName(), dir.filePath("rapor/rSatisAnaliz.fr3"));
    // Names sit 86 mm inside the margin and dates at 0.
    QStringList names = column(shown, 86, 25);
    names.sort();
    EXPECT_EQ(names, (QStringList{"KEK", "ÇAY"}));
    // Two rows are expected, both dated today.
    EXPECT_EQ(column(shown, 0, 25), (QStringList{today.toString("dd.MM.yyyy"), today.toString("dd.MM.yyyy")}));
    EXPECT_EQ(shown.at(0).find(QStringLiteral("3,00")).size(), 1u) << "the quantity total";

    // A name filter, and a span that takes in yesterday.
    child<QDateEdit>(&w, "dTarih1")->setDate(today.addDays(-1));
    child<QLineEdit>(&w, "eStokAdi")->setText("KEK");
    {
        ModalDriver driver(closePreview);
        w.bOnizleClick();
    }
    // Both rows are KEK: yesterday's 7 first, then today's 1.
    EXPECT_EQ(column(shown, 86, 25), (QStringList{"KEK", "KEK"}));
    EXPECT_EQ(column(shown, 0, 25), (QStringList{today.addDays(-1).toString("dd.MM.yyyy"), today.toString("dd.MM.yyyy")}));
}

TEST_F(Reports, ExitDocumentPrintsOverSeveralPagesWithItsTotalsInWords)
{
    const int cay = stock("S1", "ÇAY");
    // A sale header of kind 3 for a named customer on a fixed date, which every page must repeat.
    dm->documents().Q_Stok_Baslik()->open();
    dm->documents().Q_Stok_Baslik()->append();
    dm->documents().Q_Stok_Baslik()->fieldByName("TURU_ID")->setAsInteger(3);
    dm->documents().Q_Stok_Baslik()->fieldByName("TURU")->setAsString("Satış");
    dm->documents().Q_Stok_Baslik()->fieldByName("TARIH")->setAsDate(QDate(2026, 12, 13));
    dm->documents().Q_Stok_Baslik()->fieldByName("FIS_NO")->setAsString("S-7");
    dm->documents().Q_Stok_Baslik()->fieldByName("CARI_ADI")->setAsString("ALİ VELİ");
    dm->documents().Q_Stok_Baslik()->post();
    // Forty-five lines are enough to need more than one page.
    constexpr int kLines = 45;
    for (int i = 1; i <= kLines; ++i) {
        dm->documents().Q_Stok_Hareket()->append();
        dm->documents().Q_Stok_Hareket()->fieldByName("STOK_ID")->setAsInteger(cay);
        // Line i has quantity i, so its printed quantity "i,00" identifies it.
        dm->documents().Q_Stok_Hareket()->fieldByName("CIKAN")->setAsFloat(i);
        dm->documents().Q_Stok_Hareket()->post();
    }
    dm->documents().Q_Stok_Baslik()->edit();
    dm->documents().Q_Stok_Baslik()->post();  // the header rule writes the totals and the amount in words
    const QString yazi = dm->documents().Q_Stok_Baslik()->fieldByName("YAZI")->asString();
    ASSERT_FALSE(yazi.isEmpty());

    // F_Satis is loaded from the copied file before preparing.
    ASSERT_TRUE(dm->reports().F_Satis()->loadFromFile(dir.filePath("rapor/F_Satis.fr3")));
    dm->reports().F_Satis()->prepare();
    const rpt::Report &r = *dm->reports().F_Satis();
    ASSERT_GE(r.pageCount(), 2);
    int lines = 0;
    for (int p = 0; p < r.pageCount(); ++p) {
        const rpt::PreparedPage &page = r.page(p);
        // The title and the description header appear only on page 1, while the customer, the date
        // and the footer repeat on every page.
        EXPECT_EQ(page.find(QStringLiteral("SATIŞ FATURASI ")).size(), p == 0 ? 1u : 0u) << p;
        EXPECT_EQ(page.find(QStringLiteral("AÇIKLAMA ")).size(), p == 0 ? 1u : 0u) << p;
        ASSERT_EQ(page.find(QStringLiteral("Cari Adı :")).size(), 1u) << p;
        EXPECT_EQ(page.find(QStringLiteral("ALİ VELİ")).size(), 1u) << p;
        EXPECT_EQ(page.find(QStringLiteral("13.12.2026")).size(), 1u) << p;
        const auto footer = page.find(QStringLiteral("Sayfa : %1").arg(p + 1));
        ASSERT_EQ(footer.size(), 1u) << p;
        // 297 mm page − 10 mm margin − 6.3 mm footer band + 0.6 mm offset = 281.3 mm.
        EXPECT_DOUBLE_EQ(footer[0]->rect.top(), 297 - 10 - 6.3 + 0.6);
        for (const rpt::PlacedText &t : page.texts)
            if (t.text == QStringLiteral("ÇAY")) {
                ++lines;
                // No line may reach into the footer band, which starts at 280.7 mm.
                EXPECT_LE(t.rect.bottom(), 297 - 10 - 6.3 + 1e-9);
            }
        // `lines` counts every line printed so far. Since line i has quantity i, the last line
        // printed has the quantity equal to that count.
        EXPECT_EQ(page.find(QStringLiteral("%1,00").arg(lines)).size() >= 1, true) << "quantity of line " << lines;
    }
    EXPECT_EQ(lines, kLines);
    const rpt::PreparedPage &last = r.page(r.pageCount() - 1);
    // The amount in words is printed between '#' marks after "Yalnız :".
    const auto words = last.find(QStringLiteral("Yalnız :#") + yazi + QStringLiteral("#"));
    ASSERT_EQ(words.size(), 1u);
    const auto total = last.find(QStringLiteral("GENEL TUTAR"));
    ASSERT_EQ(total.size(), 1u);
    EXPECT_EQ(words[0]->rect.top(), total[0]->rect.top());
    // The grand total is formatted as the report formats it, and its last match shares the GENEL
    // TUTAR row.
    const auto grand = last.find(rpt::formatNumber("%2.2f", dm->documents().QryAltToplam()->fieldByName("T_GENEL_TUTAR")->asFloat()));
    ASSERT_FALSE(grand.empty());
    EXPECT_EQ(grand.back()->rect.top(), total[0]->rect.top());
    // The grand total appears only on the last page.
    for (int p = 0; p + 1 < r.pageCount(); ++p)
        EXPECT_TRUE(r.page(p).find(QStringLiteral("GENEL TUTAR")).empty());
    // The report leaves its sources open where they were.
    EXPECT_TRUE(dm->documents().Q_Stok_Hareket()->isActive());
    EXPECT_TRUE(dm->documents().QryAltToplam()->isActive());
}

TEST(ReportMenu, RaporOpensTheStockReportAndTheSalesAnalysis)
{
    // This test does not use the fixture: it makes its own database, program directory and
    // message-box responder.
    ScriptedResponder boxes;
    QTemporaryDir dir;
    const db::ConnectParams params = defaultConnectParams(dir.filePath(QStringLiteral("shop.fdb")));
    dorvika::createDatabase(params);
    platform::setProgramDir(dir.path());
    {
        // database.txt in the program directory holds the database path, and it is written before
        // TDM is created.
        QFile f(dir.filePath(QStringLiteral("database.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(params.database.toUtf8());
    }
    auto dm = std::make_unique<TDM>();
    auto main = logInAsAdmin();
    ASSERT_TRUE(main->loggedIn());

    EXPECT_TRUE(main->bRapor->isEnabled());
    EXPECT_TRUE(main->poStokRaporu->isEnabled());
    EXPECT_TRUE(main->poSatisAnaliz->isEnabled());
    QStringList titles;
    // Records each modal window's title, then closes it with its bCikis button.
    const auto closeIt = [&](QWidget *modal) {
        titles << modal->windowTitle();
        QTest::mouseClick(child<QPushButton>(modal, "bCikis"), Qt::LeftButton);
    };
    {
        ModalDriver windows(closeIt);
        // The second action is queued for the second modal; done() tells whether both ran.
        windows.then(closeIt);
        main->poStokRaporu->trigger();
        main->poSatisAnaliz->trigger();
        EXPECT_TRUE(windows.done());
    }
    EXPECT_EQ(titles, (QStringList{"Stok Raporu", "Satış Analiz"}));
    // The main window goes before the data module, and the program directory is cleared so later
    // tests do not see this temporary folder.
    main.reset();
    dm.reset();
    platform::setProgramDir(QString());
}

namespace {

// The texts of a prepared report wider than their boxes, each as "page: text (needs, has)", with
// the widths the pages are drawn with (hundredths of a millimetre as pixels, as paintPage does).
QStringList overflowing(const rpt::Report &r)
{
    QStringList out;
    for (int p = 0; p < r.pageCount(); ++p)
        for (const rpt::PlacedText &t : r.page(p).texts) {
            if (t.text.isEmpty())
                continue;
            // 1 pt = 25.4/72 mm, so size × 2540/72 gives hundredths of a millimetre; size 10
            // becomes lround(352.8) = 353. The advance is measured in those units and divided by
            // 100 to give mm.
            const QFont f = rpt::templateFont(t.font(), int(std::lround(t.font().size * 2540.0 / 72.0)));
            const double needs = QFontMetricsF(f).horizontalAdvance(t.text) / 100.0;
            // A text overflows only when it is more than 0.05 mm wider than its box.
            if (needs > rpt::textWidthInBox(t) + 0.05)
                out << QStringLiteral("%1: %2 (%3 mm, box %4 mm)").arg(p + 1).arg(t.text).arg(needs, 0, 'f', 1).arg(rpt::textWidthInBox(t), 0, 'f', 1);
        }
    return out;
}

// The faces a PDF file embeds, from its /BaseFont entries (subset prefix dropped).
QStringList embeddedFaces(const QString &pdf)
{
    QFile f(pdf);
    // An unreadable file yields an empty list.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    // The optional six-capital subset tag and its '+' are skipped, so "ABCDEF+LiberationSans"
    // gives "LiberationSans".
    const QRegularExpression re(QStringLiteral("/BaseFont\\s*/(?:[A-Z]{6}\\+)?([A-Za-z0-9-]+)"));
    for (auto it = re.globalMatch(QString::fromLatin1(f.readAll())); it.hasNext();)
        out << it.next().captured(1);
    // Every page repeats the same fonts, so the list is deduplicated and sorted for a stable
    // comparison.
    out.removeDuplicates();
    out.sort();
    return out;
}

} // namespace

// The templates name Windows faces; drawn in their metric-compatible twins every caption and
// every value of a realistic document and report fits the box it was designed for, on screen
// and in the PDF.
TEST_F(Reports, TemplateTextsFitTheirBoxesInTheFacesOfTheSameWidths)
{
    for (const auto &[family, twin] : {std::pair{"Arial", "Liberation Sans"}, std::pair{"Tahoma", "DejaVu Sans Condensed"}}) {
        rpt::TextStyle style;
        style.family = QString::fromLatin1(family);
        // QFontInfo reports the face actually resolved for each template family, which must be its
        // metric twin.
        EXPECT_EQ(QFontInfo(rpt::templateFont(style, 40)).family(), QString::fromLatin1(twin)) << family;
    }

    // Long names with Turkish capitals test the widest captions.
    const int cay = stock("S1", "ÇAYKUR RİZE TURIST ÇAYI 1000 G"), kek = stock("S2", "ÜLKER ÇİKOLATALI GOFRET");
    line(cay, 6, 12345.5, 0);
    // Stock of 12345.5 and 20000 gives wide numbers in the stock report.
    line(kek, 6, 20000, 0);
    line(cay, 3, 0, 24);
    line(kek, 5, 0, 3);

    dm->documents().Q_Stok_Baslik()->open();
    dm->documents().Q_Stok_Baslik()->append();
    dm->documents().Q_Stok_Baslik()->fieldByName("TURU_ID")->setAsInteger(3);
    dm->documents().Q_Stok_Baslik()->fieldByName("TURU")->setAsString("Satış");
    dm->documents().Q_Stok_Baslik()->fieldByName("TARIH")->setAsDate(QDate(2026, 12, 13));
    dm->documents().Q_Stok_Baslik()->fieldByName("FIS_NO")->setAsString("S-000127");
    dm->documents().Q_Stok_Baslik()->fieldByName("CARI_ADI")->setAsString("GÜNEŞ GIDA LTD. ŞTİ.");
    dm->documents().Q_Stok_Baslik()->post();
    // A quantity of 12500 gives a wide amount on the document.
    for (const auto &[id, quantity] : {std::pair{cay, 24.0}, std::pair{kek, 12500.0}}) {
        dm->documents().Q_Stok_Hareket()->append();
        dm->documents().Q_Stok_Hareket()->fieldByName("STOK_ID")->setAsInteger(id);
        dm->documents().Q_Stok_Hareket()->fieldByName("CIKAN")->setAsFloat(quantity);
        dm->documents().Q_Stok_Hareket()->post();
    }
    dm->documents().Q_Stok_Baslik()->edit();
    // Re-posting the header makes it write the totals and the amount in words.
    dm->documents().Q_Stok_Baslik()->post();

    QTemporaryDir pdfs;
    for (rpt::Report *r : {dm->reports().F_Satis(), dm->reports().F_Alis()}) {
        ASSERT_TRUE(r->loadFromFile(dir.filePath("rapor/" + r->objectName() + ".fr3")));
        r->prepare();
        EXPECT_EQ(overflowing(*r), QStringList()) << r->objectName().toStdString();
        const QString pdf = pdfs.filePath(r->objectName() + ".pdf");
        r->exportPdf(pdf);
        // The documents embed exactly these three faces: the Tahoma twin in regular and bold, and
        // the Arial twin.
        EXPECT_EQ(embeddedFaces(pdf), (QStringList{"DejaVuSansCondensed", "DejaVuSansCondensed-Bold", "LiberationSans"}))
            << r->objectName().toStdString();
    }
    {
        // Running each window's preview leaves the report's sources holding rows to prepare again.
        TR_Stok w;
        ModalDriver driver(closePreview);
        w.bOnizleClick();
    }
    {
        TR_SatisAnaliz w;
        ModalDriver driver(closePreview);
        w.bOnizleClick();
    }
    for (rpt::Report *r : {dm->reports().r_Stok(), dm->reports().rSatisAnaliz()}) {
        r->prepare();  // over the rows the window last read
        ASSERT_GT(r->pageCount(), 0) << r->objectName().toStdString();
        EXPECT_EQ(overflowing(*r), QStringList()) << r->objectName().toStdString();
        const QString pdf = pdfs.filePath(r->objectName() + ".pdf");
        r->exportPdf(pdf);
        // The stock report and the sales analysis may embed only the Arial twin.
        for (const QString &face : embeddedFaces(pdf))
            EXPECT_TRUE(face.startsWith(QStringLiteral("LiberationSans"))) << face.toStdString();
    }
}
