// The receipt's bytes, exactly as the printer gets them, for the widths and payments a till has,
// and the places they can go.

#include "data/BilgiFisi.h"
#include "platform/till/PrinterSink.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

namespace {

const QByteArray kInit("\x1b@\x1bt\x0d", 5);  // defaults, code table 13 (PC857)
const QByteArray kCenter("\x1b" "a\x01", 3);
const QByteArray kLeft("\x1b" "a\x00", 3);
const QByteArray kBold("\x1b" "E\x01", 3);
const QByteArray kPlain("\x1b" "E\x00", 3);
const QByteArray kTall("\x1d" "!\x01", 3);
const QByteArray kShort("\x1d" "!\x00", 3);
const QByteArray kFeed("\x1b" "d\x03", 3);
const QByteArray kCut("\x1d" "VB\x00", 4);

// The printer's code page 857 for the letters these receipts use, written out here so that the
// conversion is checked, not repeated.
QByteArray pc857(const QString &text)
{
    static const QMap<QChar, char> turkish{{u'Ç', '\x80'}, {u'ü', '\x81'}, {u'ç', '\x87'}, {u'ı', '\x8d'},
                                           {u'ö', '\x94'}, {u'İ', '\x98'}, {u'Ö', '\x99'}, {u'Ü', '\x9a'},
                                           {u'Ş', '\x9e'}, {u'ş', '\x9f'}, {u'Ğ', '\xa6'}, {u'ğ', '\xa7'}};
    QByteArray out;
    for (QChar c : text)
        out += c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : turkish.value(c, '?');
    return out;
}

QByteArray line(const QString &text)
{
    return pc857(text) + '\n';
}

QString sp(int n)
{
    return QString(n, QLatin1Char(' '));
}

QByteArray heading()
{
    return kCenter + kBold + kTall + line("BİLGİ FİŞİ") + kShort + kPlain + line("MALİ DEĞERİ YOKTUR") + kLeft;
}

QByteArray centred(const QString &text)
{
    return kCenter + line(text) + kLeft;
}

struct Case {
    const char *name;
    ReceiptData data;
    ReceiptLayout layout;
    QByteArray expected;
};

std::vector<Case> cases()
{
    std::vector<Case> out;
    {
        // 58 mm: a long name wrapped between words, cash handed over and the change.
        ReceiptData r;
        r.shopLines = {"KARDEŞLER GIDA", "Çarşı Cad. No:5 İzmir"};
        r.date = QDate(2026, 12, 13);
        r.time = QTime(21, 40, 17);
        r.saleNumber = "P-7";
        r.lines = {{"ŞEKERLİ ÇİKOLATALI GOFRET KAKAOLU ÜZÜM", "ADET", 2, 12.5, 25, 0, 0}};
        r.subtotal = 25;
        r.total = 25;
        r.cash = 25;
        r.cashGiven = 50;
        r.change = 25;
        const QByteArray e = kInit + centred("KARDEŞLER GIDA") + centred("Çarşı Cad. No:5 İzmir") + heading()
            + line("Tarih: 13.12.2026" + sp(4) + "Saat: 21:40") + line(sp(21) + "Fiş No: P-7") + line(QString(32, '-'))
            + line("ŞEKERLİ ÇİKOLATALI GOFRET") + line("KAKAOLU ÜZÜM") + line("  2 ADET x 12,50" + sp(11) + "25,00")
            + line(QString(32, '-')) + kBold + kTall + line("TOPLAM" + sp(21) + "25,00") + kShort + kPlain
            + line("Nakit" + sp(22) + "50,00") + line("Para Üstü" + sp(18) + "25,00") + kFeed + kCut;
        out.push_back({"58mm_wrapped_name_cash_with_change", r, {32, "IBM857", 13, true}, e});
    }
    {
        // 80 mm, 42 columns: each line's discount, the sale's, two VAT rates, paid by card; a
        // character the code page lacks prints as '?'.
        ReceiptData r;
        r.shopLines = {"DORVİKA MARKET"};
        r.date = QDate(2026, 2, 1);
        r.time = QTime(9, 5);
        r.saleNumber = "P-12";
        r.lines = {{"Süt 1 L", "ADET", 3, 10, 30, 3, 10}, {"Peynir", "KG", 0.5, 200, 100, 10, 10}};
        r.subtotal = 130;
        r.discount = 13;
        r.total = 117;
        r.vat = {{8, 2.0}, {18, 13.7288}};
        r.card = 117;
        r.footer = "İyi günler €";
        const QByteArray rule = line(QString(42, '-'));
        const QByteArray e = kInit + centred("DORVİKA MARKET") + heading() + line("Tarih: 01.02.2026" + sp(14) + "Saat: 09:05")
            + line(sp(30) + "Fiş No: P-12") + rule + line("Süt 1 L") + line("  3 ADET x 10,00" + sp(21) + "30,00")
            + line("  İskonto %10" + sp(24) + "-3,00") + line("Peynir") + line("  0,5 KG x 200,00" + sp(19) + "100,00")
            + line("  İskonto %10" + sp(23) + "-10,00") + rule + line("Ara Toplam" + sp(26) + "130,00")
            + line("İskonto" + sp(29) + "-13,00") + line("KDV %8" + sp(32) + "2,00") + line("KDV %18" + sp(30) + "13,73")
            + kBold + kTall + line("TOPLAM" + sp(30) + "117,00") + kShort + kPlain + line("Kart" + sp(32) + "117,00") + rule
            + centred("İyi günler ?") + kFeed + kCut;
        out.push_back({"80mm_discounts_two_vat_rates_card", r, {42, "IBM857", 13, true}, e});
    }
    {
        // 80 mm, 48 columns: part cash, part card, printed again as a copy, on a named till; no cut.
        ReceiptData r;
        r.date = QDate(2026, 12, 31);
        r.time = QTime(23, 59);
        r.till = "K1";
        r.saleNumber = "K1-P-3";
        r.lines = {{"Ekmek", "", 1, 100, 100, 0, 0}};
        r.subtotal = 100;
        r.total = 100;
        r.vat = {{1, 0.99}};
        r.cash = 30;
        r.card = 70;
        r.copy = true;
        const QByteArray rule = line(QString(48, '-'));
        const QByteArray e = kInit + heading() + kBold + centred("*** KOPYA ***") + kPlain
            + line("Tarih: 31.12.2026" + sp(20) + "Saat: 23:59") + line("Kasa: K1" + sp(26) + "Fiş No: K1-P-3") + rule
            + line("Ekmek") + line("  1 x 100,00" + sp(30) + "100,00") + rule + line("KDV %1" + sp(38) + "0,99") + kBold
            + kTall + line("TOPLAM" + sp(36) + "100,00") + kShort + kPlain + line("Nakit" + sp(38) + "30,00")
            + line("Kart" + sp(39) + "70,00") + kFeed;
        out.push_back({"80mm_48_split_cash_and_card_copy", r, {48, "IBM857", 13, false}, e});
    }
    return out;
}

// Where two streams part, shown as text around the first difference.
std::string firstDifference(const QByteArray &got, const QByteArray &want)
{
    qsizetype i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i])
        ++i;
    const qsizetype from = std::max<qsizetype>(0, i - 40);
    return "at byte " + std::to_string(i) + "\n got: " + got.mid(from, 80).toHex(' ').toStdString()
        + "\nwant: " + want.mid(from, 80).toHex(' ').toStdString();
}

} // namespace

