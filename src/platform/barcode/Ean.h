#pragma once

// EAN/UPC arithmetic: the check digit, and the symbology a code is printed in. Knows nothing of
// shops.

#include <QString>

namespace barcode {

// The check digit of `digits` (the code without its check digit): weights 3 and 1 alternating
// from the right. -1 when `digits` is empty or holds anything but the digits 0-9.
int eanCheckDigit(QStringView digits);
// Whether `code` is 8, 12 or 13 digits whose last is the check digit of the others.
bool isValidEan(QStringView code);

enum class Symbology { Ean13, Ean8, Code128 };
// EAN-13 for a valid 13-digit code, EAN-8 for a valid 8-digit one, Code 128 for anything else
// (a shop's own codes, a 12-digit UPC printed as text).
Symbology symbologyFor(QStringView code);

} // namespace barcode
