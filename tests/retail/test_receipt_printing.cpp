// The receipt printer and the cash drawer as the cashier meets them: payments on the real sale
// screen print to a network printer faked on the loopback address, the sale list prints a copy,
// the drawer key, and the settings window's test slip.

#include "FakePrinter.h"
#include "ModalDriver.h"
#include "RetailTest.h"
#include "Typing.h"

#include "app/U_F_KasaDonanimi.h"
#include "app/U_L_Ayar.h"
#include "data/KasaDonanimi.h"
#include "data/Terazi.h"
#include "platform/till/EscPos.h"
#include "retail/FisYazici.h"
#include "retail/U_F_Perakende.h"
#include "retail/U_L_Perakende.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// ESC p 0 50 100: pin 2, 100 ms on, 200 ms off, the drawer's defaults.
const QByteArray kPulse("\x1b" "p\x00\x32\x64", 5);
const QByteArray kCut("\x1d" "VB\x00", 4);

void pressKey(Qt::Key key)
{
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : QApplication::activeWindow(), key);
}

class ReceiptPrinting : public RetailTest {
protected:
    FakePrinter printer;
    std::unique_ptr<TF_Perakende> screen;

    void SetUp() override
    {
        RetailTest::SetUp();
        usePrinterAt(printer.port());
    }
    void TearDown() override
    {
        screen.reset();
        // No job of this test may reach the next one's printer.
        EXPECT_TRUE(QTest::qWaitFor([] { return ReceiptPrinter::instance().pending() == 0; }, 15000));
        RetailTest::TearDown();
    }

