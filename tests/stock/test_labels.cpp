// The till's side of the stock cards: the weighed mark and shortcut number on the card, price
// labels from the stock list (read back from the PDF as a person and a scanner would), and the
// settings section for scale codes and labels.

#include "DataModuleTest.h"
#include "ModalDriver.h"
#include "TestDatabase.h"
#include "Typing.h"

#include "data/Etiket.h"
#include "data/KasaDonanimi.h"
#include "data/Terazi.h"
#include "platform/barcode/Ean.h"
#include "platform/dataset/Refusal.h"
#include "platform/report/Preview.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/Grid.h"
#include "stock/TeraziEtiketAyar.h"
#include "stock/U_F_Stok.h"
#include "stock/U_L_Stok.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDoubleSpinBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>

namespace {

// Fixture for the till's stock tests. It writes cards straight into the database through the
// shared transaction, clicks and activates widgets by object name, and finds and runs command-line
// tools.
class TillStock : public DataModuleTest {
protected:
    // Runs in `dm`'s own transaction without committing, so the windows under test see the result
    // but another connection does not until a commit.
    QVariant scalar(const QString &sql, const QVariantMap &values = {}) { return scalarIn(dm->transaction(), sql, values); }
    // Reserves the next id from the generator, then inserts the card with the code "K" plus that
    // id, so id 5 gives K5. An empty barcode is bound as NULL, and a null `vatIncluded` leaves
    // SATIS_KDV NULL. GRAMAJ carries the weighed mark as the text "True" or "False".
    int card(const QString &name, const QString &barcode, double price, const QString &unit, const QString &weighed = "False",
             const QVariant &vatIncluded = "True", double vat = 10)
    {
        const int id = scalar("SELECT GEN_ID(T_STOK_STOK_ID_GEN, 1) FROM RDB$DATABASE").toInt();
        scalar("INSERT INTO T_STOK (STOK_ID, FRM_ID, STOK_KODU, STOK_ADI, BARKOD, SATIS_FIYATI, BIRIM, GRAMAJ, SATIS_KDV, KDV) "
               "VALUES (:I, 1, :K, :A, :B, :P, :U, :G, :V, :KDV)",
               {{"I", id}, {"K", QStringLiteral("K%1").arg(id)}, {"A", name}, {"B", barcode.isEmpty() ? QVariant() : barcode},
                {"P", price}, {"U", unit}, {"G", weighed}, {"V", vatIncluded}, {"KDV", vat}});
        // Committed with the transaction kept open, so the card is visible to runElsewhere and to
        // other connections while `dm`'s datasets stay usable.
        dm->transaction().commitRetaining();
        return id;
    }
    static void click(QWidget *w, const char *name) { QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton); }
    // Shows and activates the window so that focus checks and typed keys land in it. As a gtest
    // ASSERT inside a void helper, a failure returns from this helper only, not from the test.
    static void activate(QWidget *w)
    {
        w->show();
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    // A program of the system, or an empty text when it is not installed.
    static QString tool(const char *name) { return QStandardPaths::findExecutable(QString::fromLatin1(name)); }
    // Waits at most 60 seconds. A timeout is recorded as a non-fatal failure, and whatever
    // standard output arrived is still returned. Standard error is not read.
    static QString run(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

// ---------------------------------------------------------------- the stock card

TEST_F(TillStock, WeighedCardNeedsAShortcutNumberNoOtherWeighedCardHas)
{
    // The one existing weighed card. The UPDATE without a WHERE gives shortcut 7 to every card,
    // which here is only KAŞAR.
    card("KAŞAR", "", 300, "KG", "True");
    scalar("UPDATE T_STOK SET KISA_YOL = 7");
    dm->transaction().commitRetaining();
    const struct {
        const char *what;
        bool weighed;
        const char *number;
        const char *message;  // nullptr: saved
    } cases[] = {
        {"weighed without a number", true, "", "Terazi ürününün Kısa Yol No'su 1 ya da daha büyük bir sayı olmalıdır."},
        {"weighed with 0", true, "0", "Terazi ürününün Kısa Yol No'su 1 ya da daha büyük bir sayı olmalıdır."},
        {"the number of another weighed card", true, "7",
         "Kısa Yol No 7 başka bir terazi ürününde (KAŞAR) kullanılıyor; başka bir numara verin."},
        {"the same number, not weighed", false, "7", nullptr},
        {"a number of its own", true, "8", nullptr},
    };
    // Counts the rows in T_STOK, KAŞAR included. Each saved case adds one, and every new card is
    // typed as T<saved>. So the fourth case saves T1 (not weighed, 7) and the fifth saves T2
    // (weighed, 8); the final UPDATE then tries to put T2 on 7 beside KAŞAR.
    int saved = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The record is appended before the form is built, so the form opens on an Insert rather
        // than on an existing card.
        dm->stock().Q_Stok()->open();
        dm->stock().Q_Stok()->append();
        TF_Stok form;
        activate(&form);
        typeText(child<QLineEdit>(&form, "eStokKodu"), QStringLiteral("T%1").arg(saved));
        typeText(child<QLineEdit>(&form, "eStokAdi"), QStringLiteral("PEYNİR"));
        if (c.weighed)
            QTest::mouseClick(child<QCheckBox>(&form, "cTeraziUrunu"), Qt::LeftButton, {}, QPoint(5, 5));
        typeText(child<QLineEdit>(&form, "eKisaYolNo"), QString::fromLatin1(c.number));
        // Emptied so that texts() holds only what this save shows.
        boxes.clear();
        click(&form, "bKaydet");
        if (c.message) {
            EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(c.message)});
            EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(&form, "eKisaYolNo"));
            // Queued as the answer to the abandon question that reject() raises on a card still in
            // Insert.
            boxes.answer(QMessageBox::Yes);
            form.reject();
        } else {
            EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join("|").toStdString();
            ++saved;
            // Read from another connection, so only a committed save counts. The weighed card
            // reads back "True" and the other an empty text.
            EXPECT_EQ(runElsewhere(params, "SELECT GRAMAJ FROM T_STOK WHERE STOK_KODU = :K", {{"K", QStringLiteral("T%1").arg(saved - 1)}})
                          .toString(),
                      c.weighed ? "True" : "");
        }
        // Closed so that the next case opens and appends on a fresh dataset.
        dm->stock().Q_Stok()->close();
        // A refused case leaves the count unchanged, so the refused card never reached the
        // database.
        EXPECT_EQ(runElsewhere(params, "SELECT COUNT(*) FROM T_STOK").toInt(), saved);
    }
    // The database holds the rule whatever writes the card.
    EXPECT_THROW(scalar("UPDATE T_STOK SET KISA_YOL = 7 WHERE STOK_KODU = 'T2'"), std::exception);
}

