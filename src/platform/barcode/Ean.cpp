/*
 * Computes the EAN check digit and picks the symbology a code is drawn in: symbologyFor treats a
 * code as EAN only when isValidEan finds that its last digit equals eanCheckDigit of the rest, and
 * uses Code 128 otherwise.
 */
#include "platform/barcode/Ean.h"

namespace barcode {

int eanCheckDigit(QStringView digits)
{
    if (digits.isEmpty())
        return -1;
    int sum = 0;
    int weight = 3;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        const QChar c = digits[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        sum += (c.unicode() - '0') * weight;
        // Flips the weight between 3 and 1. For "12": 2×3 + 1×1 = 7, and (10 − 7) % 10 gives check
        // digit 3.
        weight = 4 - weight;
    }
    return (10 - sum % 10) % 10;
}

bool isValidEan(QStringView code)
{
    if (code.size() != 8 && code.size() != 12 && code.size() != 13)
        return false;
    const QChar last = code.back();
    if (last < QLatin1Char('0') || last > QLatin1Char('9'))
        return false;
    return eanCheckDigit(code.chopped(1)) == last.unicode() - '0';
}

Symbology symbologyFor(QStringView code)
{
    if (code.size() == 13 && isValidEan(code))
        return Symbology::Ean13;
    if (code.size() == 8 && isValidEan(code))
        return Symbology::Ean8;
    return Symbology::Code128;
}

} // namespace barcode
