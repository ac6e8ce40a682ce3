// The sale screen and the sale list as the cashier uses them: keys, buttons, the close rule and
// the scanner's key stream.

#include "ModalDriver.h"
#include "RetailTest.h"
#include "Typing.h"

#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Grid.h"
#include "retail/U_F_Perakende.h"
#include "retail/U_L_Perakende.h"
#include "stock/U_L_Stok.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>

namespace {

using Btn = QMessageBox::StandardButton;

class SaleScreen : public RetailTest {
protected:
    std::unique_ptr<TF_Perakende> screen;

    // Shows the screen and waits until it is the active window, because the key clicks and posted
    // key events in these tests reach whatever widget has the focus, and there is none before
    // activation. A failed ASSERT here ends only open(), not the calling test.
    void open()
    {
        screen = std::make_unique<TF_Perakende>();
        screen->show();
        QApplication::setActiveWindow(screen.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    }
    // Each lookup finds the screen's child by object name, so renaming a widget on the screen
    // breaks these tests.
    QAbstractButton *button(const char *name) { return child<QAbstractButton>(screen.get(), name); }
    QLabel *label(const char *name) { return child<QLabel>(screen.get(), name); }
    ui::Grid *grid() { return child<ui::Grid>(screen.get(), "gSatirlar"); }
    QLineEdit *barcode() { return child<QLineEdit>(screen.get(), "eBarkod"); }
    // The view's index of a field's cell in a row.
    QModelIndex cell(int row, const QString &field)
    {
        // The column is found by asking the grid which field each model column shows, so the
        // lookup does not depend on where the column sits; if no column shows the field, an
        // invalid index is returned.
        QAbstractItemModel *m = grid()->view()->model();
        for (int c = 0; c < m->columnCount(); ++c)
            if (grid()->fieldNameOf(m->index(row, c)) == field)
                return m->index(row, c);
        return {};
    }
    void scan(const QString &code)
    {
        // Types into the focused widget rather than into eBarkod, as a reader does, so each scan
        // also checks that the screen kept the focus on the barcode field after the one before.
        typeText(QApplication::focusWidget(), code);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    // Hidden counts as closed; the object lives on until screen.reset().
    bool closed() { return !screen->isVisible(); }
    int salesWithNumber(const QString &number)
    {
        // scalar sees the sale's own rows before they are committed, which committed() does not
        // (see the stock card test), so this count includes a sale that is still pending.
        return scalar("SELECT COUNT(*) FROM T_PERAKENDE_BASLIK WHERE FIS_NO = :N", {{"N", number}}).toInt();
    }
};

TEST_F(SaleScreen, ScansShowTheirLinesAndTotal)
{
    stock("Çay", "111", 12.5);
    stock("Su", "222", 3);
    newSale();
    open();
    scan("111");
    scan("222");
    scan("111");
    // Scanning 111 twice raises its one line to 2 rather than adding a second line, so there are
    // two lines: 2 × 12.5 + 3 = 28, shown with a decimal comma.
    EXPECT_EQ(quantities(), (QList<double>{2, 1}));
    EXPECT_EQ(label("lGenelTutar")->text(), "28,00");
    // The record count is the number of lines (2), not the number of pieces (3).
    EXPECT_EQ(label("lKayitSayisi")->text(), "2");
    EXPECT_TRUE(barcode()->text().isEmpty());
    EXPECT_TRUE(barcode()->hasFocus());
    // Only the first seven columns are pinned; any columns after them are not checked.
    const QStringList shown = grid()->columnOrder().mid(0, 7);
    EXPECT_EQ(shown, (QStringList{"STOK_KODU", "STOK_ADI", "BIRIM", "CIKAN", "FIYAT", "TUTAR", "ISKONTO"}));
}

// A wedge reader types the next code before the last line is on screen. Every key waits in the
// queue and goes to whatever has the focus when it is delivered, as the window system does.
TEST_F(SaleScreen, TwentyBackToBackScansGiveTwentyPieces)
{
    const QStringList codes{"8690000000011", "8690000000028", "8690000000035", "8690000000042"};
    for (const QString &c : codes)
        stock("Ürün " + c.right(2), c);
    newSale();
    open();
    QWindow *window = screen->windowHandle();
    QStringList sent;
    for (int i = 0; i < 20; ++i) {
        // The index spreads the 20 scans unevenly but reaches every code: i = 0, 1, 2, 3, 4 give
        // codes 0, 3, 2, 2, 1, and i = 5 gives 0 again.
        const QString code = codes[(i * 7 + i / 3) % codes.size()];
        sent << code;
        for (const QChar ch : code) {
            // Key_0 plus the digit value gives the digit's key; this holds for digit characters,
            // and every code here is all digits.
            const auto k = Qt::Key(Qt::Key_0 + ch.digitValue());
            // Posted to the QWindow rather than to a widget, so Qt routes each key to the widget
            // that has the focus when the key is delivered.
            QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, k, Qt::NoModifier, QString(ch)));
            QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, k, Qt::NoModifier, QString(ch)));
        }
        QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r"));
        QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r"));
    }
    // Processes the queue, then flushes events posted while it was handled, then processes again
    // so that work queued by the last scan also finishes before the checks.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    // No message box may appear; on failure the texts of any boxes are printed.
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.texts().join(" | ").toStdString();
    EXPECT_TRUE(barcode()->text().isEmpty());
    double pieces = 0;
    for (double q : quantities())
        pieces += q;
    // Exact equality is fine here: a sum of small whole numbers is exact in double.
    EXPECT_EQ(pieces, 20);
    ds::DataSet *l = lines();
    for (l->first(); !l->eof(); l->next()) {
        SCOPED_TRACE(f(l, "BARKOD")->asString().toStdString());
        // Each line's quantity must equal the number of times its barcode was sent, so no keys
        // from one code ended up in another.
        EXPECT_EQ(f(l, "CIKAN")->asFloat(), sent.count(f(l, "BARKOD")->asString()));
    }
    EXPECT_EQ(lines()->recordCount(), codes.size());
    // The last scan must not leave the lines dataset in edit state.
    EXPECT_FALSE(lines()->isEditing());
}

