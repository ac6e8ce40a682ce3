// The cash and change dialog and the partial payment dialog on a fresh database: the amounts
// shown as the cash is typed, what "Tamam" stores and commits, and what it refuses.

#include "PaymentFixture.h"

#include "platform/ui/DBRadioGroup.h"
#include "retail/U_F_Perakende.h"
#include "retail/U_P_Kismi.h"
#include "retail/U_P_ParaUzeri.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include <functional>
#include <memory>
#include <numeric>
#include <optional>

namespace {

enum class Dialog { Cash, Split };

const char *name(Dialog d)
{
    return d == Dialog::Cash ? "TP_ParaUzeri" : "TP_Kismi";
}

class Payment : public SaleFixture {
protected:
    std::unique_ptr<PaymentDialog> open(Dialog d)
    {
        std::unique_ptr<PaymentDialog> w;
        if (d == Dialog::Cash)
            w = std::make_unique<TP_ParaUzeri>();
        else
            w = std::make_unique<TP_Kismi>();
        w->show();
        return w;
    }
    static QLineEdit *cash(QWidget *w) { return child<QLineEdit>(w, "eNakit"); }
    static QLineEdit *result(QWidget *w) { return child<QLineEdit>(w, "ePos"); }
    static void clickAll(QWidget *w, const std::vector<const char *> &buttons)
    {
        for (const char *b : buttons)
            click(w, b);
    }
    // A column of the sale as another till sees it: what has been committed.
    QVariant committedColumn(int sale, const char *column)
    {
        return committed(QStringLiteral("SELECT %1 FROM T_PERAKENDE_BASLIK WHERE PER_ID = :P").arg(column), {{"P", sale}});
    }
};

// Keys "1" to "9", "0", "," under their names, then "SİL".
TEST_F(Payment, KeypadKeysTypeTheirCaptionsAndSilClearsBothBoxes)
{
    saleOf({100});
    for (Dialog d : {Dialog::Cash, Dialog::Split}) {
        SCOPED_TRACE(name(d));
        auto w = open(d);
        clickAll(w.get(), {"bTus1", "bTus2", "bTus3", "bTus4", "bTus5", "bTus6",
                           "bTus7", "bTus8", "bTus9", "bTus0", "bTusVirgul", "bTus5"});
        EXPECT_EQ(cash(w.get())->text(), "1234567890,5");
        EXPECT_FALSE(result(w.get())->text().isEmpty());
        click(w.get(), "bTusSil");
        EXPECT_EQ(cash(w.get())->text(), "");
        EXPECT_EQ(result(w.get())->text(), "");
    }
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(Payment, ResultFollowsTheCashAsItIsTyped)
{
    struct Case {
        Dialog dialog;
        std::vector<double> prices;
        std::vector<const char *> buttons;
        QString cash, shown;
    } cases[] = {
        {Dialog::Cash, {12.5}, {"bTus2", "bTus0"}, "20", "7,50"},
        {Dialog::Cash, {12.5}, {"bTus1", "bTus0"}, "10", "-2,50"},
        {Dialog::Cash, {12.5}, {"bTus1", "bTus2", "bTusVirgul", "bTus5"}, "12,5", "0,00"},
        // Banknotes append their digits: 50 then 20 is 5020, not 70.
        {Dialog::Cash, {12.5}, {"bPara50", "bPara20"}, "5020", "5.007,50"},
        {Dialog::Cash, {12.5}, {"bPara200", "bTusVirgul", "bTus5"}, "200,5", "188,00"},
        {Dialog::Split, {100}, {"bTus3", "bTus0"}, "30", "70,00"},
        {Dialog::Split, {100}, {"bTus0"}, "0", "100,00"},
        {Dialog::Split, {60, 40}, {"bTus1", "bTus0", "bTus0"}, "100", "0,00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(QStringLiteral("%1 %2").arg(name(c.dialog), c.cash)));
        saleOf(c.prices);
        auto w = open(c.dialog);
        clickAll(w.get(), c.buttons);
        EXPECT_EQ(cash(w.get())->text(), c.cash);
        EXPECT_EQ(result(w.get())->text(), c.shown);
    }
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(Payment, TamamStoresTheAmountOnScreenAndStartsTheNextSale)
{
    using Money = std::optional<double>;
    struct Case {
        Dialog dialog;
        std::vector<double> prices;
        QString typed;
        QStringList refusal;  // empty: paid
        QString kind;
        Money kasa, pos;
    } cases[] = {
        // The cash handed over is not stored: the till takes the total.
        {Dialog::Cash, {12.5}, "20", {}, "Nakit", 12.5, {}},
        {Dialog::Cash, {12.5}, "12,50", {}, "Nakit", 12.5, {}},
        // Summed from lines the total carries binary noise; the same amount typed still pays it.
        {Dialog::Cash, {0.1, 0.2}, "0,3", {}, "Nakit", 0.3, {}},
        {Dialog::Cash, {12.5}, "10", {"Hata var!"}},
        {Dialog::Cash, {12.5}, "", {"Lütfen Nakit Tutarı giriniz !"}},
        {Dialog::Split, {100}, "30", {}, "Kısmı", 30, 70},
        {Dialog::Split, {100}, "0", {}, "Kısmı", 0, 100},
        {Dialog::Split, {100}, "100", {}, "Kısmı", 100, 0},
        {Dialog::Split, {10.1}, "3,3", {}, "Kısmı", 3.3, 6.8},
        // Typed with the screen's thousands separator: "1.500" is one thousand five hundred.
        {Dialog::Split, {2000}, "1.500", {}, "Kısmı", 1500, 500},
        {Dialog::Cash, {1000}, "1.000", {}, "Nakit", 1000, {}},
        {Dialog::Split, {100}, "150", {"Hata var!"}},
        // More than the total on the card is refused as well.
        {Dialog::Split, {100}, "-5", {"Hata var!"}},
        {Dialog::Split, {100}, "", {"Lütfen Nakit Tutarı giriniz !"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(QStringLiteral("%1 '%2'").arg(name(c.dialog), c.typed)));
        saleOf(c.prices);
        const int paid = perId();
        const QString number = f(header(), "FIS_NO")->asString();
        dm->sale().reviewSale();
        boxes.clear();
        auto w = open(c.dialog);
        cash(w.get())->setText(c.typed);
        click(w.get(), "bTamam");
        EXPECT_EQ(boxes.texts(), c.refusal);
        if (!c.refusal.isEmpty()) {
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(perId(), paid);
            EXPECT_TRUE(f(header(), "TAHSILAT_TURU")->isNull());
            EXPECT_TRUE(committedColumn(paid, "PER_ID").isNull());
            continue;
        }
        EXPECT_EQ(w->result(), QDialog::Accepted);
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(committedColumn(paid, "TAHSILAT_TURU").toString(), c.kind);
        // The customer has paid in either dialog: the sale is closed to later changes.
        EXPECT_EQ(committedColumn(paid, "TAHSILAT_TURU_ID").toInt(), code(PaymentState::Taken));
        EXPECT_DOUBLE_EQ(committedColumn(paid, "KASA_TUTAR").toDouble(), *c.kasa);
        if (c.pos)
            EXPECT_DOUBLE_EQ(committedColumn(paid, "POS_TUTAR").toDouble(), *c.pos);
        else
            EXPECT_TRUE(committedColumn(paid, "POS_TUTAR").isNull());
        EXPECT_NEAR(committedColumn(paid, "TUTAR").toDouble(), std::accumulate(c.prices.begin(), c.prices.end(), 0.0), 1e-9);
        // The next sale, new and empty, with the next number.
        EXPECT_NE(perId(), paid);
        EXPECT_NE(f(header(), "FIS_NO")->asString(), number);
        EXPECT_EQ(f(dm->sale().QryPerAlt(), "T_KAYIT")->asInteger(), 0);
        EXPECT_EQ(dm->documentState(), DocumentUnsaved);
    }
}

// A text that is not a number says so while it is typed and empties the result; "Tamam" then
// refuses it rather than paying with the last amount that converted.
TEST_F(Payment, TextThatIsNotANumberIsShownAndRefused)
{
    saleOf({12.5});
    for (Dialog d : {Dialog::Cash, Dialog::Split}) {
        SCOPED_TRACE(name(d));
        const int sale = perId();
        boxes.clear();
        auto w = open(d);
        clickAll(w.get(), {"bTus2", "bTus0", "bTusVirgul"});
        EXPECT_FALSE(result(w.get())->text().isEmpty());
        EXPECT_TRUE(boxes.boxes().empty());
        click(w.get(), "bTusVirgul");
        ASSERT_EQ(boxes.texts(), QStringList{"'20,,' geçerli bir sayı değil"});
        EXPECT_EQ(boxes.boxes()[0].caption, "Hata");
        EXPECT_EQ(result(w.get())->text(), "");
        click(w.get(), "bTamam");
        EXPECT_EQ(boxes.texts(), QStringList(2, "'20,,' geçerli bir sayı değil"));
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(perId(), sale);
        EXPECT_TRUE(committedColumn(sale, "PER_ID").isNull());
    }
}

TEST_F(Payment, ASecondOpeningKeepsNothingOfTheFirst)
{
    saleOf({12.5});
    for (Dialog d : {Dialog::Cash, Dialog::Split}) {
        SCOPED_TRACE(name(d));
        boxes.clear();
        {
            auto first = open(d);
            clickAll(first.get(), {"bTus1", "bTus0"});
            click(first.get(), "bCikis");
            EXPECT_EQ(first->result(), QDialog::Rejected);
            EXPECT_FALSE(first->isVisible());
        }
        EXPECT_TRUE(f(header(), "TAHSILAT_TURU")->isNull());
        auto second = open(d);
        EXPECT_EQ(cash(second.get())->text(), "");
        EXPECT_EQ(result(second.get())->text(), "");
        click(second.get(), "bTamam");
        QTest::keyClicks(cash(second.get()), "5x");
        click(second.get(), "bTamam");
        EXPECT_EQ(boxes.texts(), (QStringList{"Lütfen Nakit Tutarı giriniz !", "'5x' geçerli bir sayı değil",
                                              "'5x' geçerli bir sayı değil"}));
        EXPECT_TRUE(second->isVisible());
        EXPECT_TRUE(f(header(), "TAHSILAT_TURU")->isNull());
    }
}

TEST_F(Payment, EscClosesTheCashDialogOnly)
{
    saleOf({12.5});
    for (auto [d, closes] : {std::pair{Dialog::Cash, true}, std::pair{Dialog::Split, false}}) {
        SCOPED_TRACE(name(d));
        auto w = open(d);
        QTest::keyClicks(cash(w.get()), "20");
        QTest::keyClick(cash(w.get()), Qt::Key_Escape);
        EXPECT_EQ(w->isVisible(), !closes);
        EXPECT_EQ(cash(w.get())->text(), "20");
    }
    EXPECT_TRUE(f(header(), "TAHSILAT_TURU")->isNull());
    EXPECT_TRUE(boxes.boxes().empty());
}

// The sale screen's "Kısmı", " Para Üzeri " and "İskonto " open the dialogs on the sale on
// screen, which then shows what they did; on a sale without lines they open nothing.
TEST_F(Payment, TheSaleScreenOpensEachDialog)
{
    struct Case {
        const char *button;
        const char *caption;
        std::function<void(QWidget *)> act;
        QString kind;   // stored by a payment; empty for the discount
        QString total;  // on screen afterwards
    } cases[] = {
        {"bParaUzeri", "Para üzeri hesaplama",
         [](QWidget *d) {
             cash(d)->setText("20");
             click(d, "bTamam");
         },
         "Nakit", ""},
        {"bKismi", "Kısmı Tahsilat",
         [](QWidget *d) {
             cash(d)->setText("5");
             click(d, "bTamam");
         },
         "Kısmı", ""},
        {"bIskonto", "İskonto Formu [Tutar, %]",
         [](QWidget *d) {
             child<ui::DBRadioGroup>(d, "rgIskontoTuru")->setItemIndex(1);
             QTest::keyClicks(child<QLineEdit>(d, "eValue"), "10");
             QTest::keyClick(child<QLineEdit>(d, "eValue"), Qt::Key_Return);
         },
         "", "11,25"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        boxes.clear();
        saleOf({12.5});
        const int sale = perId();
        TF_Perakende screen;
        screen.show();
        QApplication::setActiveWindow(&screen);
        QString caption;
        {
            ModalDriver driver([&](QWidget *d) {
                caption = d->windowTitle();
                c.act(d);
            });
            click(&screen, c.button);
            EXPECT_TRUE(driver.done());
        }
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(child<QLabel>(&screen, "lGenelTutar")->text(), c.total);
        EXPECT_EQ(committedColumn(sale, "TAHSILAT_TURU").toString(), c.kind);
        EXPECT_TRUE(boxes.boxes().empty());

        // The next sale, or a new one after the discount, has no lines yet.
        if (c.kind.isEmpty())
            newSale({});
        click(&screen, c.button);
        EXPECT_EQ(boxes.texts(), QStringList{"Satış hareketi yok!"});
        screen.close();
    }
}

} // namespace
