#pragma once

// Sales of stock cards priced for the test, as the sale screen leaves them when a payment or
// discount dialog opens.

#include "ModalDriver.h"
#include "RetailTest.h"

#include <QAbstractButton>
#include <QTest>

#include <vector>

class SaleFixture : public RetailTest {
protected:
    // A committed stock card sold at `price`, with the VAT inside the price or added to it.
    int pricedStock(double price, double vat = 0, bool priceIncludesVat = true)
    {
        const int id = stock(QStringLiteral("Stok"), {}, price);
        execIn(dm->transaction(), "UPDATE T_STOK SET KDV = :V, SATIS_KDV = :T WHERE STOK_ID = :I",
               {{"I", id}, {"V", vat}, {"T", priceIncludesVat ? "True" : "False"}});
        dm->transaction().commitRetaining();
        return id;
    }
    // A new sale in the VAT mode with one line of each stock, as the sale screen adds them.
    void newSale(const std::vector<int> &stocks, VatMode mode = VatMode::Included)
    {
        header()->append();
        f(header(), "KDV_ID")->setAsInteger(code(mode));
        header()->post();
        for (int id : stocks)
            dm->sale().addSaleLine(id);
    }
    // A sale of lines at these prices, VAT inside, 0 %: its total is their sum.
    void saleOf(const std::vector<double> &prices)
    {
        std::vector<int> stocks;
        for (double p : prices)
            stocks.push_back(pricedStock(p));
        newSale(stocks);
    }
    double total() { return f(dm->sale().QryPerAlt(), "T_GENEL_TUTAR")->asFloat(); }
    // Marks the current sale paid, as "Nakit [F12]" leaves it.
    void closeCurrentSale()
    {
        header()->edit();
        f(header(), "TAHSILAT_TURU_ID")->setAsInteger(code(PaymentState::Taken));
        header()->post();
    }
    static void click(QWidget *parent, const char *name)
    {
        QTest::mouseClick(child<QAbstractButton>(parent, name), Qt::LeftButton);
    }
};
