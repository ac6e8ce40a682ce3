#pragma once

#include <QString>

// Turkish words of the whole number nearest to |x|, glued without blanks
// ("BinİkiYüzOtuzDört"). The sign is ignored; 0 gives the empty text.
QString SayiYazi(double x);

// An amount in words with its units, as printed after "Yalnız :" on stock
// documents: SayiYazi of the main part followed by mainUnit, then a blank and
// SayiYazi of the fractional part (fracDigits decimals) followed by fracUnit,
// which carries its own leading blank. Zero is "Sıfır", negatives start "Eksi".
QString TutarYazi(const QString &mainUnit, const QString &fracUnit, int fracDigits, double amount);
