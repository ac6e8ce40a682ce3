// The workbook layer over files made by Debian's spreadsheet tools and by its own writer.

#include "SheetFixtures.h"

#include "platform/sheet/Workbook.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <fstream>
#include <string>

namespace {

using sheet::Workbook;

// The reader process the program runs for .xls files, as built.
struct BuiltXlsReader : ::testing::Environment {
    void SetUp() override { sheet::setXlsReader(QStringLiteral(DORVIKA_XLS_READER)); }
};
const auto *const kXlsReader = ::testing::AddGlobalTestEnvironment(new BuiltXlsReader);

// The process's peak memory since the last reset, in MB.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}
double peakMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The reader's error for the file: Turkish, naming it, nothing of the library's English.
void expectRefusal(const QString &path, const QString &says)
{
    const QString name = QFileInfo(path).fileName();
    try {
        Workbook::open(path);
        ADD_FAILURE() << name.toStdString() << " was read";
    } catch (const sheet::SheetError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1Char('"') + name + QLatin1Char('"'))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(says)) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QLatin1String("std::"))) << e.message().toStdString();
    } catch (const std::exception &e) {
        ADD_FAILURE() << name.toStdString() << ": " << e.what();
    }
}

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
            EXPECT_EQ(c.text(), e.text);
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

// A whole number keeps its digits as far as a double holds it exactly (16-digit barcodes
// included); past that it says it is not exact, so that no wrong digits are ever written.
TEST(Sheet, WholeNumbersKeepTheirDigitsUpToTheDoublesExactRange)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("barkod.xlsx"));
    fixtures::makeWorkbook(path, QStringLiteral("xlsx"),
                           {{1234567890123456.0, 9007199254740992.0, 9007199254740994.0, -8690000000000001.0, 0.5}});
    const Workbook book = Workbook::open(path);
    const struct {
        int column;
        const char *digits;
        bool inexact;
    } cases[] = {{1, "1234567890123456", false},
                 {2, "9007199254740992", false},
                 {3, nullptr, true},
                 {4, "-8690000000000001", false},
                 {5, "0.5", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        const sheet::Cell &cell = book.cell(1, c.column);
        EXPECT_EQ(cell.isInexactWhole(), c.inexact);
        if (c.digits) {
            EXPECT_EQ(cell.valueText(), QString::fromLatin1(c.digits));
        }
    }
}

// A pipe or a folder is refused at once (a pipe used to be read forever).
TEST(Sheet, WhatIsNoRegularFileIsRefusedAtOnce)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("boru.xlsx"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    expectRefusal(fifo, QStringLiteral("bir dosya değil"));
    const QString folder = dir.filePath(QStringLiteral("klasor.xls"));
    ASSERT_TRUE(QDir().mkdir(folder));
    expectRefusal(folder, QStringLiteral("bir dosya değil"));
}

// Tiny files that claim cells beyond the sheet, repeats over the whole sheet or parts that
// inflate without end are refused naming the file, within the memory budget; a cell right at
// the sheet's last row and column is still read.
TEST(Sheet, FilesClaimingMoreThanASheetAreRefusedWithinTheBudget)
{
    QTemporaryDir dir;
    const struct {
        const char *kind;
        const char *says;
    } cases[] = {
        {"row-100000000", "sınırlarının"},
        {"row-2147483647", "sınırlarının"},
        {"row-1048577", "sınırlarının"},
        {"column-ZZZZZZ", "sınırlarının"},
        {"ods-rows-past-end", "sınırlarının"},
        {"ods-columns-past-end", "sınırlarının"},
        {"ods-repeats", "büyük"},
        {"inflated", "büyük"},
        {"endless-run", "büyük"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const QString path = dir.filePath(QString::fromLatin1(c.kind) + QStringLiteral(".dat"));
        fixtures::craft(path, QString::fromLatin1(c.kind));
        resetPeak();
        expectRefusal(path, QString::fromUtf8(c.says));
        EXPECT_LT(peakMb(), 2.0 * (sheet::kMemoryBudget >> 20)) << "MB at the peak";
        QFile::remove(path);
    }

    const QString last = dir.filePath(QStringLiteral("son.xlsx"));
    fixtures::craft(last, QStringLiteral("last-cell"));
    const Workbook book = Workbook::open(last);
    EXPECT_EQ(book.rowCount(), sheet::kMaxRows);
    EXPECT_EQ(book.value(sheet::kMaxRows, sheet::kMaxColumns), QVariant(7.0));

    const QString spaces = dir.filePath(QStringLiteral("bosluk.ods"));
    fixtures::craft(spaces, QStringLiteral("ods-spaces"));
    EXPECT_LE(Workbook::open(spaces).text(1, 1).size(), 32767);
}

// Reading stops when its progress says so, with the reader's own error.
TEST(Sheet, ReadingStopsWhenAsked)
{
    QTemporaryDir dir;
    for (const char *format : {"xlsx", "xls"}) {
        SCOPED_TRACE(format);
        const QString path = dir.filePath(QStringLiteral("uzun.") + QLatin1String(format));
        fixtures::Rows rows;
        for (int i = 0; i < 3000; ++i)
            rows.append({QStringLiteral("K%1").arg(i), double(i)});
        fixtures::makeWorkbook(path, QLatin1String(format), rows);
        int calls = 0;
        EXPECT_THROW(Workbook::open(path, [&](qint64, qint64) { return ++calls < 3; }), sheet::Cancelled);
        EXPECT_EQ(calls, 3);
    }
}

// The .xls reader runs apart: whatever becomes of it (a crash, a hang, memory it may not have,
// output that makes no sense, no reader at all), the program goes on and says which file failed.
TEST(Sheet, AFailingXlsReaderEndsOnlyItself)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("eski.xls"));
    fixtures::makeWorkbook(path, QStringLiteral("xls"), {{QStringLiteral("KOD")}, {QStringLiteral("K-1")}});
    const struct {
        const char *name;
        const char *script;
        const char *says;
    } cases[] = {
        {"crash", "#!/bin/sh\nkill -SEGV $$\n", "okuyucu durdu"},
        {"hang", "#!/bin/sh\nexec sleep 600\n", "bitmedi"},
        // Without the reader's memory limit this would read as an empty sheet.
        {"memory", "#!/usr/bin/python3\nx = bytearray(1 << 30)\nprint('D 0 0')\nprint('E')\n", "bozuk"},
        {"nonsense", "#!/bin/sh\nprintf 'C 1 1 N 3\\nabcE\\n'\n", "bozuk"},
        {"absent", nullptr, "çalıştırılamadı"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString reader = dir.filePath(QString::fromLatin1(c.name));
        if (c.script) {
            write(reader, c.script);
            QFile::setPermissions(reader, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        sheet::setXlsReader(reader, 1500);
        expectRefusal(path, QString::fromUtf8(c.says));
    }
    sheet::setXlsReader(QStringLiteral(DORVIKA_XLS_READER));
    EXPECT_EQ(Workbook::open(path).text(2, 1), QStringLiteral("K-1"));
}

TEST(Sheet, ColumnLetters)
{
    const std::pair<int, const char *> cases[] = {{1, "A"}, {10, "J"}, {26, "Z"}, {27, "AA"}, {702, "ZZ"}, {703, "AAA"}};
    for (const auto &[column, letters] : cases)
        EXPECT_EQ(sheet::columnLetter(column), QString::fromLatin1(letters));
}

} // namespace