// ---------------------------------------------------------------- price labels

class PriceLabels : public TillStock {
protected:
    // Ids of the four cards made in SetUp, one for each kind of barcode: none, EAN-13, EAN-8 and a
    // code that is not an EAN.
    int cheese = 0, tea = 0, water = 0, own = 0;
    void SetUp() override
    {
        TillStock::SetUp();
        cheese = card("BEYAZ PEYNİR", "", 180, "KG", "True");
        tea = card("ÇAY 1000 G", "4006381333931", 95.5, "ADET");
        // Its VAT mark never set: priced without VAT, as the till's line rule takes it (33,00).
        water = card("SU 5 LT", "96385074", 30, "LT", "False", QVariant(), 10);
        // "STK-42" is no EAN, so the sheet prints it as CODE-128, as the scanner check below
        // expects.
        own = card("DOLAP", "STK-42", 12, "ADET");
    }

    // Opens the stock list, asks for labels and hands the preview to `preview`.
    void labelsFromTheList(const std::function<void(QTableView *)> &choose, const std::function<void(QWidget *)> &dialog,
                           const std::function<void(rpt::PreviewDialog *)> &preview)
    {
        TL_Stok list;
        activate(&list);
        // The chooser acts on the grid's view before the dialog opens, so a selection made there
        // is what the dialog sees.
        choose(child<ui::Grid>(&list, "gStok")->view());
        // The outer handler takes the label dialog that "bEtiket" opens, and the inner one takes
        // the preview that "bOnizle" opens. Each handler is in place before the click that opens
        // its window, and done() reports whether it ran.
        ModalDriver driver([&](QWidget *modal) {
            dialog(modal);
            ModalDriver inner([&](QWidget *shown) {
                auto *p = qobject_cast<rpt::PreviewDialog *>(shown);
                EXPECT_NE(p, nullptr);
                if (p)
                    preview(p);
                // Closing the preview ends it, so the click on "bOnizle" comes back and the dialog
                // can be left with "bCikis".
                shown->close();
            });
            click(modal, "bOnizle");
            EXPECT_TRUE(inner.done());
            click(modal, "bCikis");
        });
        click(&list, "bEtiket");
        EXPECT_TRUE(driver.done());
    }
};

