// EAN check digits and the codes a shop scale prints, read by the till's layout.

#include "platform/barcode/BarcodeDrawing.h"
#include "platform/barcode/Ean.h"
#include "platform/barcode/ScaleBarcode.h"

#include <gtest/gtest.h>

using namespace barcode;

// Checks the EAN check-digit rule, which codes pass as EAN-13 or EAN-8, and which symbology each
// code is drawn in. It then reads shop-scale codes under several ScaleLayout settings, checks the
// Turkish text a bad layout reports, and draws one code of each symbology.
TEST(Ean, CheckDigitsAndValidity)
{
    EXPECT_EQ(eanCheckDigit(u"869000000001"), 2);
    // With weights 1,3,1,3… from the left the digits sum to 4+0+0+18+3+24+1+9+3+9+9+9 = 89, so the
    // check digit is 10 − 9 = 1.
    EXPECT_EQ(eanCheckDigit(u"400638133393"), 1);  // 4006381333931
    // Seven digits weigh 3,1,3,… from the left: 27+6+9+8+15+0+21 = 86, giving 4.
    EXPECT_EQ(eanCheckDigit(u"9638507"), 4);       // EAN-8 96385074
    // -1 is returned both for empty text and for text with a non-digit.
    EXPECT_EQ(eanCheckDigit(u""), -1);
    EXPECT_EQ(eanCheckDigit(u"86900a000001"), -1);
    EXPECT_TRUE(isValidEan(u"4006381333931"));
    EXPECT_FALSE(isValidEan(u"4006381333932"));
    EXPECT_TRUE(isValidEan(u"96385074"));
    EXPECT_FALSE(isValidEan(u"400638133393"));  // 12 digits that are no UPC-A
    EXPECT_EQ(symbologyFor(u"4006381333931"), Symbology::Ean13);
    EXPECT_EQ(symbologyFor(u"96385074"), Symbology::Ean8);
    EXPECT_EQ(symbologyFor(u"4006381333932"), Symbology::Code128);  // a bad EAN is still printable
    EXPECT_EQ(symbologyFor(u"STK-42"), Symbology::Code128);
}

TEST(ScaleBarcode, ReadsByTheLayout)
{
    ScaleLayout standard;
    ScaleLayout withPrice;
    // The default layouts accept 27, 28 and 29 as weight prefixes but not 26. A code starting 27
    // matches both 27 and the one-digit 2, and it reads as weight.
    withPrice.weightPrefixes = {"27"};
    withPrice.pricePrefixes = {"29", "2"};
    ScaleLayout shortArticle;
    shortArticle.articleDigits = 4;
    // Value digits are all those between the article and the check digit. Prefix 27 reads article
    // 00123 and weight 01250. Prefix 2 reads article 10004 and the six digits 200450. Four article
    // digits read 0123 and 001250.
    const struct {
        const char *name;
        const ScaleLayout &layout;
        const char16_t *code;
        ScaleReading::Status status;
        bool price;
        int article;
        qint64 value;
    } cases[] = {
        {"weight", standard, u"2700123012505", ScaleReading::Read, false, 123, 1250},
        {"last prefix", standard, u"2999999999991", ScaleReading::Read, false, 99999, 99999},
        {"bad check digit", standard, u"2700123012507", ScaleReading::BadCheckDigit, false, 0, 0},
        {"prefix not set", standard, u"2600123012501", ScaleReading::NotScale, false, 0, 0},
        {"not 13 digits", standard, u"270012301250", ScaleReading::NotScale, false, 0, 0},
        {"letters", standard, u"27001230125A8", ScaleReading::NotScale, false, 0, 0},
        {"price", withPrice, u"2900042004500", ScaleReading::Read, true, 42, 450},
        {"weight prefix first", withPrice, u"2700042004506", ScaleReading::Read, false, 42, 450},
        {"one-digit price prefix", withPrice, u"2100042004504", ScaleReading::Read, true, 10004, 200450},
        {"article of 4 digits", shortArticle, u"2801230012508", ScaleReading::Read, false, 123, 1250},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString code = QString::fromUtf16(c.code);
        if (c.status == ScaleReading::Read) {
            // Each Read case must first be a valid EAN, so a failure points at the reader rather
            // than at a mistyped case.
            ASSERT_TRUE(isValidEan(code)) << "fixture " << code.toStdString();
        }
        const ScaleReading r = readScaleBarcode(code, c.layout);
        EXPECT_EQ(r.status, c.status);
        if (c.status == ScaleReading::Read) {
            EXPECT_EQ(r.price, c.price);
            EXPECT_EQ(r.article, c.article);
            EXPECT_EQ(r.value, c.value);
        }
    }
}

TEST(ScaleBarcode, LayoutProblemsAreToldInTurkish)
{
    ScaleLayout l;
    EXPECT_EQ(l.problem(), "");
    l.pricePrefixes = {"28"};
    // 28 collides with a default weight prefix.
    EXPECT_EQ(l.problem(), "Terazi barkod öneki \"28\" iki kez yazılmış.");
    l.pricePrefixes = {"2x"};
    EXPECT_EQ(l.problem(), "Terazi barkod öneki \"2x\" 1 ile 10 arası rakamdan oluşmalıdır.");
    l.pricePrefixes = {};
    l.articleDigits = 10;
    // Only that some problem is reported is pinned here, not its text.
    EXPECT_NE(l.problem(), "");
}

TEST(BarcodeDrawing, DrawsEachSymbology)
{
    // The third text has a space and a non-ASCII letter, so it falls to Code 128.
    for (const char *code : {"4006381333931", "96385074", "STK-42 Ç"}) {
        SCOPED_TRACE(code);
        const BarcodeDrawing d = drawBarcode(QString::fromUtf8(code));
        EXPECT_TRUE(d.ok()) << d.error.toStdString();
        EXPECT_GT(d.size.width(), 0);
        for (const QRectF &b : d.bars)
            EXPECT_TRUE(QRectF(QPointF(0, 0), d.size).contains(b));
    }
}