TEST_F(SaleScreen, AFailedScanKeepsTheTextForAnotherTry)
{
    stock("Çay", "111");
    newSale();
    open();
    scan("999");
    // An unknown code is reported on the notice line, not in a box, and stays in the field.
    EXPECT_EQ(barcode()->text(), "999");
    EXPECT_EQ(screen->notice(), "Tanımsız barkod!");
    EXPECT_TRUE(boxes.boxes().empty());
    // Cleared because scan() appends to whatever text is already in the field.
    barcode()->clear();

    // A line held by another till: the database refuses the raise.
    scan("111");
    // The first line is saved so that the second connection can see it and update it.
    dm->save();
    db::Connection other;
    other.open(params);
    db::Transaction tr(other);
    tr.start();
    // The uncommitted update holds this sale's line in the other transaction, so the screen's
    // raise of the same line meets a conflict.
    execIn(tr, "UPDATE T_STOK_HAREKET SET ACIKLAMA = 'kilit' WHERE PER_ID = :P", {{"P", perId()}});
    barcode()->clear();
    scan("111");
    EXPECT_EQ(barcode()->text(), "111");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "Hata");
    // The refused raise leaves the quantity at 1 and the code in the field.
    EXPECT_EQ(quantities(), QList<double>{1});
    // Once the other transaction has rolled back, pressing Return on the kept text retries the
    // same code; this time it raises the line to 2 and empties the field.
    tr.rollback();
    QTest::keyClick(barcode(), Qt::Key_Return);
    EXPECT_EQ(quantities(), QList<double>{2});
    EXPECT_TRUE(barcode()->text().isEmpty());
}