TEST_F(PriceLabels, AnA4SheetOfTheWholeListReadsBackAsTextAndBarcodes)
{
    const QString pdftotext = tool("pdftotext"), pdftoppm = tool("pdftoppm"), zbarimg = tool("zbarimg");
    // The test is skipped, not failed, when any of the three tools is missing from the system
    // path.
    if (pdftotext.isEmpty() || pdftoppm.isEmpty() || zbarimg.isEmpty())
        GTEST_SKIP() << "pdftotext, pdftoppm (poppler-utils) ve zbarimg (zbar-tools) gerekli / needed";
    const QString pdf = dir.filePath("etiket.pdf");
    labelsFromTheList([](QTableView *) {},
                      [](QWidget *d) {
                          // Prints all rows as an A4 sheet and gives in-store barcodes to the
                          // cards that have none.
                          child<QRadioButton>(d, "rTumu")->setChecked(true);
                          child<QRadioButton>(d, "rSayfa")->setChecked(true);
                          child<QCheckBox>(d, "cBarkodVer")->setChecked(true);
                      },
                      [&](rpt::PreviewDialog *p) { p->exportPdf(pdf); });

    // The card without a barcode got an in-store EAN-13, saved.
    const QString given = runElsewhere(params, "SELECT BARKOD FROM T_STOK WHERE STOK_ID = :I", {{"I", cheese}}).toString();
    // The in-store code starts with "20" and has 13 digits with a valid check digit.
    EXPECT_TRUE(given.startsWith("20") && barcode::isValidEan(given) && given.size() == 13) << given.toStdString();

    // The type joins "fi" into one glyph; read back, it is the two letters again.
    const QString text = run(pdftotext, {"-layout", pdf, "-"}).normalized(QString::NormalizationForm_KC);
    // 180,00 per kg is the weighed cheese's own price, and 33,00 is the water's 30 with 10% VAT
    // added. Each label also carries today's date.
    for (const QString &expected : {QStringLiteral("BEYAZ PEYNİR"), QStringLiteral("180,00 TL"), QStringLiteral("1 kg fiyatı: 180,00"),
                                    QStringLiteral("ÇAY 1000 G"), QStringLiteral("95,50 TL"), QStringLiteral("SU 5 LT"),
                                    QStringLiteral("33,00 TL"), QStringLiteral("1 litre fiyatı: 33,00"), QStringLiteral("/ ADET"),
                                    QDate::currentDate().toString("dd.MM.yyyy"), QStringLiteral("DOLAP")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    // A piece has no price per kg.
    EXPECT_EQ(text.count(QStringLiteral("fiyatı:")), 2) << text.toStdString();

    const QString png = dir.filePath("etiket.png");
    // Renders at 300 dpi in gray so that thin bars stay readable. With -singlefile only the first
    // page is drawn and written as "etiket.png", so every label must be on that page.
    run(pdftoppm, {"-png", "-gray", "-r", "300", "-singlefile", pdf, dir.filePath("etiket")});
    // When the environment variable is set, a copy of the rendered page is kept at the path it
    // names, for a person to look at.
    if (const QByteArray keep = qgetenv("DORVIKA_LABEL_PNG"); !keep.isEmpty())
        QFile::copy(png, QString::fromLocal8Bit(keep));
    // zbarimg prints one "TYPE:data" line per symbol found. Both lists are sorted, so their order
    // on the page does not matter.
    QStringList read = run(zbarimg, {"--quiet", png}).split('\n', Qt::SkipEmptyParts);
    read.sort();
    QStringList expected{"CODE-128:STK-42", "EAN-13:4006381333931", "EAN-13:" + given, "EAN-8:96385074"};
    expected.sort();
    EXPECT_EQ(read, expected);
}

TEST_F(PriceLabels, ChosenRowsOnlyAndTheLabelPrintersSize)
{
    // The label printer's size, 50 by 30, is written to the till's hardware settings before the
    // list opens. sync() puts it on disk for the dialog to read.
    QSettings ini(tillHardwareSettingsFile(dir.path()), QSettings::IniFormat);
    ini.setValue("Etiket/YaziciGenislik", "50");
    ini.setValue("Etiket/YaziciYukseklik", "30");
    ini.sync();
    labelsFromTheList(
        [](QTableView *view) {
            // A click on one row, a Ctrl+click on another.
            auto at = [view](int row) { return view->visualRect(view->model()->index(row, 2)).center(); };
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at(1));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, at(3));
        },
        [](QWidget *d) {
            // With rows chosen in the grid, the dialog starts on the chosen rows.
            EXPECT_TRUE(child<QRadioButton>(d, "rSecili")->isChecked());
            child<QRadioButton>(d, "rYazici")->setChecked(true);
        },
        [](rpt::PreviewDialog *p) {
            EXPECT_TRUE(p->findNext("ÇAY 1000 G"));
            EXPECT_TRUE(p->findNext("DOLAP"));
            // The weighed card was not chosen, so it is not in the preview.
            EXPECT_FALSE(p->findNext("BEYAZ PEYNİR"));
        });
    // One label a page, of the printer's size, in the list's order; nothing given unasked.
    rpt::Report *r = dm->stock().preparePriceLabels(QList<int>{tea, own}, true);
    ASSERT_EQ(r->pageCount(), 2);
    EXPECT_EQ(r->page(0).width, 50);
    EXPECT_EQ(r->page(0).height, 30);
    EXPECT_FALSE(r->page(0).search("ÇAY").empty());
    EXPECT_FALSE(r->page(1).search("DOLAP").empty());
    EXPECT_TRUE(runElsewhere(params, "SELECT BARKOD FROM T_STOK WHERE STOK_ID = :I", {{"I", cheese}}).isNull());
}

