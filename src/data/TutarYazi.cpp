#include "data/TutarYazi.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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
// The value is first taken to 18 significant decimal digits and then rounded
// half-up on that decimal text, so a binary value that is a hair below .5
// (or a hair below a whole number, like 55.99999999999) rounds the way its
// printed form says.
std::string roundedDigits(long double x)
{
    if (!std::isfinite(x))
        return {};
    char buf[64];
    // d.ddddddddddddddddde±XX: 18 significant digits, correctly rounded by the C library.
    std::snprintf(buf, sizeof buf, "%.17Le", std::fabs(x));
    std::string mantissa;
    mantissa += buf[0];
    mantissa.append(buf + 2, 17);
    const int exponent = std::atoi(buf + 20);  // buf[19] is 'e'

    std::string whole;
    int next = 0;  // the first digit after the decimal point
    if (exponent < 0) {
        whole = "0";
        if (exponent == -1)
            next = mantissa[0] - '0';
    } else {
        if (exponent + 1 > kDigits)
            return {};
        for (int i = 0; i <= exponent; ++i)
            whole += i < int(mantissa.size()) ? mantissa[i] : '0';
        if (exponent + 1 < int(mantissa.size()))
            next = mantissa[exponent + 1] - '0';
    }

    if (next >= 5) {
        int i = int(whole.size()) - 1;
        for (; i >= 0 && whole[i] == '9'; --i)
            whole[i] = '0';
        if (i >= 0)
            ++whole[i];
        else
            whole.insert(whole.begin(), '1');
    }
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
