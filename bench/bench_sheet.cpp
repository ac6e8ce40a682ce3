// The spreadsheet import and export as the owner waits for them: importing a 10,000-row .xlsx
// (half the rows with an opening balance) into a fresh database, and exporting 100,000 stock
// cards. Each run starts from a fresh database; the peak memory (VmHWM, reset before the run)
// is reported as peak_mb.

#include "data/Baglanti.h"
#include "data/Schema.h"
#include "data/U_DB.h"
#include "platform/sheet/Workbook.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <fstream>
#include <string>

namespace {

constexpr int kImportRows = 10000;
constexpr int kExportCards = 100000;

// Forgets the process's peak so far, so that the next reading is this run's own.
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

struct Shop {
    QTemporaryDir dir;
    db::ConnectParams params = defaultConnectParams(dir.filePath(QStringLiteral("bench.fdb")));
    std::unique_ptr<TDM> dm;

    Shop()
    {
        dorvika::createDatabase(params);
        dm = std::make_unique<TDM>();
        dm->connectTo(params);
        dm->T_Ayar->open();
        dm->Q_Firma->open();
    }
};

void importXlsx(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stoklar.xlsx"));
    {
        sheet::WorkbookWriter w(path);
        w.writeText(1, 1, QStringLiteral("Stok Kodu"));
        for (int i = 0; i < kImportRows; ++i) {
            const int r = i + 2;
            w.writeText(r, 1, QStringLiteral("K%1").arg(i));
            w.writeText(r, 2, QStringLiteral("Ürün %1").arg(i));
            w.writeText(r, 3, QStringLiteral("ADET"));
            w.writeText(r, 4, QStringLiteral("GENEL"));
            w.writeNumber(r, 5, 18);
            w.writeNumber(r, 6, 0);
            w.writeNumber(r, 7, 10 + i % 100);
            w.writeNumber(r, 8, 15 + i % 100);
            w.writeNumber(r, 9, 8690000000000.0 + i);
            w.writeNumber(r, 10, i % 2 ? 5 : 0);
        }
        w.close();
    }
    for (auto _ : state) {
        state.PauseTiming();
        Shop shop;
        shop.dm->Q_Stok->open();
        resetPeak();
        state.ResumeTiming();
        shop.dm->importStock(sheet::Workbook::open(path));
        state.PauseTiming();
        state.counters["peak_mb"] = peakMb();
        state.counters["cards"] = shop.dm->Q_Stok->recordCount();
        state.ResumeTiming();
    }
}

void exportCards(benchmark::State &state)
{
    Shop shop;
    // Run as it stands: the block's own :I is no parameter.
    shop.dm->Isle.executeImmediate(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
        "INSERT INTO T_STOK (FRM_ID, STOK_KODU, STOK_ADI, BIRIM, GRUBU, KDV, ISKONTO, ALIS_FIYATI, SATIS_FIYATI, "
        "ACIKLAMA, BARKOD) VALUES (1, 'K' || :I, 'Ürün ' || :I, 'ADET', 'GENEL', 18, 0, 10.5, 15, 'Açıklama', "
        "'869' || LPAD(:I, 10, '0')); I = I + 1; END END")
                     .arg(kExportCards));
    shop.dm->save();
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        shop.dm->Q_Stok->close();
        shop.dm->Q_Stok->open();
        resetPeak();
        state.ResumeTiming();
        shop.dm->exportStock(dir.filePath(QStringLiteral("Stok Listesi.xlsx")));
        state.PauseTiming();
        state.counters["peak_mb"] = peakMb();
        state.ResumeTiming();
    }
}

BENCHMARK(importXlsx)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(exportCards)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