TEST_F(SaleScreen, F12PaysAndEscapeOnTheEmptyNextSaleGivesItsNumberBack)
{
    stock("Çay", "111");
    newSale();
    open();
    scan("111");
    // Read before F12, because F12 pays the sale and moves on to the next number.
    const QString paid = fisNo();
    QTest::keyClick(barcode(), Qt::Key_F12);
    // committed() sees the payment, so F12 stored a cash payment.
    EXPECT_EQ(committed("SELECT TAHSILAT_TURU FROM T_PERAKENDE_BASLIK WHERE FIS_NO = :N", {{"N", paid}}).toString(),
              "Nakit");
    const QString next = fisNo();
    EXPECT_NE(next, paid);
    EXPECT_EQ(label("lFisNo")->text(), next);
    // The empty next sale shows no total at all, not zero.
    EXPECT_TRUE(label("lGenelTutar")->text().isEmpty());
    EXPECT_TRUE(barcode()->hasFocus());

    QTest::keyClick(barcode(), Qt::Key_Escape);
    EXPECT_TRUE(closed());
    EXPECT_TRUE(boxes.boxes().empty());
    // Escape on the empty sale leaves no header row for its number, and the next new sale gets the
    // same number back.
    EXPECT_EQ(salesWithNumber(next), 0);
    newSale();
    EXPECT_EQ(fisNo(), next);
}

TEST_F(SaleScreen, CloseRule)
{
    stock("Çay", "111");
    struct Case {
        const char *name;
        bool existing;      // opened from the list on a committed sale with one line
        bool scan;          // a line scanned on the screen
        bool hold;          // closed by the hold
        Btn answer;         // to the question, NoButton: no question
        bool closes;
        bool saleKept;
    };
    // Hold closes and keeps the sale; an existing sale closes without a question and keeps its
    // edit; a new, empty sale closes silently and is dropped; a new sale with lines asks first,
    // and Yes drops it while No keeps the screen open.
    const Case cases[] = {
        {"held", false, true, true, Btn::NoButton, true, true},
        {"existing, changed quantity", true, false, false, Btn::NoButton, true, true},
        {"new, no lines", false, false, false, Btn::NoButton, true, false},
        {"new with lines, Yes", false, true, false, Btn::Yes, true, false},
        {"new with lines, No", false, true, false, Btn::No, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        newSale();
        // Builds a committed one-line sale through the data module and reopens it for review, so
        // the screen opens on an existing sale.
        if (c.existing) {
            dm->sale().scanBarcode("111");
            dm->save();
            dm->sale().reviewSale();
        }
        // Taken before the screen opens, while the current header is still this case's sale.
        const int per = perId();
        open();
        if (c.scan)
            scan("111");
        if (c.existing)
            QTest::mouseClick(button("bMiktar5"), Qt::LeftButton);  // "5"
        // The answer is set before the click, because the question is modal and the click does not
        // return until it is answered.
        if (c.answer != Btn::NoButton)
            boxes.answer(c.answer);
        if (c.hold)
            QTest::mouseClick(button("bSatisBeklet"), Qt::LeftButton);
        else
            QTest::mouseClick(button("bCikis"), Qt::LeftButton);
        EXPECT_EQ(closed(), c.closes);
        EXPECT_EQ(boxes.boxes().size(), c.answer == Btn::NoButton ? 0u : 1u);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM T_PERAKENDE_BASLIK WHERE PER_ID = :P", {{"P", per}}).toInt(),
                  c.saleKept ? 1 : 0);
        if (c.existing) {
            // The quantity set with the "5" button reached the database on close.
            EXPECT_EQ(scalar("SELECT CIKAN FROM T_STOK_HAREKET WHERE PER_ID = :P", {{"P", per}}).toDouble(), 5.0);
        }
        // The case that stays open is closed for good with a Yes, so that the next case starts
        // with no screen showing.
        if (!c.closes) {
            boxes.answer(Btn::Yes);
            screen->reject();
        }
        // The document must end saved, whichever way the screen closed.
        EXPECT_EQ(dm->documentState(), DocumentSaved);
        screen.reset();
    }
}

