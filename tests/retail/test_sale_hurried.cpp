// The sale screen as a hurried cashier uses it: a scan while the focus is somewhere else, a
// misread code, a quantity typed and paid without Enter, one Esc too many, a card made in
// between. What counts is what the database holds afterwards.

#include "ModalDriver.h"
#include "RetailTest.h"
#include "Typing.h"

#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Grid.h"
#include "retail/U_F_Perakende.h"
#include "stock/U_L_Stok.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using Btn = QMessageBox::StandardButton;

const QString kTea = QStringLiteral("8690000000011");
const QString kWater = QStringLiteral("8690000000102");

class HurriedSale : public RetailTest {
protected:
    std::unique_ptr<TF_Perakende> screen;
    int tea = 0, water = 0;

    void SetUp() override
    {
        RetailTest::SetUp();
        tea = stock(QStringLiteral("Çay"), kTea, 10.5);
        water = stock(QStringLiteral("Su"), kWater, 5);
    }
    void TearDown() override
    {
        screen.reset();
        RetailTest::TearDown();
    }
    void open()
    {
        screen = std::make_unique<TF_Perakende>();
        screen->show();
        activate();
    }
    // The screen is the active window again once a window opened from it has closed, as the
    // window system makes it.
    void activate()
    {
        QApplication::setActiveWindow(screen.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    }
    QAbstractButton *button(const char *name) { return child<QAbstractButton>(screen.get(), name); }
    QLineEdit *barcode() { return child<QLineEdit>(screen.get(), "eBarkod"); }
    QLineEdit *note() { return child<QLineEdit>(screen.get(), "cxDBTextEdit1"); }
    QTableView *view() { return child<ui::Grid>(screen.get(), "gSatirlar")->view(); }
    QModelIndex cell(int row, const QString &field)
    {
        ui::Grid *g = child<ui::Grid>(screen.get(), "gSatirlar");
        QAbstractItemModel *m = g->view()->model();
        for (int c = 0; c < m->columnCount(); ++c)
            if (g->fieldNameOf(m->index(row, c)) == field)
                return m->index(row, c);
        return {};
    }
    // Opens the cell's editor as a double click does and types into it, without Enter.
    QLineEdit *typeIntoCell(int row, const QString &field, const QString &text)
    {
        view()->setFocus();
        view()->setCurrentIndex(cell(row, field));
        view()->edit(view()->currentIndex());
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        EXPECT_NE(editor, nullptr);
        if (editor) {
            editor->selectAll();
            typeText(editor, text);
        }
        return editor;
    }
    // Pieces of a stock in the current sale, as the database holds them now.
    double pieces(int stokId)
    {
        return scalar("SELECT COALESCE(SUM(CIKAN), 0) FROM T_STOK_HAREKET WHERE PER_ID = :P AND STOK_ID = :S",
                      {{"P", perId()}, {"S", stokId}})
            .toDouble();
    }
    // What a paid sale holds, from another connection: only what was committed.
    QVariantMap paid(int per)
    {
        QVariantMap row;
        for (const char *column : {"KASA_TUTAR", "POS_TUTAR", "TUTAR", "BEKLET", "ACIKLAMA"})
            row[column] = committed(QStringLiteral("SELECT %1 FROM T_PERAKENDE_BASLIK WHERE PER_ID = :P").arg(column),
                                    {{"P", per}});
        row["LINES"] = committed("SELECT SUM(GENEL_TUTAR) FROM T_STOK_HAREKET WHERE PER_ID = :P", {{"P", per}});
        row["CIKAN"] = committed("SELECT SUM(CIKAN) FROM T_STOK_HAREKET WHERE PER_ID = :P", {{"P", per}});
        return row;
    }
};

// Wherever the focus is on the sale screen, a reader's burst adds its stock; nothing of it lands
// in a quantity, a price or the note. A person's keys still go where they are typed.
TEST_F(HurriedSale, AScanGoesToTheBarcodeWhereverTheFocusIs)
{
    newSale();
    open();
    scanBurst(kTea);
    ASSERT_EQ(pieces(tea), 1);
    const struct Case {
        const char *focus;
        std::function<void()> place;
    } cases[] = {
        {"a quantity cell", [&] {
             view()->setFocus();
             view()->setCurrentIndex(cell(0, "CIKAN"));
         }},
        {"an open quantity editor", [&] {
             view()->setFocus();
             view()->setCurrentIndex(cell(0, "CIKAN"));
             view()->edit(view()->currentIndex());
         }},
        {"a price cell", [&] {
             view()->setFocus();
             view()->setCurrentIndex(cell(0, "FIYAT"));
         }},
        {"the note", [&] { note()->setFocus(); }},
        {"after +", [&] {
             view()->setFocus();
             view()->setCurrentIndex(cell(0, "CIKAN"));
             QTest::mouseClick(button("bMiktarArti"), Qt::LeftButton);
         }},
    };
    double expectedTea = 1, expectedWater = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.focus);
        c.place();
        if (QString(c.focus) == "after +")
            expectedTea += 1;  // "+" works on the current line, the tea
        scanBurst(kWater);
        expectedWater += 1;
        EXPECT_TRUE(boxes.boxes().empty()) << boxes.texts().join(" | ").toStdString();
        EXPECT_EQ(pieces(water), expectedWater);
        EXPECT_EQ(pieces(tea), expectedTea);
        EXPECT_EQ(scalar("SELECT MAX(FIYAT) FROM T_STOK_HAREKET WHERE PER_ID = :P", {{"P", perId()}}).toDouble(), 10.5);
        EXPECT_TRUE(note()->text().isEmpty());
        EXPECT_TRUE(barcode()->text().isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), barcode());
    }

    // A person typing a quantity into the cell, a key at a time, still sets the quantity.
    view()->setFocus();
    view()->setCurrentIndex(cell(0, "CIKAN"));
    typeTimed("7");
    keyTimed(Qt::Key_Return, "\r");
    EXPECT_EQ(pieces(tea), 7);
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.texts().join(" | ").toStdString();
}

