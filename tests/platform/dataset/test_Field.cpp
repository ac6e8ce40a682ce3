// Field values through their text forms, on a real row of the database.

#include "DataSetFixture.h"

#include <cmath>

using ds::DataSet;
using ds::Field;

namespace {

// Each test starts on a freshly appended row of T_STOK_BASLIK, so every field is writable and
// starts empty.
class FieldTest : public DataSetTest {
protected:
    void SetUp() override
    {
        header = table(QStringLiteral("T_STOK_BASLIK"), QStringLiteral("SELECT * FROM T_STOK_BASLIK"));
        header->open();
        header->append();
    }
    // Fields are looked up by name on every call.
    Field *f(const char *name) { return header->fieldByName(QLatin1String(name)); }

    std::unique_ptr<DataSet> header;
};

} // namespace

// Type, required flag and size come from the table, and YAZI's 75 is the limit used in the length
// test below.
TEST_F(FieldTest, TypesAndWidthsComeFromTheStatement)
{
    EXPECT_EQ(f("BASLIK_ID")->dataType(), ds::FieldType::Integer);
    EXPECT_TRUE(f("BASLIK_ID")->required());
    EXPECT_FALSE(f("TUTAR")->required());
    EXPECT_EQ(f("TUTAR")->dataType(), ds::FieldType::Float);
    EXPECT_EQ(f("TARIH")->dataType(), ds::FieldType::Date);
    EXPECT_EQ(f("YAZI")->dataType(), ds::FieldType::String);
    EXPECT_EQ(f("YAZI")->size(), 75);
}

// Both dot and comma are taken as the decimal mark; with both present, as in "1.234,56", the dot
// is a thousands separator. asString always gives the plain dot form, and blank or all-space text
// stores NULL.
TEST_F(FieldTest, TextIntoAFloatField)
{
    struct Case {
        const char *text;
        QVariant value;        // invalid: NULL
        const char *plainText; // asString afterwards
    };
    const Case cases[] = {
        {"1234.5", 1234.5, "1234.5"},
        {"1234,5", 1234.5, "1234.5"},
        {"1.234,56", 1234.56, "1234.56"},
        {"0,1", 0.1, "0.1"},
        {"-7", -7.0, "-7"},
        {"", QVariant(), ""},
        {"   ", QVariant(), ""},
    };
    for (const Case &c : cases) {
        f("TUTAR")->setAsString(QString::fromUtf8(c.text));
        EXPECT_EQ(f("TUTAR")->value(), c.value) << c.text;
        EXPECT_EQ(f("TUTAR")->isNull(), !c.value.isValid()) << c.text;
        EXPECT_EQ(f("TUTAR")->asString(), QString::fromUtf8(c.plainText)) << c.text;
    }
}