// A price typed in one cell is stored, and the total follows, as soon as the next cell is edited.
TEST_F(SaleScreen, AGridEditIsStoredBeforeTheNextCellIsEdited)
{
    stock("Çay", "111", 10);
    newSale();
    open();
    scan("111");
    scan("111");
    QTableView *view = grid()->view();
    view->setFocus();
    // After two scans there is one line, so row 0 is that line's price cell.
    view->setCurrentIndex(cell(0, "FIYAT"));
    view->edit(view->currentIndex());
    QWidget *editor = QApplication::focusWidget();
    ASSERT_NE(editor, view);
    // Assumes the price editor is a QLineEdit; everything is selected so that typing replaces the
    // old price instead of adding to it.
    static_cast<QLineEdit *>(editor)->selectAll();
    typeText(editor, "15");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.texts().join("|").toStdString();
    // 15 × 2 = 30: the new price is stored and the total is worked out again on Return.
    EXPECT_EQ(label("lGenelTutar")->text(), "30,00");
    EXPECT_DOUBLE_EQ(scalar("SELECT TUTAR FROM T_STOK_HAREKET WHERE PER_ID = :P", {{"P", perId()}}).toDouble(), 30.0);
}

TEST_F(SaleScreen, APaidSaleRefusesChangesButCanBeDeleted)
{
    stock("Çay", "111");
    newSale();
    dm->sale().scanBarcode("111");
    const int paid = perId();
    // The whole total is paid by card; the checks below find it in POS_TUTAR, with KASA_TUTAR left
    // null.
    dm->sale().closeSale({QStringLiteral("Kart"), true, std::nullopt, dm->sale().saleTotal()});
    // Leaving the sale in the data module; the closed header is then found again by its id and
    // opened for review.
    dm->sale().abandonSale();
    ASSERT_TRUE(header()->locate("PER_ID", paid));
    dm->sale().reviewSale();
    open();

    // Delete in the barcode field asks for the current line; the line rule refuses it.
    boxes.answer(Btn::Yes);
    QTest::keyClick(barcode(), Qt::Key_Delete);
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].caption, "Soru");
    EXPECT_EQ(boxes.boxes()[1].caption, "UYARI");
    boxes.clear();
    // Cash, quantity, cancel, plus and hold are each refused with the same text; hold would
    // otherwise close the screen.
    for (QAbstractButton *b : {button("bNakit"),
                               button("bMiktar10"),
                               button("bIptalEksiBir"),
                               button("bMiktarArti"),
                               button("bSatisBeklet")})
        QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList(5, "Satış kapatılmış!"));
    EXPECT_EQ(quantities(), QList<double>{1});
    EXPECT_FALSE(closed());
    EXPECT_DOUBLE_EQ(committed("SELECT POS_TUTAR FROM T_PERAKENDE_BASLIK WHERE PER_ID = :P", {{"P", paid}}).toDouble(),
                     10.0);
    EXPECT_TRUE(committed("SELECT KASA_TUTAR FROM T_PERAKENDE_BASLIK WHERE PER_ID = :P", {{"P", paid}}).isNull());

    // A grid edit is refused before the editor opens.
    boxes.clear();
    QTableView *view = grid()->view();
    view->setCurrentIndex(cell(0, "CIKAN"));
    view->edit(view->currentIndex());
    EXPECT_EQ(boxes.texts(), QStringList{"Satış kapatılmış!"});
    EXPECT_EQ(view->indexWidget(view->currentIndex()), nullptr);

    boxes.clear();
    // Deletion asks first; after Yes the header and its lines are gone from the committed data and
    // the screen closes.
    boxes.answer(Btn::Yes);
    QTest::mouseClick(button("bSil"), Qt::LeftButton);
    EXPECT_TRUE(closed());
    EXPECT_EQ(committed("SELECT COUNT(*) FROM T_PERAKENDE_BASLIK WHERE PER_ID = :P", {{"P", paid}}).toInt(), 0);
    EXPECT_EQ(committed("SELECT COUNT(*) FROM T_STOK_HAREKET WHERE PER_ID = :P", {{"P", paid}}).toInt(), 0);
}

