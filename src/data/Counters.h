#pragma once

// Number series: sale numbers, stock codes, barcodes and document numbers.
//
// A till without a name works the single-till way: the settings row's counter (N_PERAKENDE,
// N_STOK_KODU, ...) is raised and the number is its prefix (M_PERAKENDE, ...) and the new value.
// A named till draws from a row of its own in X_KASA_SAYAC and its numbers read till name, "-",
// prefix and value ("K2-P-17"), so several tills never wait on one row nor hand out the same number.
//
// A sale's or a document's number is raised inside the caller's transaction: it belongs to that
// sale or document, and rolling it back gives the number back. A stock code or a barcode goes
// onto a card, which is saved on its own, whatever becomes of the sale or document it was opened
// over: such a number is drawn in a short transaction of its own, committed at once, and never
// given again. For a till without a name that draw keeps its series in X_KASA_SAYAC under an
// empty till name (the settings row is held by the open sale's number) and starts above the
// settings row's counter, so a value typed there still moves the series on; the settings row
// shows the value drawn, at once, or with the caller's work while its open sale holds the row.

#include "platform/db/Transaction.h"

#include <QString>

enum class Counter { Perakende, StokKodu, Barkod, StokGiris, StokCikis };

struct DrawnNumber {
    int value = 0;
    QString text;  // prefix and value, as the number is shown and stored
};

// Draws the next number of `counter`; `tr` is the caller's transaction (see above for which
// numbers it holds). A draw that finds its counter held by another till for longer than a moment
// fails with the database's lock error.
DrawnNumber drawNumber(db::Transaction &tr, Counter counter, const QString &till);

// Raises a till-less counter on the settings row to `value` in `tr` unless it shows as much
// already; a row another transaction holds is left as it is.
void showNumberOnSettingsRow(db::Transaction &tr, Counter counter, int value);
