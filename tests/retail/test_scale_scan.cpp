// Codes printed by a shop scale, scanned on the sale screen as a reader sends them: the weighed
// card rings up with its weight, or with the weight its price stands for; a misread or unknown
// code adds nothing and says why on the notice line.

#include "ModalDriver.h"
#include "RetailTest.h"
#include "Typing.h"

#include "data/KasaDonanimi.h"
#include "retail/U_F_Perakende.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSettings>
#include <QTest>

#include <memory>

namespace {

class ScaleScan : public RetailTest {
protected:
    std::unique_ptr<TF_Perakende> screen;
    int cheese = 0, olives = 0, water = 0, boxed = 0;

    void SetUp() override
    {
        RetailTest::SetUp();
        // This till's scales: 27 and 28 print the weight, 29 the price.
        QSettings ini(tillHardwareSettingsFile(dir.path()), QSettings::IniFormat);
        ini.setValue("Terazi/GramajOnekleri", "27, 28");
        ini.setValue("Terazi/FiyatOnekleri", "29");
        ini.sync();
        cheese = weighed("BEYAZ PEYNİR", 123, 180, "True");
        olives = weighed("ZEYTİN", 42, 120, "True");
        water = weighed("SU", 77, 5, "False");  // a shortcut number, but not weighed
        weighed("KURUYEMİŞ", 55, 0, "True");
        // A maker's code that happens to begin like a scale code is that maker's product.
        boxed = stock("KUTU ZEYTİN", "2800042005005", 30);
    }

    void TearDown() override
    {
        screen.reset();
        RetailTest::TearDown();
    }

    int weighed(const QString &name, int number, double price, const char *flag)
    {
        const int id = stock(name, QString(), price);
        scalar("UPDATE T_STOK SET GRAMAJ = :G, KISA_YOL = :K, BIRIM = 'KG' WHERE STOK_ID = :I",
               {{"G", QString::fromLatin1(flag)}, {"K", number}, {"I", id}});
        dm->transaction().commitRetaining();
        return id;
    }

    // The sale's lines as the database holds them: stock and quantity, in order.
    QList<QPair<int, double>> saleLines()
    {
        QList<QPair<int, double>> out;
        const int n = scalar("SELECT COUNT(*) FROM T_STOK_HAREKET WHERE PER_ID = :P", {{"P", perId()}}).toInt();
        for (int i = 0; i < n; ++i) {
            const QVariantMap r = rowIn(dm->transaction(),
                                        "SELECT STOK_ID, CIKAN FROM T_STOK_HAREKET WHERE PER_ID = :P ORDER BY SN "
                                        "ROWS :N TO :N",
                                        {{"P", perId()}, {"N", i + 1}});
            out << qMakePair(r["STOK_ID"].toInt(), r["CIKAN"].toDouble());
        }
        return out;
    }
};

TEST_F(ScaleScan, WeighedGoodsRingUpByTheScalesCode)
{
    newSale();
    screen = std::make_unique<TF_Perakende>();
    screen->show();
    QApplication::setActiveWindow(screen.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    auto *eBarkod = child<QLineEdit>(screen.get(), "eBarkod");

    const struct {
        const char *what;
        const char *code;
        const char *notice;  // empty: the code adds a line
        int stokId;          // the line the code adds
        double quantity;
    } cases[] = {
        {"weight in grams", "2700123012505", "", cheese, 1.25},
        {"the same article again is a package of its own", "2700123004807", "", cheese, 0.48},
        {"price in kuruş over 120 TL a kg, to the gram", "2900042010006", "", olives, 0.083},
        {"a maker's code that looks like a scale's", "2800042005005", "", boxed, 1},
        {"bad check digit", "2700123012506", "Terazi barkodu hatalı okundu (kontrol hanesi tutmuyor); barkodu yeniden okutun.", 0, 0},
        {"unknown article", "2700999005007", "Terazi barkodundaki 999 numaralı ürün tanımlı değil; barkod eklenmedi.", 0, 0},
        {"a card with the number that is not weighed", "2700077003000",
         "Kısa yol numarası 77 olan kart terazi ürünü değil; barkod eklenmedi.", 0, 0},
        {"a prefix no scale of this till prints", "2600123012508", "Tanımsız barkod!", 0, 0},
        {"no weight", "2700123000007", "Terazi barkodunda ağırlık yok; barkod eklenmedi.", 0, 0},
        {"no price", "2900042000007", "Terazi barkodunda fiyat yok; barkod eklenmedi.", 0, 0},
        {"a price code of a card without a price", "2900055005006",
         "KURUYEMİŞ kartının satış fiyatı yok; fiyatlı terazi barkodu eklenemez.", 0, 0},
    };
    QList<QPair<int, double>> expected;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        eBarkod->clear();
        scanBurst(QString::fromLatin1(c.code));
        EXPECT_EQ(screen->notice(), QString::fromUtf8(c.notice));
        if (c.stokId)
            expected << qMakePair(c.stokId, c.quantity);
        EXPECT_EQ(saleLines(), expected);
        // A refused code stays in the field for another look; an accepted one is gone.
        EXPECT_EQ(eBarkod->text(), c.stokId ? QString() : QString::fromLatin1(c.code));
    }
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.texts().join(" | ").toStdString();
    // The server prices the weighed lines from the quantity: 1,25 kg of cheese at 180 TL.
    EXPECT_DOUBLE_EQ(scalar("SELECT FIRST 1 TUTAR FROM T_STOK_HAREKET WHERE PER_ID = :P ORDER BY SN", {{"P", perId()}}).toDouble(),
                     225.0);
    // Paid, the sale keeps the weights.
    QTest::keyClick(eBarkod, Qt::Key_F12);
    EXPECT_DOUBLE_EQ(committed("SELECT SUM(CIKAN) FROM T_STOK_HAREKET WHERE STOK_ID = :S", {{"S", cheese}}).toDouble(), 1.73);
}

// Without a [Terazi] group the till reads 27, 28 and 29 as weights; a till set to no prefix at
// all reads no scale code.
TEST_F(ScaleScan, DefaultPrefixesAndNone)
{
    newSale();
    QSettings ini(tillHardwareSettingsFile(dir.path()), QSettings::IniFormat);
    ini.remove("Terazi");
    ini.sync();
    dm->sale().scanBarcode("2900042010006");  // 01000 g as a weight now
    EXPECT_EQ(saleLines(), (QList<QPair<int, double>>{{olives, 1.0}}));
    ini.setValue("Terazi/GramajOnekleri", "");
    ini.sync();
    EXPECT_EQ(refusal([&] { dm->sale().scanBarcode("2700123012505"); }), "Tanımsız barkod!");
    EXPECT_EQ(saleLines().size(), 1);
}

} // namespace