    // This till prints to a network printer on the loopback address, 58 mm paper.
    void usePrinterAt(quint16 port)
    {
        ReceiptPrinterSettings s;
        s.target.kind = till::PrinterTarget::Kind::Tcp;
        s.target.host = "127.0.0.1";
        s.target.port = port;
        s.target.timeoutMs = 3000;
        s.columns = 32;
        s.shopLines = {"KARDEŞLER GIDA"};
        ASSERT_TRUE(writeReceiptPrinterSettings(dir.path(), s));
        ASSERT_TRUE(writeCashDrawerSettings(dir.path(), CashDrawerSettings{}));
    }
    void open()
    {
        screen = std::make_unique<TF_Perakende>();
        screen->show();
        QApplication::setActiveWindow(screen.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    }
    void scan(const QString &code)
    {
        typeText(QApplication::focusWidget(), code);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    // The window system gives the focus back to the screen when a dialog over it closes.
    void press(Qt::Key key)
    {
        if (!QApplication::activeWindow())
            QApplication::setActiveWindow(screen.get());
        pressKey(key);
    }
    bool waitForJobs(int jobs)
    {
        return QTest::qWaitFor([&] { return printer.finishedJobs() >= jobs && ReceiptPrinter::instance().pending() == 0; },
                               10000);
    }
    static QString text(const QByteArray &job) { return till::printedText(job, "IBM857"); }
    // The printed lines with their padding folded, for lines whose amount sits at the right.
    static QStringList lines(const QByteArray &job)
    {
        QStringList out;
        for (const QString &l : text(job).split('\n'))
            out << l.simplified();
        return out;
    }
    int openings(const QVariant &perId)
    {
        if (perId.isNull())
            return committed("SELECT COUNT(*) FROM T_CEKMECE WHERE PER_ID IS NULL").toInt();
        return committed("SELECT COUNT(*) FROM T_CEKMECE WHERE PER_ID = :P", {{"P", perId}}).toInt();
    }
    // The sale the last payment closed.
    int paidSale() { return dm->sale().lastPaidSale(); }
};

struct PaymentCase {
    const char *name;
    std::function<void(TF_Perakende &)> pay;
    bool cash;
    QStringList printed;  // lines the receipt must show, padding folded
    QVariant given, change;
};

void payInDialog(const char *button, const char *typed, TF_Perakende &screen)
{
    ModalDriver driver([typed](QWidget *d) {
        QTest::keyClicks(child<QLineEdit>(d, "eNakit"), typed);
        QTest::mouseClick(child<QAbstractButton>(d, "bTamam"), Qt::LeftButton);
    });
    QTest::mouseClick(child<QAbstractButton>(&screen, button), Qt::LeftButton);
    EXPECT_TRUE(driver.done());
}

} // namespace

// Two teas at 12,50: each way of paying prints its own payment lines; only cash opens the drawer,
// and that opening is recorded with the sale. The list's copy shows the same receipt, the
// cash handed over and the change included, marked as a copy.
TEST_F(ReceiptPrinting, EachPaymentPrintsItsReceiptAndOnlyCashOpensTheDrawer)
{
    const std::vector<PaymentCase> cases{
        {"F12", [](TF_Perakende &) { pressKey(Qt::Key_F12); }, true, {"Nakit 25,00"}, {}, {}},
        {"F7", [](TF_Perakende &) { pressKey(Qt::Key_F7); }, false, {"Kart 25,00"}, {}, {}},
        {"change", [](TF_Perakende &s) { payInDialog("bParaUzeri", "50", s); }, true,
         {"Nakit 50,00", "Para Üstü 25,00"}, 50.0, 25.0},
        {"split", [](TF_Perakende &s) { payInDialog("bKismi", "10", s); }, true,
         {"Nakit 10,00", "Kart 15,00"}, {}, {}},
    };
    stock("Çay", "111", 12.5);
    for (const PaymentCase &c : cases) {
        SCOPED_TRACE(c.name);
        const int jobsBefore = printer.finishedJobs();
        newSale();
        open();
        scan("111");
        scan("111");
        c.pay(*screen);
        const int perId = paidSale();
        ASSERT_TRUE(waitForJobs(jobsBefore + 1));
        const QByteArray job = printer.lastJob();
        EXPECT_EQ(job.startsWith(till::escpos::init() + kPulse), c.cash);
        EXPECT_EQ(job.count(kPulse), c.cash ? 1 : 0);
        EXPECT_EQ(openings(perId), c.cash ? 1 : 0);
        EXPECT_EQ(committed("SELECT TAHSILAT_TURU_ID FROM T_PERAKENDE_BASLIK WHERE PER_ID = :P", {{"P", perId}}).toInt(), 1);
        EXPECT_EQ(committed("SELECT NAKIT_VERILEN FROM T_PERAKENDE_BASLIK WHERE PER_ID = :P", {{"P", perId}}), c.given);
        EXPECT_EQ(committed("SELECT PARA_USTU FROM T_PERAKENDE_BASLIK WHERE PER_ID = :P", {{"P", perId}}), c.change);
        const QStringList printed = lines(job);
        const QString number = committed("SELECT FIS_NO FROM T_PERAKENDE_BASLIK WHERE PER_ID = :P", {{"P", perId}}).toString();
        for (const QString &l : QStringList{"BİLGİ FİŞİ", "MALİ DEĞERİ YOKTUR", "Çay", "2 ADET x 12,50 25,00",
                                            "TOPLAM 25,00", "Fiş No: " + number} + c.printed)
            EXPECT_TRUE(printed.contains(l)) << l.toStdString() << "\n" << text(job).toStdString();
        EXPECT_TRUE(job.endsWith(kCut));
        press(Qt::Key_Escape);
        screen.reset();

        TL_Perakende list;
        list.show();
        ASSERT_TRUE(header()->locate("PER_ID", perId));
        QTest::mouseClick(child<QAbstractButton>(&list, "bFisYazdir"), Qt::LeftButton);
        ASSERT_TRUE(waitForJobs(jobsBefore + 2));
        const QString receipt = text(job.mid(job.lastIndexOf(till::escpos::init())));
        QString copy = receipt;
        copy.insert(receipt.indexOf("MALİ DEĞERİ YOKTUR\n") + 19, "*** KOPYA ***\n");
        EXPECT_EQ(text(printer.lastJob()), copy);
        EXPECT_FALSE(printer.lastJob().contains(kPulse));
        EXPECT_EQ(openings(perId), c.cash ? 1 : 0);
    }
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.texts().join(" | ").toStdString();
}

// The sale is paid and saved whatever the printer does; the screen says the receipt did not come
// out, the next scan goes in at once, and a reprint once the printer is back gives all of it.
TEST_F(ReceiptPrinting, APrinterOffOrCutOffLeavesTheSalePaidAndTheReceiptCanBePrintedAgain)
{
    struct Case {
        const char *name;
        std::function<quint16()> printerPort;
    };
    std::unique_ptr<FakePrinter> cutOff;
    const std::vector<Case> cases{
        {"switched off",
         [] {
             QTcpServer gone;
             gone.listen(QHostAddress::LocalHost);
             return gone.serverPort();
         }},
        {"cut off half-way",
         [&] {
             cutOff = std::make_unique<FakePrinter>(60);
             return cutOff->port();
         }},
    };
    stock("Çay", "111", 12.5);
    stock("Su", "222", 3);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        usePrinterAt(c.printerPort());
        newSale();
        open();
        scan("111");
        press(Qt::Key_F12);
        const int perId = paidSale();
        EXPECT_EQ(committed("SELECT TAHSILAT_TURU_ID FROM T_PERAKENDE_BASLIK WHERE PER_ID = :P", {{"P", perId}}).toInt(), 1);
        scan("222");
        EXPECT_EQ(quantities(), QList<double>{1});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->printerNotice().isEmpty(); }, 10000));
        EXPECT_TRUE(screen->printerNotice().startsWith("Fiş yazdırılamadı:")) << screen->printerNotice().toStdString();
        EXPECT_TRUE(screen->printerNotice().contains("Satış kaydedildi"));
        EXPECT_TRUE(boxes.boxes().empty()) << boxes.texts().join(" | ").toStdString();

        usePrinterAt(printer.port());
        const int jobsBefore = printer.finishedJobs();
        QTest::mouseClick(child<QAbstractButton>(screen.get(), "bFisYazdir"), Qt::LeftButton);
        ASSERT_TRUE(waitForJobs(jobsBefore + 1));
        const QByteArray again = printer.lastJob();
        const QStringList printed = lines(again);
        for (const QString &l : {QString("KARDEŞLER GIDA"), QString("BİLGİ FİŞİ"), QString("1 ADET x 12,50 12,50"),
                                 QString("TOPLAM 12,50"), QString("Nakit 12,50")})
            EXPECT_TRUE(printed.contains(l)) << l.toStdString() << "\n" << text(again).toStdString();
        EXPECT_FALSE(printed.contains("*** KOPYA ***"));
        EXPECT_TRUE(again.endsWith(kCut));
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen->printerNotice().isEmpty(); }, 2000));
        // The sale on screen was not touched by any of it.
        EXPECT_EQ(quantities(), QList<double>{1});
        boxes.answer(QMessageBox::Yes);
        press(Qt::Key_Escape);
        screen.reset();
        boxes.clear();
    }
}

