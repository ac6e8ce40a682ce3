// Damaged and hostile workbooks, made by mutating small good ones: each is opened as the program
// opens it (the .xls ones through the reader process), and the program must never die, stay
// within its memory budget and refuse every file it cannot read with its own Turkish error naming
// the file. A few hundred files by default; DORVIKA_SHEET_FUZZ=N runs N, DORVIKA_SHEET_FUZZ_SEED
// another seed.

#include "SheetFixtures.h"

#include "platform/sheet/Workbook.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <fstream>
#include <iostream>
#include <string>

namespace {

// Returns the process's peak resident memory in MB, read from the VmHWM line of /proc/self/status,
// whose value is in kB; std::stod skips the spaces after the prefix and stops at " kB", so "VmHWM:
// 204800 kB" gives 200.0. Returns 0 when no such line is read.
double peakMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Writes `count` mutants of the seeds in `dir` into `out`: cut short, bytes changed, pieces of
// one file put into another, and for the zip packages parts rewritten with their numbers, rows
// and repeats enlarged, then packed again (so the damage reaches the XML, past the zip checks).
const char *kMutate = R"PY(
import io, os, random, re, sys, zipfile
seeds_dir, out, count, seed = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
rnd = random.Random(seed)
seeds = sorted(os.path.join(seeds_dir, f) for f in os.listdir(seeds_dir))
blobs = [open(p, 'rb').read() for p in seeds]
BIG = [0, 1048576, 1048577, 16384, 16385, 2**31 - 1, 2**31, 10**12, 99999999999999999999]
def bytewise(data):
    data = bytearray(data)
    how = rnd.choice(['cut', 'flip', 'splice', 'dup'])
    if how == 'cut':
        return bytes(data[:rnd.randrange(len(data))])
    if how == 'flip':
        for _ in range(rnd.randint(1, 24)):
            data[rnd.randrange(len(data))] = rnd.randrange(256)
        return bytes(data)
    if how == 'splice':
        other = rnd.choice(blobs)
        a = rnd.randrange(len(other)); b = min(len(other), a + rnd.randint(1, 4096))
        at = rnd.randrange(len(data))
        return bytes(data[:at] + other[a:b] + data[at + rnd.randint(0, 64):])
    a = rnd.randrange(len(data)); b = min(len(data), a + rnd.randint(1, 512))
    return bytes(data[:b] + data[a:b] * rnd.randint(2, 2000) + data[b:])
def enlarge(xml):
    how = rnd.choice(['numbers', 'refs', 'repeat', 'flip'])
    if how == 'numbers':
        return re.sub(rb'(r|table:number-(?:rows|columns)-repeated|text:c|s)="\d+"',
                      lambda m: m.group(1) + b'="%d"' % rnd.choice(BIG) if rnd.random() < 0.3 else m.group(0), xml)
    if how == 'refs':
        return re.sub(rb'r="([A-Z]+)(\d+)"', lambda m: b'r="%s%d"' % (
            rnd.choice([m.group(1), b'XFD', b'XFE', b'ZZZZZZ', b'AAAAAAAAAAAAAAA']), rnd.choice(BIG + [int(m.group(2))])), xml)
    if how == 'repeat':
        a = rnd.randrange(len(xml)); b = min(len(xml), a + rnd.randint(1, 300))
        return xml[:b] + xml[a:b] * rnd.randint(2, 20000) + xml[b:]
    xml = bytearray(xml)
    for _ in range(rnd.randint(1, 8)):
        xml[rnd.randrange(len(xml))] = rnd.randrange(256)
    return bytes(xml)
def structural(data):
    src = zipfile.ZipFile(io.BytesIO(data))
    names = src.namelist()
    target = rnd.choice([n for n in names if n.endswith('.xml')])
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, 'w', zipfile.ZIP_DEFLATED) as z:
        for n in names:
            part = src.read(n)
            z.writestr(n, enlarge(part) if n == target else part)
    return buf.getvalue()
for i in range(count):
    k = rnd.randrange(len(seeds))
    data = blobs[k]
    if data[:2] == b'PK' and rnd.random() < 0.5:
        data = structural(data)
    else:
        data = bytewise(data)
    open(os.path.join(out, '%05d%s' % (i, os.path.splitext(seeds[k])[1])), 'wb').write(data)
)PY";

