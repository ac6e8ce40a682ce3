/*
 * Checks how TutarYazi writes an amount in Turkish words, with a lira suffix and a kuruş suffix.
 * The cases cover rounding to the kuruş, the sign and the scale words. SayiYazi is checked
 * separately for whole numbers, where it rounds half away from zero and ignores the sign.
 */
#include "data/TutarYazi.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <vector>

namespace {

struct Case {
    double value;
    const char *expected;  // UTF-8
};

// The grand total of a stock document as printed after "Yalnız :".
TEST(TutarYazi, WritesAmountsWithLiraAndKurus)
{
    // A kuruş part of zero leaves no kuruş text, and a zero lira part with kuruş drops the lira
    // word (0.75). Rounding happens in kuruş: 0.004 becomes zero with no "Eksi", 0.005 becomes one
    // kuruş, and 1.995 gives 100 kuruş without carrying into lira. A negative amount takes an
    // "Eksi" prefix. Thousand is "Bin", never "BirBin".
    const std::vector<Case> cases = {
        {0, "SıfırTL"},
        {-0.0, "SıfırTL"},
        {0.75, "YetmişBeş Krş"},
        {1, "BirTL"},
        {11, "OnBirTL"},
        {110, "YüzOnTL"},
        {1000, "BinTL"},
        {1001, "BinBirTL"},
        {101000, "YüzBirBinTL"},
        {1000000, "BirMilyonTL"},
        {2001000, "İkiMilyonBinTL"},
        {12.5, "OnİkiTL Elli Krş"},
        {75.5, "YetmişBeşTL Elli Krş"},
        {1234.56, "BinİkiYüzOtuzDörtTL ElliAltı Krş"},  // 0.56 * 100 is 55.99999999999
        {12.004, "OnİkiTL"},                            // no kuruş, no trailing blank
        {0.004, "SıfırTL"},
        {0.005, "Bir Krş"},                             // half a kuruş rounds up
        {1.995, "BirTL Yüz Krş"},                       // 100 kuruş stay kuruş
        {-12.5, "EksiOnİkiTL Elli Krş"},
        {-12, "EksiOnİkiTL"},
        {-0.25, "EksiYirmiBeş Krş"},
        {-0.004, "SıfırTL"},
        {1999999.99, "BirMilyonDokuzYüzDoksanDokuzBinDokuzYüzDoksanDokuzTL DoksanDokuz Krş"},
        {100000000000.0, "YüzMilyarTL"},
        {777777777.77, "YediYüzYetmişYediMilyonYediYüzYetmişYediBinYediYüzYetmişYediTL"
                       " YetmişYedi Krş"},
    };
    for (const Case &c : cases) {
        // Seventeen digits show the exact double, so 1234.56 traces as the value actually tested.
        SCOPED_TRACE(testing::Message() << "amount " << std::setprecision(17) << c.value);
        EXPECT_EQ(TutarYazi(QStringLiteral("TL"), QStringLiteral(" Krş"), 2, c.value).toStdString(),
                  c.expected);
    }
}

// Zero, or any value under half, writes an empty string rather than "Sıfır".
TEST(TutarYazi, SayiYaziWritesWholeNumbers)
{
    const std::vector<Case> cases = {
        {0, ""},
        {0.4, ""},
        {0.5, "Bir"},
        {28.5, "YirmiDokuz"},
        {28.4, "YirmiSekiz"},
        {-28.5, "YirmiDokuz"},  // the sign is ignored
        {1000, "Bin"},
        {1000000, "BirMilyon"},
        {999, "DokuzYüzDoksanDokuz"},
        {1e21, "BirKatTrilyar"},
        {1e18, "BirTrilyar"},
        {1e12, "BirTrilyon"},
        // 2^70 = 1180591620717411303424: only 18 significant digits are written.
        {1180591620717411303424.0, "BirKatTrilyarYüzSeksenTrilyarBeşYüzDoksanBirKatTrilyon"
                                   "AltıYüzYirmiTrilyonYediYüzOnYediMilyarDörtYüzOnBirMilyonÜçYüzBin"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "number " << std::setprecision(17) << c.value);
        // toStdString gives UTF-8, so the result compares byte for byte with the expected literal.
        EXPECT_EQ(SayiYazi(c.value).toStdString(), c.expected);
    }
}

}  // namespace
