#pragma once

// The till's receipt printer and cash drawer as the windows use them. Settings are read from the
// program folder's kasa.ini at each use, so a change in the settings window counts at once.
// Bytes go to the printer on a thread of their own: nothing here waits for the printer, and a
// payment is paid and saved whatever the printer does afterwards.

#include "data/BilgiFisi.h"
#include "data/KasaDonanimi.h"
#include "platform/till/PrinterSink.h"

#include <QObject>

#include <map>

class ReceiptPrinter : public QObject {
    Q_OBJECT
public:
    // The program's one printer, made at its first use and gone with the application.
    static ReceiptPrinter &instance();

    // After a sale is paid: its receipt when the settings print each sale, and a drawer pulse
    // when cash was taken (recorded with the sale).
    void salePaid(int perId);
    // The sale's receipt again. `copy` marks it as a copy (a paid sale printed from the list);
    // without it, it stands in for a receipt that did not come out.
    void printSale(int perId, bool copy);
    // The drawer by the key: refused in Turkish to a user without the right or with no drawer
    // set up; else a pulse, recorded without a sale.
    void openDrawer();
    // A test slip with the given settings (the settings window's unsaved choices), and a drawer
    // pulse when the drawer is set on; the outcome comes as testDone.
    void printTestSlip(const ReceiptPrinterSettings &printer, const CashDrawerSettings &drawer);

    // Jobs given to the printer and not finished yet.
    int pending() const { return m_sink.pending(); }

signals:
    // A sale's receipt did not print (or not wholly): `text` says so in Turkish.
    void failed(int perId, const QString &text);
    // A sale's receipt reached the printer.
    void printed(int perId);
    // The test slip's outcome: empty when it printed.
    void testDone(const QString &error);

private:
    explicit ReceiptPrinter(QObject *parent);
    QByteArray receiptOf(ReceiptData receipt, bool copy, const ReceiptPrinterSettings &s);
    void send(const till::PrinterTarget &target, const QByteArray &bytes, int perId);
    void jobFinished(int job, const QString &error);

    till::PrinterSink m_sink;
    std::map<int, int> m_jobSale;  // job → PER_ID, -1 for the test slip, 0 for the drawer alone
};