// Bad text throws ConversionError with a message quoting the input, and the field keeps its old
// value. The cases cover letters, repeated separators, a fraction or an eleven-digit number into
// an integer field, and a day the month does not have.
TEST_F(FieldTest, TextThatIsNotANumberOrDateIsRefusedAndTheValueStays)
{
    struct Case {
        const char *field;
        const char *text;
        const char *message;
    };
    const Case cases[] = {
        {"TUTAR", "abc", "'abc' geçerli bir sayı değil"},
        {"TUTAR", "1,2,3", "'1,2,3' geçerli bir sayı değil"},
        {"TURU_ID", "12,5", "'12,5' geçerli bir tam sayı değil"},
        {"TURU_ID", "99999999999", "'99999999999' geçerli bir tam sayı değil"},
        {"TARIH", "31.02.2026", "'31.02.2026' geçerli bir tarih değil"},
    };
    // TUTAR is set to 5 first, so the check shows that a refusal keeps a real value, not just
    // NULL.
    f("TUTAR")->setAsFloat(5);
    for (const Case &c : cases) {
        // The value is captured per case because the field changes from case to case.
        const QVariant before = f(c.field)->value();
        try {
            f(c.field)->setAsString(QString::fromUtf8(c.text));
            ADD_FAILURE() << c.text << " was taken";
        } catch (const ds::ConversionError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(f(c.field)->value(), before);
    }
}

// Copying a float through asString into another field keeps 15 significant digits: the texts match
// exactly and the numbers agree to a relative 1e-14, e.g. 1/3 and 0.1+0.2 come back within that
// bound.
TEST_F(FieldTest, FloatsCopiedThroughTextKeepFifteenSignificantDigits)
{
    const double values[] = {0.1 + 0.2, 1.0 / 3.0, 123456789.123456, 1e-7, -2.5, 18.7, 1e20};
    for (const double v : values) {
        f("TUTAR")->setAsFloat(v);
        f("KDV")->setAsString(f("TUTAR")->asString());
        const double copied = f("KDV")->asFloat();
        EXPECT_EQ(f("KDV")->asString(), f("TUTAR")->asString());
        EXPECT_NEAR(copied, v, std::fabs(v) * 1e-14);
    }
    // What has at most 15 digits arrives exactly.
    f("TUTAR")->setAsFloat(1234567.891);
    f("KDV")->setAsString(f("TUTAR")->asString());
    EXPECT_EQ(f("KDV")->asFloat(), 1234567.891);
    f("TUTAR")->clear();
    // A NULL field gives empty text, and empty text sets NULL, so NULL survives the copy.
    f("KDV")->setAsString(f("TUTAR")->asString());
    EXPECT_TRUE(f("KDV")->isNull()) << "empty copies as empty";
}

// displayText applies the format, rounding 1234567.891 to "1.234.567,89"; editText keeps every
// digit with a comma decimal, "1234567,891", and setEditText reads that form back.
TEST_F(FieldTest, DisplayAndEditTexts)
{
    f("TUTAR")->setDisplayFormat(QStringLiteral("###,###,##0.00"));
    f("TUTAR")->setAsFloat(1234567.891);
    EXPECT_EQ(f("TUTAR")->displayText(), QStringLiteral("1.234.567,89"));
    EXPECT_EQ(f("TUTAR")->editText(), QStringLiteral("1234567,891"));
    f("TUTAR")->setEditText(QStringLiteral("12,25"));
    EXPECT_EQ(f("TUTAR")->asFloat(), 12.25);
    f("TUTAR")->clear();
    EXPECT_EQ(f("TUTAR")->displayText(), QString());

    // Dates are read day first, unpadded input is accepted, and display pads day and month to two
    // digits.
    f("TARIH")->setAsString(QStringLiteral("3.1.2026"));
    EXPECT_EQ(f("TARIH")->asDate(), QDate(2026, 1, 3));
    EXPECT_EQ(f("TARIH")->displayText(), QStringLiteral("03.01.2026"));
    // A NULL integer displays as empty text.
    EXPECT_EQ(f("TURU_ID")->displayText(), QString());
    f("TURU_ID")->setAsString(QStringLiteral("3"));
    EXPECT_EQ(f("TURU_ID")->asInteger(), 3);
    EXPECT_EQ(f("TURU_ID")->asString(), QStringLiteral("3"));
}

// Text longer than its column is refused with a Turkish sentence and leaves the value as it
// was: cutting would lose what was typed or pasted without a word.
TEST_F(FieldTest, TextLongerThanTheColumnIsRefusedNotCut)
{
    // 45 'Ş' plus 45 'a' is 90 characters; length is counted in characters, not UTF-8 bytes, so
    // the message says 90.
    const QString ninety = QString(45, QChar(u'Ş')) + QString(45, QLatin1Char('a'));
    // Exactly 75 characters fit.
    f("YAZI")->setAsString(ninety.left(75));
    try {
        f("YAZI")->setAsString(ninety);
        ADD_FAILURE() << "a 90-character text was taken";
    } catch (const ds::ConversionError &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Yazılan metin çok uzun: bu alan en çok 75 karakter alır, yazılan 90 karakter."));
    }
    // setValue and setEditText refuse the long text as well, and FIS_NO stays NULL.
    EXPECT_THROW(f("FIS_NO")->setValue(ninety), ds::ConversionError);
    EXPECT_THROW(f("FIS_NO")->setEditText(ninety), ds::ConversionError);
    EXPECT_TRUE(f("FIS_NO")->isNull());
    f("FRM_ID")->setAsInteger(1);
    // After posting, the database holds the 75-character text, so the refused write never reached
    // the row.
    header->post();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT YAZI FROM T_STOK_BASLIK")), ninety.left(75));
}

// After post the dataset is no longer in insert or edit, and a write throws DataSetError naming
// the field. Once closed, fields read as NULL and still refuse writes.
TEST_F(FieldTest, WritingOutsideEditOrInsertIsRefused)
{
    f("FRM_ID")->setAsInteger(1);
    header->post();
    try {
        f("ACIKLAMA")->setAsString(QStringLiteral("x"));
        FAIL();
    } catch (const ds::DataSetError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ACIKLAMA"))) << e.what();
    }
    header->close();
    EXPECT_TRUE(f("ACIKLAMA")->isNull()) << "a closed dataset reads as empty";
    EXPECT_THROW(f("ACIKLAMA")->setAsString(QStringLiteral("x")), ds::DataSetError);
}