// Each mutant either opens or is refused with a SheetError; any other exception is a failure.
// After each file the peak memory since the last reset is checked, and the counts are printed at
// the end.
TEST(SheetFuzz, MutatedWorkbooksNeverTakeTheProgramDown)
{
    // Defaults to 300 mutants. The same count sizes the generator's time allowance and is checked
    // against the number of files written.
    const int count = qEnvironmentVariableIsSet("DORVIKA_SHEET_FUZZ") ? qEnvironmentVariableIntValue("DORVIKA_SHEET_FUZZ") : 300;
    // A fixed default seed makes every run produce the same mutants, so a failure can be repeated.
    // The seed is printed in the summary for the same reason.
    const int seed = qEnvironmentVariableIsSet("DORVIKA_SHEET_FUZZ_SEED") ? qEnvironmentVariableIntValue("DORVIKA_SHEET_FUZZ_SEED")
                                                                          : 20261213;
    // The second argument is left out again on the line that restores the reader after the loop,
    // so later tests do not inherit it.
    sheet::setXlsReader(QStringLiteral(DORVIKA_XLS_READER), 20000);
    // QTemporaryDir removes the seeds, the mutants and the directory itself when it goes out of
    // scope.
    QTemporaryDir dir;
    const QString seeds = dir.filePath(QStringLiteral("seeds"));
    const QString out = dir.filePath(QStringLiteral("mutants"));
    QDir().mkpath(seeds);
    QDir().mkpath(out);
    // The seed rows mix text with leading zeros, whole and fractional numbers, a 13-digit number,
    // an empty text and a date, so mutations hit several kinds of cell.
    const fixtures::Rows rows = {
        {QStringLiteral("Stok Kodu"), QStringLiteral("Stok Adı"), QStringLiteral("Kdv"), QStringLiteral("Barkod")},
        {QStringLiteral("0012"), QStringLiteral("Çay 500 gr"), 18.0, 8690000000001.0},
        {1001.0, QStringLiteral("Şeker"), 8.0, QStringLiteral("00042")},
        {QStringLiteral("A-3"), QString(), 1.0, QDate(2026, 12, 13)},
    };
    // The generator keeps each seed's extension on its mutants, for example "00042.xls". The
    // extension decides how a mutant is opened, and .xls files go through the reader process.
    fixtures::makeWorkbook(seeds + QStringLiteral("/tohum.xlsx"), QStringLiteral("xlsx"), rows);
    fixtures::makeWorkbook(seeds + QStringLiteral("/tohum.xls"), QStringLiteral("xls"), rows);
    fixtures::craft(seeds + QStringLiteral("/tohum.ods"), QStringLiteral("ods-small"));
    // The third argument grows with the count: 60000 + 300 * 200 = 120000 for the default 300
    // files.
    ASSERT_TRUE(fixtures::run(QStringLiteral("/usr/bin/python3"),
                              {QStringLiteral("-c"), QString::fromUtf8(kMutate), seeds, out, QString::number(count),
                               QString::number(seed)},
                              60000 + count * 200));

    int read = 0, refused = 0, readerCrashes = 0, readerHangs = 0;
    double highest = 0;
    QString highestFile;
    // Names are the index padded to five digits, so sorting by name gives generation order. A
    // failing file can then be matched to its place in the seeded sequence.
    const QStringList files = QDir(out).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), count);
    for (const QString &name : files) {
        const QString path = out + QLatin1Char('/') + name;
        // Writing "5" to clear_refs resets VmHWM to the current resident size. The peak read after
        // the open therefore covers this file only, on top of what the process already holds.
        std::ofstream("/proc/self/clear_refs") << "5";
        try {
            // The workbook is destroyed at the end of the try block, before the next file, but its
            // peak stays in VmHWM until the next reset.
            const sheet::Workbook book = sheet::Workbook::open(path);
            ++read;
        } catch (const sheet::SheetError &e) {
            ++refused;
            // A refusal must begin with the mutant's name in double quotes; the full message is
            // printed when it does not.
            EXPECT_TRUE(e.message().startsWith(QLatin1Char('"') + name + QLatin1Char('"'))) << e.message().toStdString();
            // The bool adds 0 or 1. These two counters only sort refusals by their text for the
            // summary; they do not fail the test.
            readerCrashes += e.message().contains(QStringLiteral("okuyucu durdu"));
            readerHangs += e.message().contains(QStringLiteral("bitmedi"));
        } catch (const std::exception &e) {
            ADD_FAILURE() << name.toStdString() << ": " << e.what();
        }
        const double mb = peakMb();
        if (mb > highest) {
            highest = mb;
            highestFile = name;
        }
        // Shifting by 20 divides by 1048576, giving the budget in MB to match peakMb; the limit is
        // twice that. For example, a 256 MB budget allows a 512 MB peak.
        EXPECT_LT(mb, 2.0 * (sheet::kMemoryBudget >> 20)) << name.toStdString();
    }
    sheet::setXlsReader(QStringLiteral(DORVIKA_XLS_READER));
    // "program crashes 0" is printed as a constant: reaching this line means every open returned
    // or threw.
    std::cout << "sheet fuzz: seed " << seed << ", " << files.size() << " files, " << read << " read, " << refused
              << " refused (.xls reader crashed on " << readerCrashes << ", ran out of time on " << readerHangs
              << "), program crashes 0, highest memory " << highest << " MB (" << highestFile.toStdString() << ")\n";
}

} // namespace