TEST_F(SaleScreen, StokEkleAddsTheChosenStockAsANewLine)
{
    const int tea = stock("Çay", "111");
    newSale();
    open();
    scan("111");
    QString caption;
    // Runs on the stock list once it is shown modally from the sale.
    ModalDriver pick([&](QWidget *modal) {
        caption = modal->windowTitle();
        auto *list = static_cast<TL_Stok *>(modal);
        EXPECT_EQ(list->pickerMode(), PickerMode::RetailSale);
        // Places the stock dataset on the tea card so that Aktar hands that card back to the sale.
        ASSERT_TRUE(dm->stock().Q_Stok()->locate("STOK_ID", tea));
        list->Aktar();
    });
    QTest::mouseClick(button("bStokEkle"), Qt::LeftButton);
    EXPECT_TRUE(pick.done());
    EXPECT_EQ(caption, "Stok Listesi");
    // A picked card becomes a line of its own, while a repeated scan would have raised the
    // existing line.
    EXPECT_EQ(quantities(), (QList<double>{1, 1}));
    EXPECT_EQ(screen->focusWidget(), barcode());
}

// A card opened from the sale saves or abandons only itself: the sale's unsaved line stays pending.
TEST_F(SaleScreen, ANewStockCardStandsOnItsOwn)
{
    stock("Çay", "111");
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "saved" : "abandoned");
        newSale();
        open();
        scan("111");
        const int per = perId();
        // Different codes for each pass, so a card saved in the first pass cannot clash with the
        // second.
        const QString code = keep ? QStringLiteral("YENİ1") : QStringLiteral("YENİ2");
        QString caption;
        ModalDriver card([&](QWidget *modal) {
            caption = modal->windowTitle();
            f(dm->stock().Q_Stok(), "STOK_KODU")->setAsString(code);
            f(dm->stock().Q_Stok(), "STOK_ADI")->setAsString(QStringLiteral("YENİ ÜRÜN"));
            if (keep) {
                QTest::mouseClick(child<QAbstractButton>(modal, "bKaydet"), Qt::LeftButton);
                QTest::mouseClick(child<QAbstractButton>(modal, "bCikis"), Qt::LeftButton);
            } else {
                // Yes answers the question about abandoning the card.
                boxes.answer(Btn::Yes);
                QTest::mouseClick(child<QAbstractButton>(modal, "bVazgec"), Qt::LeftButton);
            }
        });
        QTest::mouseClick(button("bYeniStokKarti"), Qt::LeftButton);
        EXPECT_TRUE(card.done());
        EXPECT_EQ(caption, "Yeni-Stok");
        EXPECT_EQ(committed("SELECT COUNT(*) FROM T_STOK WHERE STOK_KODU = :K", {{"K", code}}).toInt(), keep ? 1 : 0);
        EXPECT_EQ(committed("SELECT COUNT(*) FROM T_STOK_HAREKET WHERE PER_ID = :P", {{"P", per}}).toInt(), 0);
        // The sale's line is still pending after the card, whichever way it ended: invisible to
        // committed(), visible to scalar.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM T_STOK_HAREKET WHERE PER_ID = :P", {{"P", per}}).toInt(), 1);
        EXPECT_EQ(quantities(), QList<double>{1});
        // Closing a new sale with a line asks first; Yes drops it before the next pass.
        boxes.answer(Btn::Yes);
        screen->reject();
        EXPECT_TRUE(closed());
        screen.reset();
    }
}

