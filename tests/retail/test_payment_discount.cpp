// The sale discount dialog on a fresh database: one percent for every line of the sale, from a
// percent or from an amount of the total, recomputed by the database; and what it refuses.

#include "PaymentFixture.h"

#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Window.h"
#include "retail/U_F_Per_Iskonto.h"
#include "retail/U_P_Kismi.h"
#include "retail/U_P_ParaUzeri.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include <cmath>
#include <functional>

namespace {

// The values are the radio group's item indices: Tutar (0) is the dialog's default, and None (-1)
// leaves no option chosen, which the dialog refuses with "Lütfen bir opsiyon seçiniz!".
enum Option { None = -1, Tutar = 0, Yuzde = 1 };

class Discount : public SaleFixture {
protected:
    // Types the value in the dialog and applies it with "Uygula"; true when the dialog closed.
    bool apply(Option option, const QString &value)
    {
        // The dialog lives only for this call. A refusal keeps it visible and a successful apply
        // hides it, so the return value tells them apart.
        TF_Per_Iskonto w;
        w.show();
        child<ui::DBRadioGroup>(&w, "rgIskontoTuru")->setItemIndex(option);
        QTest::keyClicks(child<QLineEdit>(&w, "eValue"), value);
        click(&w, "btnCalc");
        return !w.isVisible();
    }
    // Reads each line's ISKONTO percent in the order of the Q_PH dataset. It moves that dataset's
    // cursor and leaves it at the end.
    std::vector<double> lineDiscounts()
    {
        std::vector<double> out;
        ds::DataSet *ph = dm->sale().Q_PH();
        for (ph->first(); !ph->eof(); ph->next())
            out.push_back(f(ph, "ISKONTO")->asFloat());
        return out;
    }
};

TEST_F(Discount, EveryLineGetsTheSamePercent)
{
    struct Step {
        Option option;
        QString value;
    };
    struct Case {
        const char *what;
        std::vector<double> prices;
        std::vector<Step> steps;
        double percent;  // on every line afterwards
        double total;
    } cases[] = {
        {"percent", {150, 50}, {{Yuzde, "10"}}, 10, 180},
        {"amount of the total", {150, 50}, {{Tutar, "10"}}, 5, 190},
        {"decimal comma", {100}, {{Yuzde, "12,5"}}, 12.5, 87.5},
        // A second amount is measured against the discounted total and replaces the first.
        {"second amount", {100}, {{Tutar, "10"}, {Tutar, "10"}}, 100.0 / 9, 88.89},
        {"zero removes it", {150, 50}, {{Yuzde, "10"}, {Yuzde, "0"}}, 0, 200},
        {"whole total", {150, 50}, {{Tutar, "200"}}, 100, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        saleOf(c.prices);
        for (const Step &s : c.steps)
            EXPECT_TRUE(apply(s.option, s.value));
        EXPECT_EQ(lineDiscounts(), std::vector<double>(c.prices.size(), c.percent));
        // A tolerance of half a cent lets 88.888… match the two-decimal expectation.
        EXPECT_NEAR(total(), c.total, 0.005);
        // Applying a discount adds no lines and removes none.
        EXPECT_EQ(f(dm->sale().QryPerAlt(), "T_KAYIT")->asInteger(), int(c.prices.size()));
    }
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(Discount, AHandEditedLineIsOverwritten)
{
    saleOf({100, 100});
    ds::DataSet *ph = dm->sale().Q_PH();
    ph->first();
    ph->edit();
    f(ph, "ISKONTO")->setAsFloat(50);
    ph->post();
    ASSERT_EQ(lineDiscounts(), (std::vector<double>{50, 0}));
    // The 10% replaces the hand-typed 50% rather than adding to it: the total is 90 + 90 = 180.
    EXPECT_TRUE(apply(Yuzde, "10"));
    EXPECT_EQ(lineDiscounts(), (std::vector<double>{10, 10}));
    EXPECT_NEAR(total(), 180, 0.005);
}

TEST_F(Discount, EnterInTheValueAppliesAndNothingIsCommitted)
{
    saleOf({100});
    const int sale = perId();
    // Committing here means the later committed read shows 0. Together with the dataset's 25, that
    // proves the discount stays uncommitted.
    dm->transaction().commitRetaining();
    TF_Per_Iskonto w;
    w.show();
    // Tutar is preselected. On a total of 100, an amount of 25 is also 25%.
    EXPECT_EQ(child<ui::DBRadioGroup>(&w, "rgIskontoTuru")->itemIndex(), Tutar);
    QLineEdit *value = child<QLineEdit>(&w, "eValue");
    QTest::keyClicks(value, "25");
    QTest::keyClick(value, Qt::Key_Return);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(lineDiscounts(), std::vector<double>{25});
    EXPECT_EQ(committed("SELECT ISKONTO FROM T_STOK_HAREKET WHERE PER_ID = :P", {{"P", sale}}), QVariant(0.0));
}

// Refused values change nothing and leave the dialog open.
TEST_F(Discount, APercentThatMakesNoSenseIsRefused)
{
    struct Case {
        std::vector<double> prices;
        Option option;
        QString value;
        // Range and zero-total messages have an empty caption, unparsable text uses "Hata", and a
        // missing option uses "İskonto".
        QString message, caption;
    } cases[] = {
        {{0}, Tutar, "10", "Satış tutarı sıfır; tutar ile iskonto verilemez!", ""},
        {{150, 50}, Yuzde, "150", "İskonto yüzdesi 0 ile 100 arasında olmalı!", ""},
        {{150, 50}, Yuzde, "-5", "İskonto yüzdesi 0 ile 100 arasında olmalı!", ""},
        {{150, 50}, Tutar, "250", "İskonto tutarı 0 ile satış tutarı (200,00) arasında olmalı!", ""},
        {{150, 50}, Yuzde, "", "'' geçerli bir sayı değil", "Hata"},
        {{150, 50}, Yuzde, "1,,5", "'1,,5' geçerli bir sayı değil", "Hata"},
        {{150, 50}, None, "10", "Lütfen bir opsiyon seçiniz!", "İskonto"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.value));
        saleOf(c.prices);
        boxes.clear();
        EXPECT_FALSE(apply(c.option, c.value));
        ASSERT_EQ(boxes.texts(), QStringList{c.message});
        EXPECT_EQ(boxes.boxes()[0].caption, c.caption);
        EXPECT_EQ(lineDiscounts(), std::vector<double>(c.prices.size(), 0));
    }
}

// The lines' discount amounts and the sale's totals are the database's, with the VAT inside the
// price or added to it.
TEST_F(Discount, TheDatabaseRecomputesLinesAndTotalsInBothVatModes)
{
    struct Case {
        VatMode mode;
        bool priceIncludesVat;
        Option option;
        QString value;
        double tutar, iskontoTutar, araTutar, kdvTutar, genelTutar;
    } cases[] = {
        {VatMode::Included, true, Yuzde, "10", 100, 8.47, 76.27, 13.73, 90},
        {VatMode::Excluded, false, Yuzde, "10", 100, 10, 90, 16.2, 106.2},
        {VatMode::Excluded, false, Tutar, "11,8", 100, 10, 90, 16.2, 106.2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(QStringLiteral("KDV_ID %1 %2").arg(code(c.mode)).arg(c.value)));
        newSale({pricedStock(100, 18, c.priceIncludesVat)}, c.mode);
        EXPECT_TRUE(apply(c.option, c.value));
        ds::DataSet *ph = dm->sale().Q_PH();
        ph->first();
        // Every case ends at a 10% line discount. Only the derived amounts differ by VAT mode.
        EXPECT_NEAR(f(ph, "ISKONTO")->asFloat(), 10, 1e-9);
        EXPECT_NEAR(f(ph, "ISKONTO_TUTAR")->asFloat(), c.iskontoTutar, 1e-9);
        EXPECT_NEAR(f(ph, "GENEL_TUTAR")->asFloat(), c.genelTutar, 1e-9);
        ds::DataSet *t = dm->sale().QryPerAlt();
        EXPECT_NEAR(f(t, "T_TUTAR")->asFloat(), c.tutar, 1e-9);
        EXPECT_NEAR(f(t, "T_ISKONTO")->asFloat(), c.iskontoTutar, 1e-9);
        EXPECT_NEAR(f(t, "T_ARA_TUTAR")->asFloat(), c.araTutar, 1e-9);
        EXPECT_NEAR(f(t, "T_KDV")->asFloat(), c.kdvTutar, 1e-9);
        EXPECT_NEAR(f(t, "T_GENEL_TUTAR")->asFloat(), c.genelTutar, 1e-9);
    }
    EXPECT_TRUE(boxes.boxes().empty());
}

// A paid sale does not change: none of the three dialogs opens on it.
TEST_F(Discount, EveryDialogRefusesAClosedSale)
{
    // Each lambda only constructs a dialog. The refusal of a closed sale happens while the dialog
    // is being built, so guarded reports false and shows the message.
    const std::pair<const char *, std::function<void()>> dialogs[] = {
        {"TF_Per_Iskonto", [] { TF_Per_Iskonto w; }},
        {"TP_ParaUzeri", [] { TP_ParaUzeri w; }},
        {"TP_Kismi", [] { TP_Kismi w; }},
    };
    saleOf({100});
    closeCurrentSale();
    for (const auto &[dialog, openIt] : dialogs) {
        SCOPED_TRACE(dialog);
        boxes.clear();
        EXPECT_FALSE(ui::Window::guarded(openIt));
        EXPECT_EQ(boxes.texts(), QStringList{"Satış kapatılmış!"});
    }
    // The data module refuses the discount directly as well, not only through the dialogs. The
    // line's discount stays at 0.
    EXPECT_THROW(dm->sale().applySaleDiscount(10), ds::Refusal);
    EXPECT_EQ(lineDiscounts(), std::vector<double>{0});
}

} // namespace
