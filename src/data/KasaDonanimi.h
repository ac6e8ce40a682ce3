#pragma once

// This till's hardware (receipt printer, cash drawer, scale barcodes, price labels) differs from
// till to till, so its settings live beside the program in "kasa.ini", never in the shared
// database. Each part keeps its own group in the file ([Yazici], [Cekmece], [Terazi], [Etiket]);
// a missing file or key keeps that part's defaults.

#include "platform/till/PrinterSink.h"

#include <QString>
#include <QStringList>

// The settings file's full name in the program folder.
QString tillHardwareSettingsFile(const QString &programDir);

// [Yazici]: the receipt printer.
struct ReceiptPrinterSettings {
    till::PrinterTarget target;            // Baglanti=Yok|Aygit|Seri|Ag|Cups, and each one's keys
    int columns = 42;                      // Sutun: 32 (58 mm), 42 or 48 (80 mm)
    QString codePage = QStringLiteral("IBM857");  // KodSayfasi: the text's code page (iconv's name)
    int codeTable = 13;                    // KodTablosu: its number for ESC t (Epson: 13 = PC857)
    QStringList shopLines;                 // Baslik: shop name and address, one line each
    QString footer;                        // AltYazi: a line under the receipt
    bool printEachSale = true;             // HerSatista: a receipt after each paid sale
    bool cut = true;                       // Kes: cut the paper after each receipt
};

// [Cekmece]: the cash drawer on the printer's drawer connector.
struct CashDrawerSettings {
    bool enabled = true;  // Acik: open it on cash payments and on the key
    int pin = 0;          // Pin: 0 = connector pin 2, 1 = pin 5
    int onMs = 100;       // AcikSure, KapaliSure: the pulse, in milliseconds
    int offMs = 200;
};

// The file's values, or the defaults where it has none. The sizes are kept within what the
// printer takes (32, 42 or 48 columns; pulses of 2 to 510 ms).
ReceiptPrinterSettings readReceiptPrinterSettings(const QString &programDir);
CashDrawerSettings readCashDrawerSettings(const QString &programDir);
// Writes one group, leaving the file's other groups as they are; false when the file cannot be
// written.
bool writeReceiptPrinterSettings(const QString &programDir, const ReceiptPrinterSettings &s);
bool writeCashDrawerSettings(const QString &programDir, const CashDrawerSettings &s);
