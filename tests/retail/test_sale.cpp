// The retail sale's operations on a fresh database: barcode entry, quantities, payment, hold and
// abandoning, and what they leave committed.

#include "RetailTest.h"

#include "platform/db/DbError.h"

#include <gtest/gtest.h>

namespace {

using Sale = RetailTest;

// Each case pays the same two-scan sale, once in cash and once by card, and checks which columns
// the payment writes, that it is committed, and that a new sale with the next number takes its
// place.
TEST_F(Sale, PaymentWritesItsColumnsCommitsAndStartsTheNextNumber)
{
    struct Case {
        const char *key;
        bool cash;
    };
    // The key only names the case in the trace; cash decides which amount slot of closeSale gets
    // the total.
    const Case cases[] = {{"F12", true}, {"F7", false}};
    // Scanning this stock twice at 12.5 makes the 25.0 that every later amount check expects.
    stock("Çay", "111", 12.5);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        // PER_ID and the receipt number are read before paying, because after closeSale the
        // fixture points at the next sale.
        newSale();
        const int paid = perId();
        const QString number = fisNo();
        dm->sale().scanBarcode("111");
        dm->sale().scanBarcode("111");
        const QVariant total = dm->sale().saleTotal();
        ASSERT_DOUBLE_EQ(total.toDouble(), 25.0);
        // The third field carries the cash amount and the fourth the card amount, and the unused
        // one is std::nullopt.
        if (c.cash)
            dm->sale().closeSale({QStringLiteral("Nakit"), true, total, std::nullopt});
        else
            dm->sale().closeSale({QStringLiteral("Kart"), true, std::nullopt, total});

        const QVariantMap row{{"P", paid}};
        EXPECT_EQ(committed("SELECT TAHSILAT_TURU_ID FROM T_PERAKENDE_BASLIK WHERE PER_ID = :P", row).toInt(), 1);
        EXPECT_EQ(committed("SELECT TAHSILAT_TURU FROM T_PERAKENDE_BASLIK WHERE PER_ID = :P", row).toString(),
                  c.cash ? "Nakit" : "Kart");
        EXPECT_DOUBLE_EQ(committed("SELECT TUTAR FROM T_PERAKENDE_BASLIK WHERE PER_ID = :P", row).toDouble(), 25.0);
        // Only the column of the chosen way holds 25, and the other must stay NULL so the takings
        // are not counted twice.
        const QVariant kasa = committed("SELECT KASA_TUTAR FROM T_PERAKENDE_BASLIK WHERE PER_ID = :P", row);
        const QVariant pos = committed("SELECT POS_TUTAR FROM T_PERAKENDE_BASLIK WHERE PER_ID = :P", row);
        EXPECT_EQ(c.cash ? kasa.toDouble() : pos.toDouble(), 25.0);
        EXPECT_TRUE(c.cash ? pos.isNull() : kasa.isNull());
        // Both scans of one barcode land on a single stock movement row, with quantity 2.
        EXPECT_EQ(committed("SELECT COUNT(*) FROM T_STOK_HAREKET WHERE PER_ID = :P", row).toInt(), 1);

        // The screen now shows the next, empty sale.
        EXPECT_NE(perId(), paid);
        // The next sale's serial is exactly one above the paid sale's serial.
        EXPECT_EQ(serial(fisNo()), serial(number) + 1);
        EXPECT_FALSE(dm->sale().saleHasLines());
        EXPECT_EQ(dm->documentState(), DocumentUnsaved);
        // The empty next sale is abandoned so that the next case's newSale starts from a clean
        // state.
        dm->sale().abandonSale();
    }
}

// Paying a closed card sale again in cash stored the total in both columns, twice the takings.
TEST_F(Sale, PaymentIsRefusedWithoutLinesAndOnAPaidSale)
{
    stock("Çay", "111");
    newSale();
    // A sale without lines is refused before anything is written, so the header's TAHSILAT_TURU_ID
    // stays NULL.
    EXPECT_EQ(refusal([&] { dm->sale().closeSale({QStringLiteral("Nakit"), true, dm->sale().saleTotal(), std::nullopt}); }),
              "Satış hareketi yok!");
    EXPECT_EQ(f(header(), "TAHSILAT_TURU_ID")->isNull(), true);

    dm->sale().scanBarcode("111");
    const int paid = perId();
    dm->sale().closeSale({QStringLiteral("Kart"), true, std::nullopt, dm->sale().saleTotal()});
    // Payment moved the header on to the next sale, so the paid one must be located again before
    // the second payment is tried.
    ASSERT_TRUE(header()->locate("PER_ID", paid));
    EXPECT_EQ(refusal([&] { dm->sale().closeSale({QStringLiteral("Nakit"), true, dm->sale().saleTotal(), std::nullopt}); }),
              "Satış kapatılmış!");
    // A NULL KASA_TUTAR shows the refused cash payment wrote nothing over the card payment.
    EXPECT_TRUE(f(header(), "KASA_TUTAR")->isNull());
    EXPECT_EQ(f(header(), "TAHSILAT_TURU")->asString(), "Kart");
}

