/*
 * Reads the weighed-package EAN-13 codes described by a ScaleLayout. prefixOf finds the prefix and
 * whether it marks a price. readScaleBarcode checks the code and splits the twelve digits after
 * the prefix into article and value. problem vets a layout's prefixes and article width, which
 * readScaleBarcode relies on.
 */
#include "platform/barcode/ScaleBarcode.h"

#include "platform/barcode/Ean.h"

#include <QSet>

namespace barcode {

namespace {

bool allDigits(QStringView s)
{
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !s.isEmpty();
}

} // namespace

QString ScaleLayout::prefixOf(QStringView code, bool *price) const
{
    // Weight prefixes are searched first, so a prefix in both lists reads as a weight.
    for (const QStringList *list : {&weightPrefixes, &pricePrefixes})
        for (const QString &p : *list)
            if (!p.isEmpty() && code.startsWith(p)) {
                if (price)
                    *price = list == &pricePrefixes;
                return p;
            }
    return {};
}

QString ScaleLayout::problem() const
{
    QSet<QString> seen;
    for (const QStringList *list : {&weightPrefixes, &pricePrefixes})
        for (const QString &p : *list) {
            if (!allDigits(p) || p.size() > 10)
                return QStringLiteral("Terazi barkod öneki \"%1\" 1 ile 10 arası rakamdan oluşmalıdır.").arg(p);
            if (seen.contains(p))
                return QStringLiteral("Terazi barkod öneki \"%1\" iki kez yazılmış.").arg(p);
            seen.insert(p);
            // With prefix "27" and 5 article digits, 12 − 2 − 5 = 5 digits are left for the value.
            // The message offers 11 minus the prefix length as the widest article, which leaves a
            // single value digit.
            if (articleDigits < 1 || 12 - p.size() - articleDigits < 1)
                return QStringLiteral("\"%1\" önekiyle ürün numarasına %2 hane kalmıyor: ürün numarası 1 ile %3 hane "
                                      "arası olmalıdır.")
                    .arg(p)
                    .arg(articleDigits)
                    .arg(11 - p.size());
        }
    return {};
}

ScaleReading readScaleBarcode(QStringView code, const ScaleLayout &layout)
{
    ScaleReading r;
    if (code.size() != 13 || !allDigits(code))
        return r;
    const QString prefix = layout.prefixOf(code, &r.price);
    const qsizetype valueDigits = 12 - prefix.size() - layout.articleDigits;
    // A layout that problem() would reject gives NotScale here rather than a wrong split.
    if (prefix.isEmpty() || layout.articleDigits < 1 || valueDigits < 1)
        return r;
    if (!isValidEan(code)) {
        r.status = ScaleReading::BadCheckDigit;
        return r;
    }
    r.status = ScaleReading::Read;
    // With prefix "27", the code 27 12345 00150 plus its check digit gives article 12345 and value
    // 150.
    r.article = code.mid(prefix.size(), layout.articleDigits).toInt();
    r.value = code.mid(prefix.size() + layout.articleDigits, valueDigits).toLongLong();
    return r;
}

} // namespace barcode
