#pragma once

// The EAN-13 codes a shop scale prints on a weighed package: a prefix the scale is set to, the
// article number, the weight in grams or the price in kuruş, and the check digit. Which
// prefixes mean what, and how many digits the article number takes, is the till's setting.
// Knows nothing of shops beyond the code itself.

#include <QStringList>

namespace barcode {

struct ScaleLayout {
    QStringList weightPrefixes{QStringLiteral("27"), QStringLiteral("28"), QStringLiteral("29")};
    QStringList pricePrefixes;  // none by default
    int articleDigits = 5;      // the value takes what is left of the 12 digits before the check

    // The first prefix (weight prefixes first) that begins `code`, and whether it is a price
    // prefix; empty when none does.
    QString prefixOf(QStringView code, bool *price = nullptr) const;
    // An empty text when every prefix is 1 to 10 digits, no prefix appears twice and each leaves
    // at least one digit for the article and one for the value; else what is wrong, in Turkish.
    QString problem() const;
};

struct ScaleReading {
    enum Status {
        NotScale,       // not 13 digits, or no prefix of the layout begins it
        BadCheckDigit,  // a scale code whose check digit is not its own
        Read,
    };
    Status status = NotScale;
    bool price = false;  // the value is a price in kuruş, else a weight in grams
    int article = 0;
    qint64 value = 0;
};

ScaleReading readScaleBarcode(QStringView code, const ScaleLayout &layout);

} // namespace barcode