// The drawer key opens the drawer only for a user with the right, and records each opening with
// no sale; a refusal sends nothing.
TEST_F(ReceiptPrinting, DrawerKeyOpensOnlyForAUserWithTheRightAndIsRecorded)
{
    struct Case {
        const char *name;
        int right;      // the user's CEKMECE
        bool logIn;
        bool opens;
    };
    // Nobody first: a login lasts as long as the program.
    const Case cases[] = {{"nobody logged in", 1, false, false},
                          {"Admin with the right", 1, true, true},
                          {"user without the right", 0, true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scalar("UPDATE T_KULLANICI SET CEKMECE = :R WHERE ADI = 'Admin'", {{"R", c.right}});
        dm->transaction().commitRetaining();
        if (c.logIn)
            dm->settings().logIn("Admin", "6194", false, false);
        const int jobsBefore = printer.finishedJobs();
        const int before = openings(QVariant());
        newSale();
        open();
        press(Qt::Key_F9);
        if (c.opens) {
            ASSERT_TRUE(waitForJobs(jobsBefore + 1));
            EXPECT_EQ(printer.lastJob(), till::escpos::init() + kPulse);
            EXPECT_EQ(openings(QVariant()), before + 1);
            EXPECT_EQ(committed("SELECT FIRST 1 KULLANICI FROM T_CEKMECE ORDER BY ID DESC").toString(), "Admin");
            EXPECT_TRUE(boxes.boxes().empty()) << boxes.texts().join(" | ").toStdString();
        } else {
            EXPECT_EQ(ReceiptPrinter::instance().pending(), 0);
            EXPECT_EQ(openings(QVariant()), before);
            EXPECT_EQ(boxes.texts(), QStringList{"Çekmeceyi açma yetkiniz yok."});
        }
        press(Qt::Key_Escape);
        screen.reset();
        boxes.clear();
    }
    EXPECT_EQ(printer.finishedJobs(), 1);
}

// The settings window, opened from "Ayarlar": the test slip goes to the printer on screen before
// anything is saved, a printer that is not there is told in Turkish, an unknown code page is
// refused, and "Tamam" keeps the choices beside the program.
TEST_F(ReceiptPrinting, SettingsWindowPrintsATestSlipAndKeepsTheChoices)
{
    QString opened;
    {
        TL_Ayar settings;
        settings.show();
        ModalDriver driver([&](QWidget *w) {
            opened = w->windowTitle();
            QTest::mouseClick(child<QAbstractButton>(w, "bCikis"), Qt::LeftButton);
        });
        QTest::mouseClick(child<QAbstractButton>(&settings, "bKasaDonanimi"), Qt::LeftButton);
        EXPECT_TRUE(driver.done());
    }
    EXPECT_EQ(opened, "Kasa Donanımı");

    usePrinterAt(1);  // nothing of this test's own yet
    TF_KasaDonanimi w;
    w.show();
    auto *kind = child<QComboBox>(&w, "cBaglanti");
    kind->setCurrentIndex(3);
    child<QLineEdit>(&w, "eAdres")->setText("127.0.0.1");
    QTcpServer gone;
    gone.listen(QHostAddress::LocalHost);
    const quint16 deadPort = gone.serverPort();
    gone.close();
    child<QSpinBox>(&w, "ePort")->setValue(deadPort);
    child<QComboBox>(&w, "cSutun")->setCurrentIndex(0);
    child<QPlainTextEdit>(&w, "mBaslik")->setPlainText("KARDEŞLER GIDA\n\nİzmir");
    QTest::mouseClick(child<QAbstractButton>(&w, "bDeneme"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.testResult().startsWith("Deneme fişi yazdırılamadı:"); }, 10000))
        << w.testResult().toStdString();

    child<QSpinBox>(&w, "ePort")->setValue(printer.port());
    QTest::mouseClick(child<QAbstractButton>(&w, "bDeneme"), Qt::LeftButton);
    ASSERT_TRUE(waitForJobs(1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.testResult() == "Deneme fişi yazıcıya gönderildi."; }, 2000));
    const QStringList printed = lines(printer.lastJob());
    for (const QString &l : {QString("KARDEŞLER GIDA"), QString("İzmir"), QString("DENEME FİŞİ"), QString("ÇĞİÖŞÜ çğıöşü"),
                             QString("12345678901234567890123456789012")})
        EXPECT_TRUE(printed.contains(l)) << l.toStdString() << "\n" << text(printer.lastJob()).toStdString();
    EXPECT_TRUE(printer.lastJob().endsWith(kPulse));
    // Not saved until "Tamam".
    EXPECT_EQ(readReceiptPrinterSettings(dir.path()).target.port, 1);

    child<QLineEdit>(&w, "eKodSayfasi")->setText("YOK-BOYLE-SAYFA");
    QTest::mouseClick(child<QAbstractButton>(&w, "bTamam"), Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{"\"YOK-BOYLE-SAYFA\" kod sayfası bu sistemde tanınmıyor; örneğin IBM857 yazın."});
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(readReceiptPrinterSettings(dir.path()).target.port, 1);

    child<QLineEdit>(&w, "eKodSayfasi")->setText("IBM857");
    // The scale page is checked with the rest: a refused prefix keeps every page unsaved and
    // shows the scale page.
    auto *tabs = child<QTabWidget>(&w, "tabs");
    auto *prefixes = child<QLineEdit>(&w, "eGramajOnekleri");
    prefixes->setText("27, 27");
    boxes.clear();
    QTest::mouseClick(child<QAbstractButton>(&w, "bTamam"), Qt::LeftButton);
    EXPECT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(tabs->currentWidget(), child<QWidget>(&w, "teraziEtiket"));
    EXPECT_EQ(readReceiptPrinterSettings(dir.path()).target.port, 1);
    EXPECT_EQ(readScaleSettings(dir.path()).weightPrefixes, (QStringList{"27", "28", "29"}));

    prefixes->setText("27, 26");
    QTest::mouseClick(child<QAbstractButton>(&w, "bTamam"), Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(readScaleSettings(dir.path()).weightPrefixes, (QStringList{"27", "26"}));
    const ReceiptPrinterSettings kept = readReceiptPrinterSettings(dir.path());
    EXPECT_EQ(kept.target.kind, till::PrinterTarget::Kind::Tcp);
    EXPECT_EQ(kept.target.host, "127.0.0.1");
    EXPECT_EQ(kept.target.port, printer.port());
    EXPECT_EQ(kept.columns, 32);
    EXPECT_EQ(kept.shopLines, (QStringList{"KARDEŞLER GIDA", "İzmir"}));
}