// An unknown code is told on the screen, without a box that would swallow the next scan, and
// the next scan does not run on into its text.
TEST_F(HurriedSale, AnUnknownCodeDoesNotSwallowTheNextScan)
{
    newSale();
    open();
    const QString gs1 = QStringLiteral("0108690000000011172612311010ABCDEF21") + QString(30, QLatin1Char('7'));
    ASSERT_GT(gs1.size(), 50);
    const struct Case {
        const char *name;
        std::function<void()> enter;
    } cases[] = {
        {"a misread code", [] { scanBurst(QStringLiteral("8690000000999")); }},
        {"a GS1 code longer than any barcode", [&] { scanBurst(gs1); }},
        {"a 200-character paste", [&] {
             QApplication::clipboard()->setText(QString(200, QLatin1Char('8')));
             barcode()->setFocus();
             QTest::keyClick(barcode(), Qt::Key_V, Qt::ControlModifier);
             QTest::keyClick(barcode(), Qt::Key_Return);
         }},
    };
    double expected = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.enter();
        EXPECT_TRUE(boxes.boxes().empty()) << boxes.texts().join(" | ").toStdString();
        EXPECT_EQ(screen->notice(), "Tanımsız barkod!");
        scanBurst(kTea);
        EXPECT_EQ(pieces(tea), ++expected);
        EXPECT_TRUE(screen->notice().isEmpty());
        EXPECT_TRUE(barcode()->text().isEmpty());
    }
    // Keyed by hand after a misread one, the code replaces the one that was not found.
    scanBurst(QStringLiteral("8690000000999"));
    typeText(barcode(), kTea);
    QTest::keyClick(barcode(), Qt::Key_Return);
    EXPECT_EQ(pieces(tea), ++expected);
    EXPECT_TRUE(screen->notice().isEmpty());
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.texts().join(" | ").toStdString();
}

// A new stock card saved from the sale, then "Stok Ekle": the sale goes on with both stocks and
// is paid whole.
TEST_F(HurriedSale, ANewCardThenStokEkleKeepsTheSale)
{
    newSale();
    open();
    scanBurst(kTea);
    const int per = perId();
    ModalDriver card([&](QWidget *modal) {
        QTest::mouseClick(child<QAbstractButton>(modal, "bKodVer"), Qt::LeftButton);
        typeText(child<QLineEdit>(modal, "eStokAdi"), QStringLiteral("YENİ ÜRÜN"));
        typeText(child<QLineEdit>(modal, "eSatisFiyati"), QStringLiteral("4"));
        QTest::mouseClick(child<QAbstractButton>(modal, "bKaydet"), Qt::LeftButton);
        QTest::mouseClick(child<QAbstractButton>(modal, "bCikis"), Qt::LeftButton);
    });
    QTest::mouseClick(button("bYeniStokKarti"), Qt::LeftButton);
    ASSERT_TRUE(card.done());
    activate();
    const int made = committed("SELECT STOK_ID FROM T_STOK WHERE STOK_ADI = 'YENİ ÜRÜN'").toInt();
    ASSERT_GT(made, 0);

    ModalDriver pick([&](QWidget *modal) {
        ASSERT_TRUE(dm->stock().Q_Stok()->locate("STOK_ID", made));
        static_cast<TL_Stok *>(modal)->Aktar();
    });
    QTest::mouseClick(button("bStokEkle"), Qt::LeftButton);
    ASSERT_TRUE(pick.done());
    activate();
    EXPECT_EQ(quantities(), (QList<double>{1, 1}));
    scanBurst(kTea);
    QTest::keyClick(barcode(), Qt::Key_F12);
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.texts().join(" | ").toStdString();
    const QVariantMap sale = paid(per);
    EXPECT_DOUBLE_EQ(sale["KASA_TUTAR"].toDouble(), 25.0);
    EXPECT_DOUBLE_EQ(sale["LINES"].toDouble(), 25.0);
    EXPECT_EQ(committed("SELECT COUNT(*) FROM T_STOK_HAREKET WHERE PER_ID = :P AND STOK_ID = :S",
                        {{"P", per}, {"S", made}}).toInt(), 1);
}