// An in-store code is never one a card already has (typed by hand into the shop's range), and
// a card that has a barcode keeps it.
TEST_F(PriceLabels, InStoreBarcodesAreNewAndOnlyForCardsWithout)
{
    const int typed = card("ELLE YAZILMIŞ", "2000000000015", 1, "ADET");  // the first code of the range
    const int bare = card("TUZ", "", 4, "ADET");
    // Only cheese and bare lack a barcode, so two codes are given. Tea and the typed card keep
    // theirs.
    EXPECT_EQ(dm->stock().giveStoreBarcodes(QList<int>{cheese, tea, bare, typed}), 2);
    QStringList given;
    for (int id : {cheese, bare}) {
        const QString code = runElsewhere(params, "SELECT BARKOD FROM T_STOK WHERE STOK_ID = :I", {{"I", id}}).toString();
        EXPECT_TRUE(code.startsWith("20") && code.size() == 13 && barcode::isValidEan(code)) << code.toStdString();
        given << code;
    }
    // The first code of the range is already taken, so it is skipped rather than given a second
    // time.
    EXPECT_FALSE(given.contains("2000000000015"));
    EXPECT_NE(given[0], given[1]);
    EXPECT_EQ(runElsewhere(params, "SELECT BARKOD FROM T_STOK WHERE STOK_ID = :I", {{"I", tea}}).toString(), "4006381333931");
    // Afterwards exactly one card, the typed one, holds that code.
    EXPECT_EQ(runElsewhere(params, "SELECT COUNT(*) FROM T_STOK WHERE BARKOD = '2000000000015'").toInt(), 1);
}

