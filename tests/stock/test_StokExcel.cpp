// The spreadsheet wizard over a fresh database: workbooks made by Debian's tools imported all or
// nothing, and the stock list exported, read back, opened by LibreOffice and imported again.

#include "ModalDriver.h"
#include "DataModuleTest.h"
#include "SheetFixtures.h"
#include "TestDatabase.h"

#include "data/U_DB.h"
#include "platform/dataset/DataSet.h"
#include "platform/sheet/Workbook.h"
#include "platform/dataset/Refusal.h"
#include "stock/ufStokExcelVeriAl.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

namespace {

using fixtures::Rows;

const QVariantList kHeading = {"Stok Kodu", "Stok Adı", "Birim", "Grubu", "Kdv", "İskonto", "Alış", "Satış", "Barkod", "Bakiye"};

class StokExcel : public DataModuleTest {
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        sheet::setXlsReader(QStringLiteral(DORVIKA_XLS_READER));
        dm->stock().Q_Stok()->open();
        sheet::setShowHandler([this](const QString &path) {
            shown << path;
            return true;
        });
    }
    void TearDown() override
    {
        sheet::setShowHandler({});
        DataModuleTest::TearDown();
    }

    // Every card of the company and every opening-balance line, one text each, in key order.
    QStringList rows(const QString &select)
    {
        ds::DataSet q(dm->transaction());
        q.sql() << select;
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next()) {
            QStringList r;
            for (ds::Field *f : q.fields())
                r << f->asString();
            out << r.join(u'|');
        }
        return out;
    }
    QStringList cards()
    {
        return rows("SELECT STOK_KODU, STOK_ADI, BIRIM, GRUBU, KDV, ISKONTO, ALIS_FIYATI, SATIS_FIYATI, BARKOD, "
                    "ACIKLAMA, BAKIYE FROM T_STOK ORDER BY STOK_ID");
    }
    QStringList balances()
    {
        return rows("SELECT S.STOK_KODU, H.GIREN, H.FIYAT, H.TURU_ID FROM T_STOK_HAREKET H JOIN T_STOK S ON S.STOK_ID = "
                    "H.STOK_ID ORDER BY H.SN");
    }
    int committedCards()
    {
        return runElsewhere(params, "SELECT COUNT(*) FROM T_STOK").toInt();
    }

    // Presses a button of the wizard; the file dialog that follows is given `path`.
    void press(TfStokExcelVeriAl &w, QPushButton *button, const QString &path)
    {
        ModalDriver driver([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(path);
            static_cast<QDialog *>(dialog)->accept();  // QFileDialog's own accept checks the name
        }, 20000);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    QStringList shown;
};

class Import : public StokExcel, public ::testing::WithParamInterface<const char *> {};

// Rows up to the first empty code become cards, a code already there included; a barcode
// stored as a number keeps its digits; only a positive quantity gives an opening balance.
TEST_P(Import, RowsUpToAnEmptyCodeBecomeCardsWithTheirBalances)
{
    scalarIn(dm->transaction(), "INSERT INTO T_STOK (FRM_ID, STOK_KODU, STOK_ADI) VALUES (1, 'S-2', 'Eski')");
    const QString path = dir.filePath("stoklar.bin");
    fixtures::makeWorkbook(path, QString::fromLatin1(GetParam()),
                           Rows{kHeading,
                                {1001.0, "Çay", "KG", "İÇECEK", 18.0, 0.0, 10.5, 15.0, 8690000000001.0, 5.0},
                                {"S-2", "Şeker", "ADET", "GIDA", 8.0, 5.0, 20.0, 25.0, "00042", 0.0},
                                {"S-3", "Tuz", QVariant(), "GIDA", 8.0, QVariant(), 3.0, 4.0, QVariant(), -2.0},
                                {"S-4", "Un", "KG", "GIDA", 1.0, 0.0, 7.25, 9.0, 1234567890123456.0, QVariant()},
                                {QVariant(), "sonrası okunmaz"},
                                {"S-9", "Okunmaz", "KG", "GIDA", 1.0, 0.0, 1.0, 1.0, "1", 9.0}});

    TfStokExcelVeriAl w;
    boxes.answer(QMessageBox::Yes);
    press(w, child<QPushButton>(&w, "bExcelSec"), path);

    EXPECT_EQ(boxes.texts(), (QStringList{"Aktarma işlemi başlayacak\rDevam edilsin mi ?", "İşlem Tamamlandı"}));
    EXPECT_EQ(boxes.boxes().front().caption, "Soru");
    EXPECT_EQ(child<QLabel>(&w, "lbTotal")->text(), "6");
    EXPECT_EQ(child<QLabel>(&w, "lbNext")->text(), "4");
    EXPECT_EQ(cards(), (QStringList{"S-2|Eski|||||||||0",
                                    "1001|Çay|KG|İÇECEK|18|0|10.5|15|8690000000001||5",
                                    "S-2|Şeker|ADET|GIDA|8|5|20|25|00042||0",
                                    "S-3|Tuz||GIDA|8||3|4|||0",
                                    "S-4|Un|KG|GIDA|1|0|7.25|9|1234567890123456||0"}));
    EXPECT_EQ(balances(), (QStringList{"1001|5|10.5|6"}));
    // Every card has one row of running sums, an opening balance folded into its card's row.
    EXPECT_EQ(rows("SELECT K.STOK_KODU, COUNT(*), SUM(X.KART), SUM(X.GIREN), SUM(X.DEVIR) FROM X_STOK_TOPLAM X "
                   "JOIN X_STOK_KART K ON K.STOK_ID = X.STOK_ID GROUP BY K.STOK_ID, K.STOK_KODU ORDER BY K.STOK_ID"),
              (QStringList{"S-2|1|1|0|0", "1001|1|1|5|5", "S-2|1|1|0|0", "S-3|1|1|0|0", "S-4|1|1|0|0"}));
    EXPECT_EQ(committedCards(), 5);
    EXPECT_EQ(dm->stock().Q_Stok()->recordCount(), 5);  // the list shows what was imported
}