TEST_F(Sale, BarcodeFindsTheStockExactlyAsTyped)
{
    // Barcodes are stored as typed, including a long numeric one, one with an apostrophe, one in
    // lower case, and one shared by two stock cards.
    const int tea = stock("Çay", "8690000000011");
    const int quoted = stock("Tırnak", "12'34");
    const int lower = stock("Küçük", "abc");
    const int twinA = stock("İkiz A", "555");
    stock("İkiz B", "555");
    struct Case {
        const char *name;
        QStringList scans;
        // Only the refusal of the last scan is checked, since the loop overwrites the earlier
        // ones.
        QString refusal;         // of the last scan
        QList<double> quantities;
        // A value of 0 means the case expects no line, and the stock check below is then skipped.
        int firstStock;          // of the first line; 0: no line
    };
    const Case cases[] = {
        {"new stock", {"8690000000011"}, {}, {1}, tea},
        {"same stock again", {"8690000000011", "8690000000011"}, {}, {2}, tea},
        {"unknown", {"999"}, "Tanımsız barkod!", {}, 0},
        {"empty field", {""}, "Lütfen barkod numarasını giriniz!", {}, 0},
        {"apostrophe", {"12'34"}, {}, {1}, quoted},
        {"case kept", {"ABC"}, "Tanımsız barkod!", {}, 0},
        {"spaces kept", {" abc"}, "Tanımsız barkod!", {}, 0},
        {"lower case", {"abc"}, {}, {1}, lower},
        {"two cards, one barcode", {"555", "555"}, {}, {2}, twinA},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        newSale();
        QString last;
        // refusal returns an empty string when the scan is accepted, which matches the {} expected
        // in the accepting cases.
        for (const QString &s : c.scans)
            last = refusal([&] { dm->sale().scanBarcode(s); });
        EXPECT_EQ(last, c.refusal);
        EXPECT_EQ(quantities(), c.quantities);
        // Case "two cards, one barcode": two scans of 555 give one line of 2 on twinA, the card
        // created first.
        if (c.firstStock) {
            lines()->first();
            EXPECT_EQ(f(lines(), "STOK_ID")->asInteger(), c.firstStock);
            EXPECT_EQ(dm->documentState(), DocumentUnsaved);
        }
        dm->sale().abandonSale();
    }
}

// addSaleLine always makes a new line, while a scan raises the first line of its stock. Here tea,
// water, tea and then a tea scan give {2, 1, 1}.
TEST_F(Sale, ScanAddsToTheFirstLineOfTheStock)
{
    const int tea = stock("Çay", "111");
    stock("Su", "222");
    newSale();
    // A stock added from the list always makes a new line; a scan then counts on the first one.
    dm->sale().addSaleLine(tea);
    dm->sale().scanBarcode("222");
    dm->sale().addSaleLine(tea);
    dm->sale().scanBarcode("111");
    EXPECT_EQ(quantities(), (QList<double>{2, 1, 1}));
    // A line cancelled to -1 and scanned again is at 0.
    lines()->setRecNo(2);
    dm->sale().setSaleQuantity(-1);
    dm->sale().scanBarcode("222");
    EXPECT_EQ(quantities(), (QList<double>{2, 0, 1}));
}

