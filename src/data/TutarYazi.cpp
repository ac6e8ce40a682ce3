#include "data/TutarYazi.h"

#include "platform/dataset/Format.h"

#include <cmath>
#include <string>

namespace {

constexpr int kDigits = 24;  // eight groups of three

const char *const kHundreds[10] = {"", "Yüz", "İkiYüz", "ÜçYüz", "DörtYüz",
                                   "BeşYüz", "AltıYüz", "YediYüz", "SekizYüz", "DokuzYüz"};
const char *const kTens[10] = {"", "On", "Yirmi", "Otuz", "Kırk",
                               "Elli", "Altmış", "Yetmiş", "Seksen", "Doksan"};
const char *const kOnes[10] = {"", "Bir", "İki", "Üç", "Dört",
                               "Beş", "Altı", "Yedi", "Sekiz", "Dokuz"};
const char *const kRanks[8] = {"KatTrilyar", "Trilyar", "KatTrilyon", "Trilyon",
                               "Milyar", "Milyon", "Bin", ""};

// |x| rounded to a whole number, as exactly 24 decimal digits padded with
// zeros; empty if x is not finite or does not fit in 24 digits.
// The rounding is judged on 18 significant decimal digits, so a binary value
// that is a hair below .5 (or a hair below a whole number, like
// 55.99999999999) rounds the way its printed form says.
std::string roundedDigits(long double x)
{
    if (!std::isfinite(x))
        return {};
    const std::string whole = ds::roundDecimal(x, 0, 18).intDigits;
    if (int(whole.size()) > kDigits)
        return {};
    return std::string(kDigits - whole.size(), '0') + whole;
}

bool isZero(const std::string &digits)
{
    return digits.find_first_not_of('0') == std::string::npos;
}

QString words(const std::string &digits)
{
    QString result;
    if (digits.empty())
        return result;
    for (int g = 0; g < 8; ++g) {
        const char *d = digits.data() + 3 * g;
        QString group = QString::fromUtf8(kHundreds[d[0] - '0']) + QString::fromUtf8(kTens[d[1] - '0'])
                        + QString::fromUtf8(kOnes[d[2] - '0']);
        if (!group.isEmpty())
            group += QString::fromUtf8(kRanks[g]);
        // One thousand is "Bin", never "BirBin"; a million keeps its "Bir".
        if (group == QStringLiteral("BirBin"))
            group = QStringLiteral("Bin");
        result += group;
    }
    return result;
}

}  // namespace

QString SayiYazi(double x)
{
    return words(roundedDigits(x));
}

QString TutarYazi(const QString &mainUnit, const QString &fracUnit, int fracDigits, double amount)
{
    const double whole = std::trunc(amount);  // cut toward zero: -12.5 -> -12

    // The fraction keeps the amount's sign and is scaled in extended precision
    // before rounding (1234.56 gives 55.99999999999..., written as 56). It is
    // never carried into the main part: 1.995 is "BirTL Yüz Krş".
    // fracDigits <= 0 means there is no fractional unit: only the main part is
    // written and the fraction is dropped, just as the main part is cut.
    std::string kurus;
    long double fraction = 0;
    if (fracDigits > 0) {
        fraction = (static_cast<long double>(amount) - whole) * std::pow(10.0L, fracDigits);
        kurus = roundedDigits(fraction);
    }
    const bool hasFraction = !kurus.empty() && !isZero(kurus);

    QString text;
    if (whole == 0) {
        if (!hasFraction)
            return QStringLiteral("Sıfır") + mainUnit;
        if (fraction < 0)
            text = QStringLiteral("Eksi");
        return text + words(kurus) + fracUnit;
    }
    if (whole < 0)
        text = QStringLiteral("Eksi");
    text += SayiYazi(whole) + mainUnit;
    if (hasFraction)
        text += QLatin1Char(' ') + words(kurus) + fracUnit;
    return text;
}