// ---------------------------------------------------------------- the settings section

TEST(ScaleAndLabelSettings, SectionWritesBothGroupsOrNeither)
{
    // A fresh temporary program directory, so at first no settings file exists.
    QTemporaryDir programDir;
    const QString file = tillHardwareSettingsFile(programDir.path());
    TeraziEtiketAyar section;
    // With no file, the section shows its defaults: weight prefixes 27, 28 and 29, and three
    // labels across.
    section.load(programDir.path());
    EXPECT_EQ(child<QLineEdit>(&section, "eGramajOnekleri")->text(), "27, 28, 29");
    EXPECT_EQ(child<QSpinBox>(&section, "sSutun")->value(), 3);

    child<QLineEdit>(&section, "eFiyatOnekleri")->setText("29");  // also a weight prefix
    child<QSpinBox>(&section, "sSutun")->setValue(2);
    // save() refuses by throwing ds::Refusal, so returning normally counts as a failure here.
    try {
        section.save(programDir.path());
        ADD_FAILURE() << "saved";
    } catch (const ds::Refusal &r) {
        EXPECT_EQ(r.text, "Terazi barkod öneki \"29\" iki kez yazılmış.");
    }
    // The save was refused, so neither the scale group nor the label group was written.
    EXPECT_FALSE(QFile::exists(file));

    child<QLineEdit>(&section, "eGramajOnekleri")->setText("27 28");
    child<QDoubleSpinBox>(&section, "dGenislik")->setValue(105);
    child<QSpinBox>(&section, "sSutun")->setValue(3);  // 3 × 105 mm is wider than A4
    EXPECT_THROW(section.save(programDir.path()), ds::Refusal);
    EXPECT_FALSE(QFile::exists(file));

    // Two across is 210 mm, which fits the width, and the prefixes no longer overlap, so this save
    // goes through.
    child<QSpinBox>(&section, "sSutun")->setValue(2);
    child<QCheckBox>(&section, "cYaziciya")->setChecked(true);
    section.save(programDir.path());
    // Both groups are read back from the same file, each through its own reader.
    const barcode::ScaleLayout scale = readScaleSettings(programDir.path());
    EXPECT_EQ(scale.weightPrefixes, (QStringList{"27", "28"}));
    EXPECT_EQ(scale.pricePrefixes, QStringList{"29"});
    const LabelSettings labels = readLabelSettings(programDir.path());
    EXPECT_EQ(labels.sheet.across, 2);
    EXPECT_EQ(labels.sheet.width, 105);
    EXPECT_TRUE(labels.toPrinter);

    TeraziEtiketAyar again;
    again.load(programDir.path());
    // Typed as "27 28", the prefixes are shown again separated by ", ".
    EXPECT_EQ(child<QLineEdit>(&again, "eGramajOnekleri")->text(), "27, 28");
    EXPECT_EQ(child<QDoubleSpinBox>(&again, "dGenislik")->value(), 105);
}

} // namespace
