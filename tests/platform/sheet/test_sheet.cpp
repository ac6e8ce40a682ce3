// The workbook layer over files made by Debian's spreadsheet tools and by its own writer.

#include "SheetFixtures.h"

#include "platform/sheet/Workbook.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

namespace {

using sheet::Workbook;

const fixtures::Rows kRows = {
    {QStringLiteral("KOD"), QStringLiteral("AD"), QStringLiteral("FİYAT"), QStringLiteral("BARKOD"), QStringLiteral("TARİH")},
    {QStringLiteral("0012"), QStringLiteral("Çay 500 gr"), 12.5, 8690000000001.0, QDate(2026, 12, 13)},
    {1001.0, QStringLiteral("Şeker"), 30.0, QVariant(), QVariant()},
    {QStringLiteral("A-3"), QString(), -2.25, QStringLiteral("00042"), QVariant()},
};

class Formats : public ::testing::TestWithParam<const char *> {};

// The same rows read from each format, each file named ".dat" so that only its content tells.
TEST_P(Formats, ReadsTheFirstSheetsTextsAndValues)
{
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stoklar.dat"));
    fixtures::makeWorkbook(path, QString::fromLatin1(GetParam()), kRows);
    const Workbook book = Workbook::open(path);

    EXPECT_EQ(book.rowCount(), 4);
    struct Expected {
        int row, column;
        QString text, valueText;
    };
    const Expected cells[] = {
        {1, 2, "AD", "AD"},
        {2, 1, "0012", "0012"},
        {2, 2, "Çay 500 gr", "Çay 500 gr"},
        {2, 3, "*", "12.5"},
        {2, 4, "8690000000001", "8690000000001"},
        {2, 5, "13.12.2026", "13.12.2026"},
        {3, 1, "1001", "1001"},
        {3, 3, "30", "30"},
        {3, 4, "", ""},
        {4, 2, "", ""},
        {4, 3, "*", "-2.25"},
        {4, 4, "00042", "00042"},
        {5, 1, "", ""},
        {2, 9, "", ""},
    };
    for (const Expected &e : cells) {
        SCOPED_TRACE(QStringLiteral("%1%2").arg(sheet::columnLetter(e.column)).arg(e.row).toStdString());
        const sheet::Cell &c = book.cell(e.row, e.column);
        if (e.text != QLatin1String("*")) {  // how a fraction shows is the writing program's locale
            EXPECT_EQ(c.text, e.text);
        }
        EXPECT_EQ(c.valueText(), e.valueText);
    }
    EXPECT_EQ(book.value(2, 3), QVariant(12.5));
    EXPECT_EQ(book.value(2, 4).typeId(), QMetaType::Double);
    EXPECT_EQ(book.value(2, 5).toDate(), QDate(2026, 12, 13));
}

INSTANTIATE_TEST_SUITE_P(Sheet, Formats, ::testing::Values("xlsx", "xls", "ods"));

TEST(Sheet, RefusesWhatIsNotAWorkbookNamingTheFile)
{
    QTemporaryDir dir;
    struct Case {
        const char *name;
        QByteArray content;
    } cases[] = {
        {"metin.xlsx", "KOD;AD\n1;Çay\n"},
        {"kirik.xlsx", QByteArray("PK\x03\x04", 4) + QByteArray(200, 'x')},
        {"kirik.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\0')},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        f.close();
        try {
            Workbook::open(path);
            ADD_FAILURE() << c.name << " was read";
        } catch (const sheet::SheetError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.name))) << e.message().toStdString();
        }
    }
    EXPECT_THROW(Workbook::open(dir.filePath(QStringLiteral("yok.xlsx"))), sheet::SheetError);
}

// Text cells keep leading zeros and long digit strings; numbers stay numbers; the writer's own
// strings are inline ones, which the reader must take as well.
TEST(Sheet, WrittenWorkbookReadsBackAsWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("yeni.xlsx"));
    {
        sheet::WorkbookWriter w(path);
        w.writeText(1, 1, QStringLiteral("STOK_KODU "));
        w.writeText(1, 2, QStringLiteral("MİKTAR"));
        w.writeText(2, 1, QStringLiteral("0012"));
        w.writeNumber(2, 2, 12.5);
        w.writeText(3, 1, QStringLiteral("8690000000001"));
        w.writeNumber(3, 2, -3);
        w.fitColumns();
        w.close();
    }
    const Workbook book = Workbook::open(path);
    EXPECT_EQ(book.rowCount(), 3);
    EXPECT_EQ(book.text(1, 1), QStringLiteral("STOK_KODU "));
    EXPECT_EQ(book.text(1, 2), QStringLiteral("MİKTAR"));
    EXPECT_EQ(book.value(2, 1), QVariant(QStringLiteral("0012")));
    EXPECT_EQ(book.value(2, 2), QVariant(12.5));
    EXPECT_EQ(book.value(3, 1), QVariant(QStringLiteral("8690000000001")));
    EXPECT_EQ(book.value(3, 2), QVariant(-3.0));
}

TEST(Sheet, ColumnLetters)
{
    const std::pair<int, const char *> cases[] = {{1, "A"}, {10, "J"}, {26, "Z"}, {27, "AA"}, {702, "ZZ"}, {703, "AAA"}};
    for (const auto &[column, letters] : cases)
        EXPECT_EQ(sheet::columnLetter(column), QString::fromLatin1(letters));
}

} // namespace
