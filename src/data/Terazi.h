#pragma once

// The till's scale codes: which EAN-13 prefixes a scale prints with the weight in grams, which
// with the price in kuruş, and how many digits the article number takes (the value gets what is
// left before the check digit). Kept in the [Terazi] group of the till's hardware file
// (KasaDonanimi.h):
//   [Terazi]
//   GramajOnekleri=27,28,29
//   FiyatOnekleri=
//   UrunHaneSayisi=5
// A missing file or key keeps the default (27, 28 and 29 by weight, 5 digits); a layout that
// cannot be read (see barcode::ScaleLayout::problem) is taken as the default too.

#include "platform/barcode/ScaleBarcode.h"

#include <QString>

barcode::ScaleLayout readScaleSettings(const QString &programDir);
// Throws ds::Refusal, in Turkish, for a layout with a problem or a file that cannot be written.
void writeScaleSettings(const QString &programDir, const barcode::ScaleLayout &layout);

// Prefixes as a list "27, 28" is read from: digits, split at commas or blanks.
QStringList prefixList(const QString &text);
