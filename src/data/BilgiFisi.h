#pragma once

// The till's receipt ("Bilgi Fişi"): an information slip, not a fiscal receipt, and it says so
// under its heading. Built as an ESC/POS byte stream from what a paid sale holds; nothing here
// reads the database or shows a window.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <vector>

struct ReceiptLine {
    QString name;
    QString unit;
    double quantity = 0;
    double price = 0;
    double amount = 0;    // quantity × price, before the discount
    double discount = 0;  // the line's discount, as money
    double discountPercent = 0;
};

struct ReceiptVat {
    double rate = 0;    // percent
    double amount = 0;  // the VAT of the lines at that rate
};

struct ReceiptData {
    QStringList shopLines;  // name and address, centred at the top
    QDate date;
    QTime time;
    QString till;           // the till's name; empty for a shop with one till
    QString saleNumber;
    std::vector<ReceiptLine> lines;
    double subtotal = 0;    // sum of the lines' amounts
    double discount = 0;    // the sale's discount, as money
    double total = 0;       // what is paid
    std::vector<ReceiptVat> vat;  // by rate, lowest first; rates without VAT are left out
    double cash = 0;        // the cash part of the payment
    double cashGiven = 0;   // cash handed over, when the change was worked out (else 0)
    double change = 0;      // change given back
    double card = 0;        // the card part
    QString footer;
    bool copy = false;      // printed again later: marked as a copy
};

struct ReceiptLayout {
    int columns = 42;                              // 32 (58 mm), 42 or 48 (80 mm)
    QString codePage = QStringLiteral("IBM857");
    int codeTable = 13;
    bool cut = true;
};

// The whole receipt: the printer's defaults, the code table, the text (names wrapped to the
// width, amounts right-aligned, Turkish money format), a few blank lines and the cut.
QByteArray receiptBytes(const ReceiptData &receipt, const ReceiptLayout &layout);
// A short slip that shows the settings work: heading, the width ruled out, the Turkish letters.
QByteArray testSlipBytes(const QStringList &shopLines, const ReceiptLayout &layout);