// A search choice clicked in the stock list opened from a new sale is stored at once; closing
// the sale then discards the sale (its number with it) and leaves the settings row as the
// database holds it, so the screen closes and the next sale works.
TEST_F(SaleScreen, ASearchChoiceMadeInTheStockListLetsTheNewSaleClose)
{
    stock("Çay", "111");
    newSale();
    const int per = perId();
    open();
    ModalDriver picker([](QWidget *list) {
        // The second button of the search choice; clicking it stores the choice at once.
        QTest::mouseClick(child<ui::DBRadioGroup>(list, "rFilter")->button(1), Qt::LeftButton);  // "Stok Kodu"
        QTest::keyClick(child<QLineEdit>(list, "eArama"), Qt::Key_Escape);
    });
    QTest::mouseClick(button("bStokEkle"), Qt::LeftButton);
    ASSERT_TRUE(picker.done());
    EXPECT_FALSE(dm->settings().T_Ayar()->isEditing());

    QTest::keyClick(barcode(), Qt::Key_Escape);
    EXPECT_TRUE(closed());
    EXPECT_EQ(boxes.texts(), QStringList());
    EXPECT_FALSE(dm->settings().T_Ayar()->isEditing());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM T_PERAKENDE_BASLIK WHERE PER_ID = :P", {{"P", per}}).toInt(), 0);
    // The settings row in memory matches the database, both the search choice and the sale
    // counter, after the sale and its number were discarded.
    EXPECT_EQ(f(dm->settings().T_Ayar(), "STOK_ARA")->asString(), scalar("SELECT STOK_ARA FROM T_AYAR").toString());
    EXPECT_EQ(f(dm->settings().T_Ayar(), "N_PERAKENDE")->asInteger(), scalar("SELECT N_PERAKENDE FROM T_AYAR").toInt());

    newSale();
    dm->sale().scanBarcode("111");
    dm->save();
    // The next sale still commits its line normally.
    EXPECT_EQ(committed("SELECT COUNT(*) FROM T_STOK_HAREKET WHERE PER_ID = :P", {{"P", perId()}}).toInt(), 1);
}

class SaleList : public RetailTest {};

TEST_F(SaleList, EditOnAnEmptyListOpensNothing)
{
    TL_Perakende list;
    int opened = 0;
    QTimer watch;
    // Every 10 ms, any modal other than the list is counted and rejected, so a wrongly opened sale
    // cannot hang the test.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget *m = QApplication::activeModalWidget(); m && m != &list) {
            ++opened;
            static_cast<QDialog *>(m)->reject();
        }
    });
    watch.start(10);
    list.bDuzenleClick();
    // The signal is emitted directly for row 0 of a grid that has no rows.
    emit child<ui::Grid>(&list, "gSatislar")->cellDoubleClicked(0, "PER_ID");
    EXPECT_EQ(opened, 0);
}

// A held sale taken up again from the list and closed stays held with what was scanned on it,
// stored: a new sale abandoned later cannot take it back.
TEST_F(SaleList, AHeldSaleTakenUpAgainKeepsWhatWasScannedOnIt)
{
    stock("Çay", "111");
    stock("Su", "222");
    newSale();
    dm->sale().scanBarcode("111");
    dm->sale().holdSale();
    const QVariantMap held{{"P", perId()}};
    // Returns "lines/pieces" for the held sale: 111 held once, then 222 and 111 scanned on resume
    // give 2 lines and 3 pieces, "2/3".
    const QString pieces = "SELECT COUNT(*) || '/' || CAST(SUM(CIKAN) AS INTEGER) FROM T_STOK_HAREKET WHERE PER_ID = :P";

    TL_Perakende list;
    ASSERT_TRUE(header()->locate("PER_ID", held["P"]));
    ModalDriver resume([](QWidget *modal) {
        auto *code = child<QLineEdit>(modal, "eBarkod");
        for (const char *scan : {"222", "111"}) {
            typeText(code, scan);
            QTest::keyClick(code, Qt::Key_Return);
        }
        QTest::keyClick(code, Qt::Key_Escape);
    });
    QTest::mouseClick(child<QAbstractButton>(&list, "bDuzenle"), Qt::LeftButton);
    ASSERT_TRUE(resume.done());
    EXPECT_EQ(boxes.texts(), QStringList());
    EXPECT_EQ(committed(pieces, held).toString(), "2/3");
    // Closing the resumed sale with Escape keeps it held.
    EXPECT_EQ(committed("SELECT BEKLET FROM T_PERAKENDE_BASLIK WHERE PER_ID = :P", held).toInt(), 1);

    ModalDriver empty([](QWidget *modal) { QTest::keyClick(child<QLineEdit>(modal, "eBarkod"), Qt::Key_Escape); });
    QTest::mouseClick(child<QAbstractButton>(&list, "bYeni"), Qt::LeftButton);
    ASSERT_TRUE(empty.done());
    // The abandoned new sale changed the held sale neither in the pending data nor in the
    // committed data.
    EXPECT_EQ(scalar(pieces, held).toString(), "2/3");
    EXPECT_EQ(committed(pieces, held).toString(), "2/3");
}