TEST_F(Sale, QuantityButtonsOnOpenAndPaidSales)
{
    stock("Çay", "111");
    struct Case {
        const char *name;
        double before;
        std::function<void(TDM &)> press;
        // The expected quantities come from the press alone, so for example "+ on 1.5" expects 3.
        double open;              // the quantity after it on an open sale
        const char *onPaid;       // the refusal on a paid sale
    };
    const Case cases[] = {
        {"7", 1, [](TDM &d) { d.sale().setSaleQuantity(7); }, 7, "Satış kapatılmış!"},
        {"10", 1, [](TDM &d) { d.sale().setSaleQuantity(10); }, 10, "Satış kapatılmış!"},
        {"İptal", 3, [](TDM &d) { d.sale().setSaleQuantity(-1); }, -1, "Satış kapatılmış!"},
        {"+ on 2.5", 2.5, [](TDM &d) { d.sale().stepSaleQuantity(1); }, 3, "Satış kapatılmış!"},
        {"+ on 1.5", 1.5, [](TDM &d) { d.sale().stepSaleQuantity(1); }, 3, "Satış kapatılmış!"},
        {"- on 0", 0, [](TDM &d) { d.sale().stepSaleQuantity(-1); }, -1, "Satış kapatılmış!"},
        {"- on 1", 1, [](TDM &d) { d.sale().stepSaleQuantity(-1); }, 0, "Satış kapatılmış!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        newSale();
        dm->sale().scanBarcode("111");
        dm->sale().setSaleQuantity(c.before);
        c.press(*dm);
        EXPECT_EQ(quantities(), QList<double>{c.open});
        // The amounts follow the quantity on the server.
        EXPECT_DOUBLE_EQ(f(lines(), "TUTAR")->asFloat(), c.open * 10);

        // A fixed quantity of 2 before paying gives every case the same paid state to compare
        // against after the refused press.
        dm->sale().setSaleQuantity(2);
        const int paid = perId();
        dm->sale().closeSale({QStringLiteral("Nakit"), true, dm->sale().saleTotal(), std::nullopt});
        // Payment moved on to the next sale, so the paid sale is located before its press is
        // tried.
        ASSERT_TRUE(header()->locate("PER_ID", paid));
        EXPECT_EQ(refusal([&] { c.press(*dm); }), c.onPaid);
        EXPECT_EQ(quantities(), QList<double>{2});
        // A refused press must not leave the line in edit mode.
        EXPECT_FALSE(lines()->isEditing());
        // The header goes back to its last row, the sale opened by the payment, so that
        // abandonSale acts on it and not on the paid one.
        header()->last();
        dm->sale().abandonSale();
    }
}

// Every quantity button, hold and line delete is refused on a sale that has no lines.
TEST_F(Sale, QuantityButtonsRefuseASaleWithoutLines)
{
    newSale();
    EXPECT_EQ(refusal([&] { dm->sale().setSaleQuantity(5); }), "Satış hareketi yok!");
    EXPECT_EQ(refusal([&] { dm->sale().stepSaleQuantity(1); }), "Satış hareketı yok");
    EXPECT_EQ(refusal([&] { dm->sale().stepSaleQuantity(-1); }), "Satış hareketı yok");
    EXPECT_EQ(refusal([&] { dm->sale().holdSale(); }), "Satış hareketı yok");
    EXPECT_EQ(refusal([&] { dm->sale().checkSaleLineDelete(); }), "Satış hareketi yok!");
}

// The hold committed nothing, so closing any unsaved sale or document took the held sale with it.
TEST_F(Sale, AHeldSaleSurvivesALaterRollback)
{
    stock("Çay", "111");
    newSale();
    const int held = perId();
    dm->sale().scanBarcode("111");
    dm->sale().holdSale();
    // Holding commits the sale, so the document no longer counts as unsaved.
    EXPECT_EQ(dm->documentState(), DocumentSaved);

    newSale();
    dm->sale().scanBarcode("111");
    // Abandoning the later sale rolls it back, and the held sale has to come through that rollback
    // still in the database.
    dm->sale().abandonSale();

    const QVariantMap row{{"P", held}};
    EXPECT_EQ(committed("SELECT BEKLET FROM T_PERAKENDE_BASLIK WHERE PER_ID = :P", row).toInt(), 1);
    EXPECT_EQ(committed("SELECT TAHSILAT_TURU FROM T_PERAKENDE_BASLIK WHERE PER_ID = :P", row).toString(),
              "Bekliyor...");
    EXPECT_EQ(committed("SELECT COUNT(*) FROM T_STOK_HAREKET WHERE PER_ID = :P", row).toInt(), 1);

    // Paying it later keeps it marked held.
    ASSERT_TRUE(header()->locate("PER_ID", held));
    // An empty refusal means the held sale can still be paid.
    EXPECT_EQ(refusal([&] { dm->sale().closeSale({QStringLiteral("Nakit"), true, dm->sale().saleTotal(), std::nullopt}); }), "");
    // The BEKLET flag stays 1 after payment, and only TAHSILAT_TURU changes from the held text to
    // the way of payment.
    EXPECT_EQ(committed("SELECT BEKLET FROM T_PERAKENDE_BASLIK WHERE PER_ID = :P", row).toInt(), 1);
    EXPECT_EQ(committed("SELECT TAHSILAT_TURU FROM T_PERAKENDE_BASLIK WHERE PER_ID = :P", row).toString(), "Nakit");
}

TEST_F(Sale, AbandoningTakesBackTheSaleAndItsNumber)
{
    stock("Çay", "111");
    newSale();
    const QString number = fisNo();
    const int per = perId();
    dm->sale().scanBarcode("111");
    dm->sale().abandonSale();
    EXPECT_EQ(dm->documentState(), DocumentSaved);
    // Abandoning deletes both the header and its stock movements.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM T_PERAKENDE_BASLIK WHERE PER_ID = :P", {{"P", per}}).toInt(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM T_STOK_HAREKET WHERE PER_ID = :P", {{"P", per}}).toInt(), 0);
    newSale();
    // With the abandoned sale gone, its number is free and the next sale gets it again.
    EXPECT_EQ(fisNo(), number);
}

TEST_F(Sale, ALineOfAPaidSaleIsNotDeletedAlone)
{
    stock("Çay", "111");
    newSale();
    dm->sale().scanBarcode("111");
    const int paid = perId();
    dm->sale().closeSale({QStringLiteral("Nakit"), true, dm->sale().saleTotal(), std::nullopt});
    ASSERT_TRUE(header()->locate("PER_ID", paid));
    // remove must throw ds::Refusal, and FAIL is reached only if the line was deleted.
    try {
        lines()->remove();
        FAIL() << "the line was deleted";
    } catch (const ds::Refusal &r) {
        EXPECT_EQ(r.caption, "UYARI");
        EXPECT_EQ(r.text, "Kapalı perakende fişi satır bazında teker teker silinemez!\r"
                          "Lütfen başlık düğmesiniden SİLİNİZ!!");
    }
    EXPECT_EQ(quantities(), QList<double>{1});
    // Editing, scanning and holding a paid sale are all refused with the same text.
    EXPECT_EQ(refusal([&] { dm->sale().beginSaleLineEdit(); }), "Satış kapatılmış!");
    EXPECT_EQ(refusal([&] { dm->sale().scanBarcode("111"); }), "Satış kapatılmış!");
    EXPECT_EQ(refusal([&] { dm->sale().holdSale(); }), "Satış kapatılmış!");
}

// Another till holding the line's row: the raise fails at once and leaves the sale as it was.
TEST_F(Sale, AScanThatTheDatabaseRefusesLeavesTheSaleAsItWas)
{
    stock("Çay", "111");
    newSale();
    dm->sale().scanBarcode("111");
    // The line is saved first so that its row exists in the database, where the second connection
    // can lock it.
    dm->save();
    const int sn = f(lines(), "SN")->asInteger();

    db::Connection other;
    other.open(params);
    db::Transaction tr(other);
    tr.start();
    // This update takes the row lock and holds it until tr.rollback below.
    execIn(tr, "UPDATE T_STOK_HAREKET SET ACIKLAMA = 'kilit' WHERE SN = :S", {{"S", sn}});

    // The scan that raises the locked line throws DbError and leaves neither an open edit nor a
    // changed quantity, in memory or in the database.
    EXPECT_THROW(dm->sale().scanBarcode("111"), db::DbError);
    EXPECT_FALSE(lines()->isEditing());
    EXPECT_EQ(quantities(), QList<double>{1});
    EXPECT_EQ(scalar("SELECT CIKAN FROM T_STOK_HAREKET WHERE SN = :S", {{"S", sn}}).toDouble(), 1.0);

    tr.rollback();
    // Once the other transaction rolls back, the same scan goes through and the quantity reaches
    // 2.
    dm->sale().scanBarcode("111");
    EXPECT_EQ(quantities(), QList<double>{2});
}

// A quantity no shop means is refused by the database with a Turkish sentence, the line keeps its
// quantity, and the sale is paid for what its lines hold.
TEST_F(Sale, AHugeQuantityIsRefusedInTurkishAndThePaymentMatchesTheLines)
{
    stock("Çay", "111", 10.5);
    newSale();
    dm->sale().scanBarcode("111");
    try {
        // 1e12 lies outside the ±1,000,000 range named in the message, so the database refuses it
        // and the line keeps 1.
        dm->sale().setSaleQuantity(1e12);
        ADD_FAILURE() << "a quantity of 1e12 was taken";
    } catch (const db::DbError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Miktar -1.000.000 ile 1.000.000 arasında olmalıdır."));
    }
    EXPECT_FALSE(lines()->isEditing());
    EXPECT_EQ(quantities(), QList<double>{1});
    const int per = perId();
    dm->sale().closeSale({QStringLiteral("Nakit"), true, dm->sale().saleTotal(), std::nullopt});
    // One piece at 10.5 is what gets paid, read through a separate connection.
    EXPECT_DOUBLE_EQ(runElsewhere(params, "SELECT TUTAR FROM T_PERAKENDE_BASLIK WHERE PER_ID = :P", {{"P", per}}).toDouble(),
                     10.5);
    // A fresh database has only this stock, so the query without WHERE reads its balance, which is
    // one piece sold, or -1.
    EXPECT_DOUBLE_EQ(runElsewhere(params, "SELECT BAKIYE FROM T_STOK").toDouble(), -1.0);
}

} // namespace