TEST(Receipt, BytesAreExactlyThePrintersStream)
{
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        const QByteArray got = receiptBytes(c.data, c.layout);
        EXPECT_EQ(got, c.expected) << firstDifference(got, c.expected);
    }
}

// Where the bytes go, besides the network printer the screen tests use: a device file gets every
// byte; a device, port or queue that is not there is told in Turkish, never taken as printed.
TEST(PrinterTargets, BytesReachADeviceFileAndEveryMissingTargetIsTold)
{
    using Kind = till::PrinterTarget::Kind;
    QTemporaryDir dir;
    const QByteArray bytes = receiptBytes(cases().front().data, cases().front().layout);
    struct Target {
        const char *name;
        till::PrinterTarget target;
        QString error;  // the start of the Turkish sentence; empty for a success
    };
    till::PrinterTarget device, noDevice, noPort, noQueue, none;
    device.kind = noDevice.kind = Kind::Device;
    device.device = dir.filePath("lp0");
    noDevice.device = dir.filePath("yok/lp0");
    noPort.kind = Kind::Serial;
    noPort.serialPort = dir.filePath("ttyYOK");
    noQueue.kind = Kind::Cups;
    noQueue.queue = "olmayan-kuyruk";
    noQueue.timeoutMs = 10000;
    const Target targets[] = {
        {"device file", device, {}},
        {"device missing", noDevice, "Fiş yazıcısı " + noDevice.device + " açılamadı"},
        {"serial port missing", noPort, "Fiş yazıcısının seri portu " + noPort.serialPort + " açılamadı"},
        {"queue missing", noQueue, "Yazdırma kuyruğu olmayan-kuyruk"},
        {"none", none, {}},
    };
    for (const Target &t : targets) {
        SCOPED_TRACE(t.name);
        const QString error = till::writeToPrinter(t.target, bytes);
        if (t.error.isEmpty())
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        else
            EXPECT_TRUE(error.startsWith(t.error)) << error.toStdString();
    }
    QFile written(device.device);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), bytes);
}
