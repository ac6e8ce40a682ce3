// Sale screens of several tills on one server: a held sale taken up on one till is that till's
// until it pays, holds or leaves it, or until the till is gone.

#include "ModalDriver.h"
#include "ScriptedResponder.h"
#include "ServerDatabase.h"
#include "TestDatabase.h"
#include "Typing.h"

#include "data/U_DB.h"
#include "retail/U_F_Perakende.h"
#include "retail/U_L_Perakende.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <memory>
#include <utility>

namespace {

// The windows work on the data module of the till they were made at.
using AtTill = TDM::Current;

class TillsOnOneServer : public ::testing::Test {
protected:
    std::unique_ptr<ServerDatabase> server;
    ScriptedResponder boxes;

    void SetUp() override
    {
        bool expected = false;
        const QString why = ServerDatabase::unavailable(&expected);
        if (!why.isEmpty()) {
            if (expected)
                FAIL() << why.toStdString();
            GTEST_SKIP() << why.toStdString();
        }
        server = std::make_unique<ServerDatabase>();
    }

    std::unique_ptr<TDM> till(const QString &name)
    {
        auto t = std::make_unique<TDM>();
        t->connectTo(server->params());
        t->settings().T_Ayar()->open();
        t->settings().Q_Kullanici()->open();
        t->settings().Q_Firma()->open();
        t->sale().Q_Perakende_Baslik()->open();
        t->settings().setTillName(name);
        return t;
    }
    QVariant committed(const QString &sql, const QVariantMap &values = {})
    {
        return runElsewhere(server->params(), sql, values);
    }
    // A sale of one piece of the stock, held on the till and so committed.
    int heldSale(TDM &t, const QString &barcode)
    {
        AtTill at(t);
        t.sale().Q_Perakende_Baslik()->append();
        t.sale().Q_Perakende_Baslik()->post();
        t.sale().scanBarcode(barcode);
        t.sale().holdSale();
        return t.sale().Q_Perakende_Baslik()->fieldByName("PER_ID")->asInteger();
    }
    // "Düzenle" on the sale in the till's list; `onScreen` runs while its sale screen is open.
    // Without it, no sale screen may open.
    void takeUp(TDM &t, int perId, const std::function<void(QWidget *)> &onScreen = {})
    {
        AtTill at(t);
        t.sale().Q_Perakende_Baslik()->close();
        TL_Perakende list;  // reads the sales again
        ASSERT_TRUE(t.sale().Q_Perakende_Baslik()->locate("PER_ID", perId));
        std::unique_ptr<ModalDriver> driver;
        QWidget *before = QApplication::activeModalWidget();
        bool opened = false;
        QTimer watch;
        if (onScreen) {
            driver = std::make_unique<ModalDriver>([&](QWidget *screen) {
                QApplication::setActiveWindow(screen);
                child<QLineEdit>(screen, "eBarkod")->setFocus();
                onScreen(screen);
            });
        } else {
            QObject::connect(&watch, &QTimer::timeout, [&] {
                if (QWidget *m = QApplication::activeModalWidget(); m && m != before) {
                    opened = true;
                    static_cast<QDialog *>(m)->reject();
                }
            });
            watch.start(10);
        }
        child<QAbstractButton>(&list, "bDuzenle")->click();
        if (driver)
            EXPECT_TRUE(driver->done());
        EXPECT_FALSE(opened) << "a sale screen opened";
    }
};

TEST_F(TillsOnOneServer, AHeldSaleIsTakenUpByOneTillAtATime)
{
    auto a = till(QStringLiteral("KASA-1"));
    auto b = till(QStringLiteral("KASA-2"));
    execIn(a->transaction(), "INSERT INTO T_STOK (FRM_ID, STOK_KODU, STOK_ADI, BARKOD, KDV, SATIS_FIYATI) "
                    "VALUES (1, 'K1', 'ÇAY', '8690000000011', 0, 12.5)");
    a->transaction().commitRetaining();
    const int held = heldSale(*a, QStringLiteral("8690000000011"));

    // Till 1 has the sale on screen: till 2 is told who has it and gets no screen.
    takeUp(*a, held, [&](QWidget *screen) {
        takeUp(*b, held);
        EXPECT_EQ(boxes.texts(), QStringList{"Bu satış şu anda \"KASA-1\" kasasında açık!\r"
                                             "Orada kapatılmadan burada açılamaz."});
        boxes.clear();
        scanBurst(QStringLiteral("8690000000011"));
        // Left held again: the sale is free for the next till.
        QTest::mouseClick(child<QAbstractButton>(screen, "bSatisBeklet"), Qt::LeftButton);
    });
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.texts().join(" | ").toStdString();

    // Till 2 takes it up now, adds a piece and pays by card.
    takeUp(*b, held, [&](QWidget *) {
        scanBurst(QStringLiteral("8690000000011"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.texts().join(" | ").toStdString();
    const QVariantMap p{{"P", held}};
    EXPECT_DOUBLE_EQ(committed("SELECT SUM(CIKAN) FROM T_STOK_HAREKET WHERE PER_ID = :P", p).toDouble(), 3.0);
    EXPECT_DOUBLE_EQ(committed("SELECT SUM(GENEL_TUTAR) FROM T_STOK_HAREKET WHERE PER_ID = :P", p).toDouble(), 37.5);
    EXPECT_DOUBLE_EQ(committed("SELECT POS_TUTAR FROM T_PERAKENDE_BASLIK WHERE PER_ID = :P", p).toDouble(), 37.5);
    EXPECT_DOUBLE_EQ(committed("SELECT TUTAR FROM T_PERAKENDE_BASLIK WHERE PER_ID = :P", p).toDouble(), 37.5);
    EXPECT_EQ(committed("SELECT COUNT(*) FROM X_PERAKENDE_KASA").toInt(), 0);
}

// A till that goes away with a sale on screen (a crash, a pulled cable) leaves no claim behind.
TEST_F(TillsOnOneServer, ATillThatIsGoneHoldsNothing)
{
    auto a = till(QStringLiteral("KASA-1"));
    execIn(a->transaction(), "INSERT INTO T_STOK (FRM_ID, STOK_KODU, STOK_ADI, BARKOD, KDV, SATIS_FIYATI) "
                    "VALUES (1, 'K1', 'ÇAY', '8690000000011', 0, 12.5)");
    a->transaction().commitRetaining();
    const int held = heldSale(*a, QStringLiteral("8690000000011"));
    {
        auto gone = till(QStringLiteral("KASA-3"));
        AtTill at(*gone);
        ASSERT_TRUE(gone->sale().Q_Perakende_Baslik()->locate("PER_ID", held));
        gone->sale().claimSale();
        EXPECT_EQ(committed("SELECT KASA FROM X_PERAKENDE_KASA WHERE PER_ID = :P", {{"P", held}}).toString(),
                  "KASA-3");
    }
    bool shown = false;
    takeUp(*a, held, [&](QWidget *screen) {
        shown = true;
        static_cast<QDialog *>(screen)->reject();
    });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.texts().join(" | ").toStdString();
}

} // namespace