TEST_F(SaleList, NewSaleFromTheListAndRefreshOfOneRow)
{
    stock("Çay", "111");
    TL_Perakende list;
    EXPECT_TRUE(child<ui::Grid>(&list, "gSatislar")->isFilterRowVisible());
    QString caption;
    ModalDriver sale([&](QWidget *modal) {
        caption = modal->windowTitle();
        typeText(child<QLineEdit>(modal, "eBarkod"), "111");
        QTest::keyClick(child<QLineEdit>(modal, "eBarkod"), Qt::Key_Return);
        // F7 pays by card (the stored payment type is checked below); Escape then closes the empty
        // sale started after it.
        QTest::keyClick(child<QLineEdit>(modal, "eBarkod"), Qt::Key_F7);
        QTest::keyClick(child<QLineEdit>(modal, "eBarkod"), Qt::Key_Escape);
    });
    QTest::mouseClick(child<QAbstractButton>(&list, "bYeni"), Qt::LeftButton);
    EXPECT_TRUE(sale.done());
    EXPECT_EQ(caption, "[Yeni]-Perakende Satış Fişi");
    // The paid sale stays; the empty one started after it is gone.
    ASSERT_EQ(header()->recordCount(), 1);
    const int paid = perId();
    EXPECT_EQ(f(header(), "TAHSILAT_TURU")->asString(), "Kart");

    stock("Su", "222");
    newSale();
    dm->sale().scanBarcode("222");
    dm->sale().holdSale();
    const int held = perId();
    // Another till notes both sales; "Yenile" shows the note of the focused one only.
    committed("UPDATE T_PERAKENDE_BASLIK SET ACIKLAMA = 'not' WHERE PER_ID IN (:A, :B)", {{"A", paid}, {"B", held}});
    ASSERT_TRUE(header()->locate("PER_ID", held));
    // Yenile reloads only the current row: the held sale shows its note, while the paid sale's
    // note stays null until it is refreshed.
    QTest::mouseClick(child<QAbstractButton>(&list, "bYenile"), Qt::LeftButton);
    EXPECT_EQ(f(header(), "ACIKLAMA")->asString(), "not");
    EXPECT_EQ(f(header(), "BEKLET")->asInteger(), 1);
    QTest::mouseClick(child<QAbstractButton>(&list, "bFirst"), Qt::LeftButton);
    EXPECT_EQ(perId(), paid);
    EXPECT_TRUE(f(header(), "ACIKLAMA")->isNull());
    QTest::mouseClick(child<QAbstractButton>(&list, "bLast"), Qt::LeftButton);
    EXPECT_EQ(perId(), held);

    // A held sale opens with its lines.
    QList<double> shown;
    ModalDriver resume([&](QWidget *modal) {
        caption = modal->windowTitle();
        shown = quantities();
        // Rejected at once; the callback has already read the lines while the modal was open.
        static_cast<QDialog *>(modal)->reject();
    });
    QTest::mouseClick(child<QAbstractButton>(&list, "bDuzenle"), Qt::LeftButton);
    EXPECT_TRUE(resume.done());
    EXPECT_EQ(caption, "[İncele]-Perakende Satış Fişi");
    EXPECT_EQ(shown, QList<double>{1});
}

} // namespace