// A quantity typed into its cell and not yet entered counts for whatever comes next: every
// payment, the discount and the hold store the amounts of the lines as they read on screen.
TEST_F(HurriedSale, AQuantityTypedWithoutEnterIsWhatIsPaid)
{
    const auto dialog = [](std::function<void(QWidget *)> fill) {
        return [fill](QWidget *modal) { fill(modal); };
    };
    const auto cash = [](const char *amount) {
        return [amount](QWidget *modal) {
            typeText(child<QLineEdit>(modal, "eNakit"), QString::fromLatin1(amount));
            QTest::mouseClick(child<QAbstractButton>(modal, "bTamam"), Qt::LeftButton);
        };
    };
    const struct Case {
        const char *name;
        const char *button;   // clicked, or nullptr for the key
        Qt::Key key;
        std::function<void(QWidget *)> modal;  // the dialog it opens, if any
        double cash, card, total;
        bool held;
    } cases[] = {
        {"F12", nullptr, Qt::Key_F12, {}, 52.5, 0, 52.5, false},
        {"F7", nullptr, Qt::Key_F7, {}, 0, 52.5, 52.5, false},
        {"Kısmı", "bKismi", Qt::Key_unknown, cash("50"), 50, 2.5, 52.5, false},
        {"Para Üzeri", "bParaUzeri", Qt::Key_unknown, cash("100"), 52.5, 0, 52.5, false},
        {"İskonto then F12", "bIskonto", Qt::Key_unknown, dialog([](QWidget *modal) {
             child<ui::DBRadioGroup>(modal, "rgIskontoTuru")->setItemIndex(1);
             typeText(child<QLineEdit>(modal, "eValue"), QStringLiteral("10"));
             QTest::mouseClick(child<QAbstractButton>(modal, "btnCalc"), Qt::LeftButton);
         }),
         47.25, 0, 47.25, false},
        {"Satış Beklet", "bSatisBeklet", Qt::Key_unknown, {}, 0, 0, 52.5, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        newSale();
        open();
        scanBurst(kTea);
        const int per = perId();
        QLineEdit *editor = typeIntoCell(0, "CIKAN", "5");
        ASSERT_NE(editor, nullptr);
        std::unique_ptr<ModalDriver> driver;
        if (c.modal)
            driver = std::make_unique<ModalDriver>(c.modal);
        if (c.button)
            QTest::mouseClick(button(c.button), Qt::LeftButton);
        else
            QTest::keyClick(editor, c.key);
        if (driver) {
            EXPECT_TRUE(driver->done());
            activate();
        }
        if (QString(c.name) == "İskonto then F12")
            QTest::keyClick(barcode(), Qt::Key_F12);
        EXPECT_TRUE(boxes.boxes().empty()) << boxes.texts().join(" | ").toStdString();
        const QVariantMap sale = paid(per);
        EXPECT_DOUBLE_EQ(sale["CIKAN"].toDouble(), 5.0);
        EXPECT_DOUBLE_EQ(sale["LINES"].toDouble(), c.total);
        EXPECT_DOUBLE_EQ(sale["TUTAR"].toDouble(), c.total);
        EXPECT_DOUBLE_EQ(sale["KASA_TUTAR"].toDouble(), c.cash);
        EXPECT_DOUBLE_EQ(sale["POS_TUTAR"].toDouble(), c.card);
        EXPECT_EQ(sale["BEKLET"].toInt(), c.held ? 1 : 0);
        if (!c.held) {
            QTest::keyClick(barcode(), Qt::Key_Escape);  // the empty next sale goes without a question
        }
        EXPECT_FALSE(screen->isVisible());
        screen.reset();
    }
}

// A fast cashier keys the quantity and F12 within a few tens of milliseconds: the quantity counts.
TEST_F(HurriedSale, AQuantityKeyedJustBeforeF12IsPaid)
{
    newSale();
    open();
    scanBurst(kTea);
    const int per = perId();
    view()->setFocus();
    view()->setCurrentIndex(cell(0, "CIKAN"));
    typeTimed("4");
    keyTimed(Qt::Key_F12, {}, 40);
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.texts().join(" | ").toStdString();
    const QVariantMap sale = paid(per);
    EXPECT_DOUBLE_EQ(sale["CIKAN"].toDouble(), 4.0);
    EXPECT_DOUBLE_EQ(sale["KASA_TUTAR"].toDouble(), 42.0);
    EXPECT_DOUBLE_EQ(sale["LINES"].toDouble(), 42.0);
}

// The note of a paid sale stays as it was paid; an open sale's note is typed and paid with it.
TEST_F(HurriedSale, APaidSalesNoteCannotBeChanged)
{
    newSale();
    open();
    scanBurst(kTea);
    const int per = perId();
    EXPECT_FALSE(note()->isReadOnly());
    note()->setFocus();
    typeText(note(), QStringLiteral("MASA 4"));
    barcode()->setFocus();
    QTest::keyClick(barcode(), Qt::Key_F12);
    EXPECT_EQ(paid(per)["ACIKLAMA"].toString(), "MASA 4");
    QTest::keyClick(barcode(), Qt::Key_Escape);
    screen.reset();

    ASSERT_TRUE(header()->locate("PER_ID", per));
    dm->sale().reviewSale();
    open();
    EXPECT_TRUE(note()->isReadOnly());
    note()->setFocus();
    QTest::keyClick(note(), Qt::Key_End);
    typeText(note(), QStringLiteral(" DEĞİŞTİ"));
    EXPECT_EQ(note()->text(), "MASA 4");
    // Whatever commits next (here another sale's payment) leaves the paid one's note alone.
    screen->reject();
    screen.reset();
    newSale();
    open();
    scanBurst(kWater);
    QTest::keyClick(barcode(), Qt::Key_F12);
    EXPECT_EQ(paid(per)["ACIKLAMA"].toString(), "MASA 4");
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.texts().join(" | ").toStdString();
}

// With the real message boxes: an Esc one time too many, then the next scan's Enter, answers the
// question that would discard the sale, and must keep it.
TEST_F(HurriedSale, EscThenAScansEnterKeepsTheSale)
{
    newSale();
    open();
    scanBurst(kTea);
    scanBurst(kWater);
    const int per = perId();
    ui::MsgResponder *scripted = ui::Msg::setResponder(nullptr);
    const struct Case {
        const char *name;
        std::function<void()> ask;
    } cases[] = {
        {"Esc", [&] { QTest::keyClick(barcode(), Qt::Key_Escape); }},
        {"Sil", [&] { QTest::mouseClick(button("bSil"), Qt::LeftButton); }},
        {"Hareket SİL [Del]", [&] { QTest::keyClick(barcode(), Qt::Key_Delete); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString asked;
        ModalDriver enter([&](QWidget *box) {
            asked = static_cast<QMessageBox *>(box)->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        c.ask();
        EXPECT_TRUE(enter.done());
        EXPECT_TRUE(asked.contains("Onaylıyor musunuz?")) << asked.toStdString();
        EXPECT_TRUE(screen->isVisible());
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM T_STOK_HAREKET WHERE PER_ID = :P", {{"P", per}}).toInt(), 2);
    }
    ui::Msg::setResponder(scripted);
}

// The Esc that follows a pick was meant for the stock list, which the pick already closed.
TEST_F(HurriedSale, EscRightAfterAPickDoesNotAskToClose)
{
    newSale();
    open();
    scanBurst(kTea);
    ModalDriver pick([&](QWidget *modal) {
        ASSERT_TRUE(dm->stock().Q_Stok()->locate("STOK_ID", water));
        static_cast<TL_Stok *>(modal)->Aktar();
    });
    QTest::mouseClick(button("bStokEkle"), Qt::LeftButton);
    ASSERT_TRUE(pick.done());
    activate();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.texts().join(" | ").toStdString();
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(pieces(water), 1);

    // The next Esc is meant: the question comes, and "Hayır" keeps the sale.
    boxes.answer(Btn::No);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].defaultButton, Btn::No);
    EXPECT_TRUE(screen->isVisible());
}

} // namespace
