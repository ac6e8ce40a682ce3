#pragma once

// Number series: sale numbers, stock codes, barcodes and document numbers.
//
// A till without a name works the single-till way: the settings row's counter (N_PERAKENDE,
// N_STOK_KODU, ...) is raised and the number is its prefix (M_PERAKENDE, ...) and the new value.
// A named till draws from a row of its own in X_KASA_SAYAC and its numbers read till name, "-",
// prefix and value ("K2-P-17"), so several tills never wait on one row nor hand out the same number.
// Either way the counter is raised inside the caller's transaction: rolling it back gives the
// number back.

#include "platform/db/Transaction.h"

#include <QString>

enum class Counter { Perakende, StokKodu, Barkod, StokGiris, StokCikis };

struct DrawnNumber {
    int value = 0;
    QString text;  // prefix and value, as the number is shown and stored
};

DrawnNumber drawNumber(db::Transaction &tr, Counter counter, const QString &till);