INSTANTIATE_TEST_SUITE_P(Formats, Import, ::testing::Values("xlsx", "xls", "ods"));

// A bad cell anywhere in a row stops the run naming it: no number where one is due, a whole
// number too long to be exact (its digits would be wrong), a text longer than its column (it
// would be cut); every row before it is undone too.
TEST_F(StokExcel, ABadCellKeepsNothingAndNamesTheCell)
{
    const QVariantList good = {"K-1", "İyi", "ADET", "GIDA", 18.0, 0.0, 10.0, 12.0, "111", 4.0};
    const QString longName = QString(80, u'Ş');
    const struct {
        int column;  // 0-based in the row
        QVariant cell;
        QString message;
    } cases[] = {
        {4, "on sekiz", "3. satır, E sütunu: \"on sekiz\" bir sayı değil."},
        {5, "%5", "3. satır, F sütunu: \"%5\" bir sayı değil."},
        {6, "10 TL", "3. satır, G sütunu: \"10 TL\" bir sayı değil."},
        {7, "1,2,3", "3. satır, H sütunu: \"1,2,3\" bir sayı değil."},
        {9, "beş", "3. satır, J sütunu: \"beş\" bir sayı değil."},
        {8, 9007199254740994.0,
         "3. satır, I sütunu: 9007199254740994 sayısı tam olarak okunamayacak kadar uzun; hücreyi metin olarak yazın."},
        {1, longName, "3. satır, B sütunu: \"" + longName.left(20) + "…\" 75 karakterden uzun (80 karakter)."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        QVariantList bad = good;
        bad[0] = "K-2";
        bad[c.column] = c.cell;
        const QString path = dir.filePath("hatali.xlsx");
        fixtures::makeWorkbook(path, "xlsx", Rows{kHeading, good, bad, good});
        try {
            dm->stock().importStock(sheet::Workbook::open(path));
            ADD_FAILURE() << "imported";
        } catch (const ds::Refusal &r) {
            EXPECT_EQ(r.text, c.message + "\rHiçbir stok aktarılmadı.");
        }
        EXPECT_EQ(cards(), QStringList());
        EXPECT_EQ(balances(), QStringList());
        EXPECT_EQ(dm->stock().Q_Stok()->recordCount(), 0);
        EXPECT_FALSE(dm->stock().Q_Stok()->isEditing());
    }
    // The import still works afterwards, and its commit carries nothing of the failed runs.
    const QString path = dir.filePath("iyi.xlsx");
    fixtures::makeWorkbook(path, "xlsx", Rows{kHeading, good});
    dm->stock().importStock(sheet::Workbook::open(path));
    EXPECT_EQ(committedCards(), 1);
    EXPECT_EQ(balances(), (QStringList{"K-1|4|10|6"}));
}

// A row the database refuses stops the run the same way, naming the row in Turkish; the
// server's reason is in the details.
TEST_F(StokExcel, ARowTheDatabaseRefusesKeepsNothingAndNamesTheRow)
{
    scalarIn(dm->transaction(), "ALTER TABLE X_STOK_KART ADD CONSTRAINT CHK_TEST_BIRIM CHECK (BIRIM <> 'YOK')");
    dm->save();
    const QString path = dir.filePath("birim.xlsx");
    fixtures::makeWorkbook(path, "xlsx",
                           Rows{kHeading, {"K-1", "İyi", "ADET", "GIDA", 18.0, 0.0, 10.0, 12.0, "111", 4.0},
                                {"K-2", "Kötü", "YOK", "GIDA", 18.0, 0.0, 10.0, 12.0, "112", 0.0}});
    try {
        dm->stock().importStock(sheet::Workbook::open(path));
        ADD_FAILURE() << "imported";
    } catch (const ds::Refusal &r) {
        EXPECT_EQ(r.text, QStringLiteral("3. satır aktarılamadı: veritabanı satırı kabul etmedi; satırdaki değerleri "
                                         "düzeltip yeniden deneyin.\rHiçbir stok aktarılmadı."));
        EXPECT_TRUE(r.detail.contains("CHK_TEST_BIRIM")) << r.detail.toStdString();
    }
    EXPECT_EQ(cards(), QStringList());
    EXPECT_EQ(balances(), QStringList());

    // Through the window, the progress line then shows that nothing was kept.
    TfStokExcelVeriAl w;
    boxes.answer(QMessageBox::Yes);
    press(w, child<QPushButton>(&w, "bExcelSec"), path);
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_TRUE(boxes.boxes()[1].text.startsWith("3. satır aktarılamadı: ")) << boxes.boxes()[1].text.toStdString();
    EXPECT_TRUE(boxes.boxes()[1].detail.contains("CHK_TEST_BIRIM")) << boxes.boxes()[1].detail.toStdString();
    EXPECT_EQ(child<QLabel>(&w, "lbNext")->text(), "0");
    EXPECT_EQ(child<QProgressBar>(&w, "pbImport")->value(), 0);
    EXPECT_EQ(cards(), QStringList());
}

// Every row is checked before the first is written: a bad last row is told before any row is
// imported, not after all the others.
TEST_F(StokExcel, EveryRowIsCheckedBeforeAnyIsWritten)
{
    Rows rows{kHeading};
    for (int i = 0; i < 3000; ++i)
        rows.append({QString("K-%1").arg(i), "Ürün", "ADET", "GIDA", 18.0, 0.0, 10.0, 12.0, QString::number(i), 1.0});
    rows.append({"K-SON", "Son", "ADET", "GIDA", 18.0, 0.0, 10.0, 12.0, "9", "beş"});
    const QString path = dir.filePath("uzun.xlsx");
    fixtures::makeWorkbook(path, "xlsx", rows);
    int mostDone = 0;
    try {
        dm->stock().importStock(sheet::Workbook::open(path), [&](int done, int) {
            mostDone = std::max(mostDone, done);
            return true;
        });
        ADD_FAILURE() << "imported";
    } catch (const ds::Refusal &r) {
        EXPECT_EQ(r.text, "3002. satır, J sütunu: \"beş\" bir sayı değil.\rHiçbir stok aktarılmadı.");
    }
    EXPECT_EQ(mostDone, 0);
    EXPECT_EQ(cards(), QStringList());
}

// A card the card window refuses is refused by the import too, with the card window's words, at
// its row and column, before any row is written: nothing of the file is kept.
TEST_F(StokExcel, TheImportRefusesACardTheCardWindowRefuses)
{
    struct Case {
        int column;  // 0-based in the row below
        QVariant value;
        const char *message;
    } cases[] = {
        {4, 101.0, "3. satır, E sütunu: KDV oranı 0 ile 100 arasında olmalıdır."},
        {4, -1.0, "3. satır, E sütunu: KDV oranı 0 ile 100 arasında olmalıdır."},
        {5, "100,5", "3. satır, F sütunu: İskonto 0 ile 100 arasında olmalıdır."},
        {6, -5.0, "3. satır, G sütunu: Alış fiyatı eksi olamaz."},
        {7, "-0,01", "3. satır, H sütunu: Satış fiyatı eksi olamaz."},
        {1, "", "3. satır, B sütunu: Stok Adi zorunlu alandır"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        QVariantList bad = {"K-2", "Kötü", "ADET", "GIDA", 18.0, 0.0, 10.0, 12.0, "112", 3.0};
        bad[c.column] = c.value;
        const QString path = dir.filePath("kart.xlsx");
        QFile::remove(path);
        fixtures::makeWorkbook(path, "xlsx",
                               Rows{kHeading, {"K-1", "İyi", "ADET", "GIDA", 18.0, 0.0, 10.0, 12.0, "111", 4.0}, bad,
                                    {"K-3", "Son", "ADET", "GIDA", 100.0, 100.0, 0.0, 0.0, "113", 1.0}});
        int mostDone = 0;
        try {
            dm->stock().importStock(sheet::Workbook::open(path), [&](int done, int) {
                mostDone = std::max(mostDone, done);
                return true;
            });
            ADD_FAILURE() << "imported";
        } catch (const ds::Refusal &r) {
            EXPECT_EQ(r.text, QString::fromUtf8(c.message) + "\rHiçbir stok aktarılmadı.");
        }
        EXPECT_EQ(mostDone, 0);
        EXPECT_EQ(cards(), QStringList());
        EXPECT_EQ(balances(), QStringList());
        EXPECT_EQ(committedCards(), 0);
    }
}

// "Durdur" during an import undoes every card and balance of it, and the progress line says so.
TEST_F(StokExcel, StoppingAnImportUndoesAllOfIt)
{
    Rows rows{kHeading};
    for (int i = 0; i < 500; ++i)
        rows.append({QString("K-%1").arg(i), "Ürün", "ADET", "GIDA", 18.0, 0.0, 10.0, 12.0, QString::number(i), 2.0});
    const QString path = dir.filePath("durdur.xlsx");
    fixtures::makeWorkbook(path, "xlsx", rows);

    TfStokExcelVeriAl w;
    auto *stop = child<QPushButton>(&w, "bDurdur");
    auto *next = child<QLabel>(&w, "lbNext");
    // Pressed as soon as rows are seen done, as the owner would.
    QTimer presser;
    presser.setInterval(0);
    QObject::connect(&presser, &QTimer::timeout, [&] {
        if (next->text() != "0" && stop->isEnabled()) {
            QTest::mouseClick(stop, Qt::LeftButton);
            presser.stop();
        }
    });
    presser.start();
    boxes.answer(QMessageBox::Yes);
    press(w, child<QPushButton>(&w, "bExcelSec"), path);
    EXPECT_FALSE(presser.isActive()) << "Durdur was never pressed";
    EXPECT_EQ(boxes.texts(), (QStringList{"Aktarma işlemi başlayacak\rDevam edilsin mi ?",
                                          "Aktarma durduruldu.\rHiçbir stok aktarılmadı."}));
    EXPECT_EQ(cards(), QStringList());
    EXPECT_EQ(balances(), QStringList());
    EXPECT_EQ(committedCards(), 0);
    EXPECT_EQ(next->text(), "0");
    EXPECT_EQ(child<QProgressBar>(&w, "pbImport")->value(), 0);
    EXPECT_TRUE(child<QPushButton>(&w, "bExcelSec")->isEnabled());
}

TEST_F(StokExcel, DecliningOrAFileThatIsNoWorkbookImportsNothing)
{
    const QString good = dir.filePath("stok.xlsx");
    fixtures::makeWorkbook(good, "xlsx", Rows{kHeading, {"K-1", "İyi"}});
    const QString text = dir.filePath("notlar.xlsx");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("bu bir metin\n");
    f.close();

    // A pipe would be read forever; it is refused at once.
    const QString fifo = dir.filePath("boru.xlsx");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A package whose sheet is broken XML: the reader's own (English) words go to the details.
    const QString broken = dir.filePath("bozuk.xlsx");
    fixtures::craft(broken, "broken-xml");

    TfStokExcelVeriAl w;
    boxes.answer(QMessageBox::No);
    press(w, child<QPushButton>(&w, "bExcelSec"), good);
    const struct {
        QString path;
        QString text;
        bool detail;
    } refused[] = {
        {text, "\"notlar.xlsx\" dosyası okunamadı: bozuk ya da tanınmayan bir çalışma kitabı; dosyayı tablo programında "
               "açıp .xlsx olarak yeniden kaydedin.", false},
        {fifo, "\"boru.xlsx\" bir dosya değil", false},
        {broken, "\"bozuk.xlsx\" dosyası okunamadı: bozuk ya da tanınmayan bir çalışma kitabı (XML yapısı bozuk); dosyayı "
                 "tablo programında açıp .xlsx olarak yeniden kaydedin.", true},
    };
    for (const auto &c : refused) {
        boxes.clear();
        press(w, child<QPushButton>(&w, "bExcelSec"), c.path);
        ASSERT_EQ(boxes.boxes().size(), 1u) << c.path.toStdString();
        const ui::MsgBox box = boxes.boxes()[0];
        EXPECT_EQ(box.caption, "Hata");
        EXPECT_TRUE(box.text.startsWith(c.text)) << box.text.toStdString();
        EXPECT_EQ(!box.detail.isEmpty(), c.detail) << box.detail.toStdString();
    }
    EXPECT_EQ(cards(), QStringList());
}

// An export after a search holds only the found cards, reads back as written (codes as text,
// numbers as numbers), opens in LibreOffice, and imported again gives the same cards.
TEST_F(StokExcel, ExportAfterASearchReadsBackAndImportsAsTheSameCards)
{
    for (const char *sql : {
             "INSERT INTO T_STOK (FRM_ID, STOK_KODU, STOK_ADI, BIRIM, GRUBU, KDV, ISKONTO, ALIS_FIYATI, SATIS_FIYATI, "
             "ACIKLAMA, BARKOD) VALUES (1, '0012', 'ÇAY SİYAH', 'KG', 'İÇECEK', 18, 2.5, 10.25, 15, 'Rize', '8690000000001')",
             "INSERT INTO T_STOK (FRM_ID, STOK_KODU, STOK_ADI, BIRIM, GRUBU, KDV, ALIS_FIYATI, SATIS_FIYATI, BARKOD) "
             "VALUES (1, '0013', 'ÇAY YEŞİL', 'ADET', 'İÇECEK', 8, 20, 30, '00042')",
             "INSERT INTO T_STOK (FRM_ID, STOK_KODU, STOK_ADI, BIRIM) VALUES (1, '0014', 'ŞEKER', 'KG')"})
        scalarIn(dm->transaction(), sql);
    // An opening balance gives the first card a balance to export.
    scalarIn(dm->transaction(), "INSERT INTO T_STOK_HAREKET (FRM_ID, STOK_ID, TURU_ID, GIREN, CIKAN, TARIH, REC_ID, KDV_ID, FIYAT) "
                           "SELECT 1, STOK_ID, 6, 7, 0, CURRENT_DATE, 1, 1, 10.25 FROM T_STOK WHERE STOK_KODU = '0012'");
    dm->save();
    dm->stock().searchStock("ÇAY", TDM::StockColumn::Name, true);
    const QStringList before = cards();

    const QString path = dir.filePath("Stok Listesi.xlsx");
    {
        TfStokExcelVeriAl w;
        child<QTabWidget>(&w, "tabs")->setCurrentIndex(1);
        press(w, child<QPushButton>(&w, "bExcelHazirla"), path);
        EXPECT_EQ(boxes.texts(), QStringList());
        EXPECT_EQ(child<QProgressBar>(&w, "pbExport")->value(), 2);
    }
    ASSERT_EQ(shown, QStringList{path});

    const sheet::Workbook book = sheet::Workbook::open(path);
    ASSERT_EQ(book.rowCount(), 3);
    QStringList heading;
    for (int c = 1; c <= 11; ++c)
        heading << book.text(1, c);
    EXPECT_EQ(heading, (QStringList{"STOK_KODU ", "STOK_ADI ", "BIRIM", "GRUBU", "KDV", "ISKONTO", "ALIS_FIYATI",
                                    "SATIS_FIYATI", "ACIKLAMA", "BARKOD", "MIKTAR"}));
    EXPECT_EQ(book.value(2, 1), QVariant("0012"));
    EXPECT_EQ(book.value(2, 10), QVariant("8690000000001"));
    EXPECT_EQ(book.value(2, 7), QVariant(10.25));
    EXPECT_EQ(book.value(2, 11), QVariant(7.0));
    EXPECT_EQ(book.value(3, 10), QVariant("00042"));

    // LibreOffice opens it and sees the same cells.
    const QString csv = fixtures::convert(path, "csv:Text - txt - csv (StarCalc):44,34,76", "csv");
    ASSERT_FALSE(csv.isEmpty());
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].startsWith("0012,ÇAY SİYAH,KG,İÇECEK,18,2.5,10.25,15,Rize,8690000000001,7")) << lines[1].toStdString();

    // Imported again, the file gives the same cards once more.
    scalarIn(dm->transaction(), "DELETE FROM T_STOK");
    dm->save();
    dm->stock().Q_Stok()->close();
    dm->stock().importStock(book);
    EXPECT_EQ(cards(), QStringList(before.begin(), before.begin() + 2));
}

} // namespace
