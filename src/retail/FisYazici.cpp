/*
 * Each public operation reads the printer and drawer settings from the program folder, builds
 * ESC/POS bytes and hands them to a PrinterSink, recording the job's sale id in m_jobSale. When
 * the sink reports a job finished, jobFinished looks up the id and removes it. It then emits
 * testDone for the test slip, printed for a sale's receipt that succeeded, and failed for an error
 * on any other job. The single instance is a child of the core application object.
 */
#include "retail/FisYazici.h"

#include "data/U_DB.h"
#include "platform/ProgramDir.h"
#include "platform/dataset/Refusal.h"
#include "platform/till/EscPos.h"

#include <QCoreApplication>

#include <cmath>

namespace {

ReceiptLayout layoutOf(const ReceiptPrinterSettings &s)
{
    return {s.columns, s.codePage, s.codeTable, s.cut};
}

QByteArray pulseOf(const CashDrawerSettings &d)
{
    return till::escpos::drawerPulse(d.pin, d.onMs, d.offMs);
}

bool printerSet(const ReceiptPrinterSettings &s)
{
    return s.target.kind != till::PrinterTarget::Kind::None;
}

} // namespace

ReceiptPrinter &ReceiptPrinter::instance()
{
    // The application object must already exist; the static pointer makes every later call return
    // the same object.
    static ReceiptPrinter *printer = new ReceiptPrinter(QCoreApplication::instance());
    return *printer;
}

ReceiptPrinter::ReceiptPrinter(QObject *parent) : QObject(parent)
{
    connect(&m_sink, &till::PrinterSink::finished, this, &ReceiptPrinter::jobFinished);
}

QByteArray ReceiptPrinter::receiptOf(ReceiptData r, bool copy, const ReceiptPrinterSettings &s)
{
    r.shopLines = s.shopLines;
    r.footer = s.footer;
    r.copy = copy;
    // A copy may be of another till's sale; its number names its till's series anyway.
    if (!copy)
        r.till = dataModule().settings().tillName();
    return receiptBytes(r, layoutOf(s));
}

// The drawer opens before the receipt prints: the cashier gives the change while it prints.
void ReceiptPrinter::salePaid(int perId)
{
    const ReceiptPrinterSettings s = readReceiptPrinterSettings(platform::programDir());
    const CashDrawerSettings d = readCashDrawerSettings(platform::programDir());
    if (!printerSet(s))
        return;
    const ReceiptData paid = dataModule().sale().saleReceipt(perId);
    // Example: a card-only sale with cash 0 and cashGiven 0 gets no pulse. A cash amount below
    // 0.005 in absolute value counts as zero, while cash given alone still opens the drawer.
    const bool pulse = d.enabled && (std::abs(paid.cash) >= 0.005 || paid.cashGiven > 0);
    QByteArray bytes;
    if (pulse)
        bytes += till::escpos::init() + pulseOf(d);
    if (s.printEachSale)
        bytes += receiptOf(paid, false, s);
    // With no pulse and no receipt for each sale there is nothing to send, and no drawer opening
    // is recorded.
    if (bytes.isEmpty())
        return;
    if (pulse)
        dataModule().sale().recordDrawerOpening(perId);
    // The job is tagged with the sale id only when it carries the receipt; a pulse alone maps to
    // 0, so success emits no printed signal.
    send(s.target, bytes, s.printEachSale ? perId : 0);
}

void ReceiptPrinter::printSale(int perId, bool copy)
{
    const ReceiptPrinterSettings s = readReceiptPrinterSettings(platform::programDir());
    if (!printerSet(s))
        throw ds::Refusal(QStringLiteral("Fiş yazıcısı ayarlanmamış; Ayarlar'daki \"Kasa Donanımı\" "
                                         "bölümünden yazıcıyı seçin."));
    send(s.target, receiptOf(dataModule().sale().saleReceipt(perId), copy, s), perId);
}

void ReceiptPrinter::openDrawer()
{
    const ReceiptPrinterSettings s = readReceiptPrinterSettings(platform::programDir());
    const CashDrawerSettings d = readCashDrawerSettings(platform::programDir());
    if (!printerSet(s) || !d.enabled)
        throw ds::Refusal(QStringLiteral("Para çekmecesi ayarlanmamış; Ayarlar'daki \"Kasa Donanımı\" "
                                         "bölümünden yazıcıyı ve çekmeceyi seçin."));
    if (!dataModule().sale().mayOpenDrawer())
        throw ds::Refusal(QStringLiteral("Çekmeceyi açma yetkiniz yok."));
    // The opening is recorded before the bytes are sent, so it is recorded even if the printer
    // fails afterwards.
    dataModule().sale().recordDrawerOpening(0);
    send(s.target, till::escpos::init() + pulseOf(d), 0);
}

void ReceiptPrinter::printTestSlip(const ReceiptPrinterSettings &printer, const CashDrawerSettings &drawer)
{
    QByteArray bytes = testSlipBytes(printer.shopLines, layoutOf(printer));
    if (drawer.enabled)
        bytes += pulseOf(drawer);
    // A tag of -1 sends the outcome back through testDone, whether or not there is an error.
    send(printer.target, bytes, -1);
}

void ReceiptPrinter::send(const till::PrinterTarget &target, const QByteArray &bytes, int perId)
{
    // The value print() returns is the key that jobFinished looks up when the sink reports the
    // job.
    m_jobSale[m_sink.print(target, bytes)] = perId;
}

void ReceiptPrinter::jobFinished(int job, const QString &error)
{
    const auto it = m_jobSale.find(job);
    // An unknown job counts as 0: success emits nothing, and an error emits failed with 0.
    const int perId = it == m_jobSale.end() ? 0 : it->second;
    if (it != m_jobSale.end())
        m_jobSale.erase(it);
    if (perId < 0) {
        emit testDone(error);
        return;
    }
    if (error.isEmpty()) {
        if (perId > 0)
            emit printed(perId);
        return;
    }
    emit failed(perId, error);
}
