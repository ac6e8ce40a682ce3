// The spreadsheet import and export as the owner waits for them: importing a 10,000-row .xlsx
// (half the rows with an opening balance) into a fresh database, and exporting 100,000 stock
// cards; and the same through the real windows (the stock list with the wizard over it): 10,000
// and 100,000 rows from the click on "Excel Dosyası Seç" to "İşlem Tamamlandı", with the longest
// gap between two paints of the progress bar, and the export of 100,000 cards from its click to
// the file shown. Each import starts from a fresh database; the peak memory (VmHWM, reset before
// the run) is reported as peak_mb. Times in seconds: median, 95th percentile and maximum. The
// headless cases time the data module's part alone, under the windows' figures.

#include "BenchTiming.h"
#include "data/Baglanti.h"
#include "data/Schema.h"
#include "data/U_DB.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Msg.h"
#include "stock/ufStokExcelVeriAl.h"
#include "stock/U_L_Stok.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <string>

namespace {

constexpr int kImportRows = 10000;
constexpr int kExportCards = 100000;

using bench::peakMb;
using bench::resetPeak;

struct Shop {
    QTemporaryDir dir;
    db::ConnectParams params = defaultConnectParams(dir.filePath(QStringLiteral("bench.fdb")));
    std::unique_ptr<TDM> dm;

    Shop()
    {
        dorvika::createDatabase(params);
        dm = std::make_unique<TDM>();
        dm->connectTo(params);
        dm->settings().T_Ayar()->open();
        dm->settings().Q_Firma()->open();
    }
};

// A supplier's list of `rows` cards, half of them with an opening quantity.
void writeImportFile(const QString &path, int rows)
{
    sheet::WorkbookWriter w(path);
    w.writeText(1, 1, QStringLiteral("Stok Kodu"));
    for (int i = 0; i < rows; ++i) {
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

void importXlsx(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stoklar.xlsx"));
    writeImportFile(path, kImportRows);
    std::vector<double> seconds, peaks;
    for (auto _ : state) {
        Shop shop;
        shop.dm->stock().Q_Stok()->open();
        resetPeak();
        QElapsedTimer clock;
        clock.start();
        shop.dm->stock().importStock(sheet::Workbook::open(path));
        seconds.push_back(clock.nsecsElapsed() / 1e9);
        state.SetIterationTime(seconds.back());
        peaks.push_back(peakMb());
        state.counters["cards"] = shop.dm->stock().Q_Stok()->recordCount();
    }
    bench::report(state, "s", seconds);
    bench::report(state, "peak_mb", peaks);
}

void exportCards(benchmark::State &state)
{
    Shop shop;
    // Run as it stands: the block's own :I is no parameter.
    shop.dm->transaction().executeImmediate(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
        "INSERT INTO T_STOK (FRM_ID, STOK_KODU, STOK_ADI, BIRIM, GRUBU, KDV, ISKONTO, ALIS_FIYATI, SATIS_FIYATI, "
        "ACIKLAMA, BARKOD) VALUES (1, 'K' || :I, 'Ürün ' || :I, 'ADET', 'GENEL', 18, 0, 10.5, 15, 'Açıklama', "
        "'869' || LPAD(:I, 10, '0')); I = I + 1; END END")
                     .arg(kExportCards));
    shop.dm->save();
    QTemporaryDir dir;
    std::vector<double> seconds, peaks;
    for (auto _ : state) {
        shop.dm->stock().Q_Stok()->close();
        shop.dm->stock().Q_Stok()->open();
        resetPeak();
        QElapsedTimer clock;
        clock.start();
        shop.dm->stock().exportStock(dir.filePath(QStringLiteral("Stok Listesi.xlsx")));
        seconds.push_back(clock.nsecsElapsed() / 1e9);
        state.SetIterationTime(seconds.back());
        peaks.push_back(peakMb());
    }
    bench::report(state, "s", seconds);
    bench::report(state, "peak_mb", peaks);
}

// Answers every box as the owner does (Yes to go on) and notes when "İşlem Tamamlandı" comes.
struct Owner : ui::MsgResponder {
    QElapsedTimer *clock = nullptr;
    double doneAt = -1;
    QStringList others;
    QMessageBox::StandardButton respond(const ui::MsgBox &box) override
    {
        if (box.text == QStringLiteral("İşlem Tamamlandı"))
            doneAt = clock->nsecsElapsed() / 1e9;
        else if (box.caption != QStringLiteral("Soru"))
            others << box.text;
        return box.buttons & QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::Ok;
    }
};

// The file dialog the click opens is given `path`.
void chooseFileSoon(const QString &path)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, path] {
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            dialog->selectFile(path);
            static_cast<QDialog *>(dialog)->accept();
            poll->deleteLater();
        }
    });
    poll->start(1);
}

// Records when the progress bar paints: the longest gap says how often the window moved.
struct PaintGaps : QObject {
    QElapsedTimer clock;
    double last = -1, longest = 0;
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint) {
            const double now = clock.nsecsElapsed() / 1e6;
            if (last >= 0)
                longest = std::max(longest, now - last);
            last = now;
            ++paints;
        }
        return false;
    }
};

void importThroughWindow(benchmark::State &state)
{
    const int rows = int(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stoklar.xlsx"));
    writeImportFile(path, rows);
    std::vector<double> seconds, peaks, gaps;
    for (auto _ : state) {
        state.PauseTiming();
        Shop shop;
        Owner owner;
        ui::MsgResponder *before = ui::Msg::setResponder(&owner);
        {
            TL_Stok list;
            list.show();
            TfStokExcelVeriAl wizard(&list);
            wizard.show();
            QApplication::processEvents();
            PaintGaps paints;
            wizard.findChild<QProgressBar *>(QStringLiteral("pbImport"))->installEventFilter(&paints);
            QElapsedTimer clock;
            owner.clock = &clock;
            chooseFileSoon(path);
            resetPeak();
            state.ResumeTiming();
            clock.start();
            paints.clock.start();
            wizard.findChild<QPushButton *>(QStringLiteral("bExcelSec"))->click();
            state.PauseTiming();
            QApplication::processEvents();
            seconds.push_back(owner.doneAt);
            peaks.push_back(peakMb());
            gaps.push_back(paints.longest);
            if (!owner.others.isEmpty() || shop.dm->stock().Q_Stok()->recordCount() != rows) {
                const std::string why = ("import did not finish: " + owner.others.join(u' ')).toStdString();
                state.SkipWithError(why.c_str());
            }
        }
        ui::Msg::setResponder(before);
        state.ResumeTiming();
    }
    bench::report(state, "to_done_s", seconds);
    bench::report(state, "peak_mb", peaks);
    bench::report(state, "paint_gap_ms", gaps);
}

void exportThroughWindow(benchmark::State &state)
{
    Shop shop;
    shop.dm->transaction().executeImmediate(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
        "INSERT INTO T_STOK (FRM_ID, STOK_KODU, STOK_ADI, BIRIM, GRUBU, KDV, ISKONTO, ALIS_FIYATI, SATIS_FIYATI, "
        "ACIKLAMA, BARKOD) VALUES (1, 'K' || :I, 'Ürün ' || :I, 'ADET', 'GENEL', 18, 0, 10.5, 15, 'Açıklama', "
        "'869' || LPAD(:I, 10, '0')); I = I + 1; END END")
                                       .arg(kExportCards));
    shop.dm->save();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Stok Listesi.xlsx"));
    double shownAt = -1;
    QElapsedTimer clock;
    sheet::setShowHandler([&](const QString &) {
        shownAt = clock.nsecsElapsed() / 1e9;
        return true;
    });
    std::vector<double> seconds, peaks;
    TL_Stok list;
    list.show();
    for (auto _ : state) {
        state.PauseTiming();
        TfStokExcelVeriAl wizard(&list);
        wizard.show();
        wizard.findChild<QTabWidget *>(QStringLiteral("tabs"))->setCurrentIndex(1);
        QApplication::processEvents();
        chooseFileSoon(path);
        resetPeak();
        state.ResumeTiming();
        clock.start();
        wizard.findChild<QPushButton *>(QStringLiteral("bExcelHazirla"))->click();
        state.PauseTiming();
        seconds.push_back(shownAt);
        peaks.push_back(peakMb());
        QFile::remove(path);
        state.ResumeTiming();
    }
    sheet::setShowHandler({});
    bench::report(state, "to_shown_s", seconds);
    bench::report(state, "peak_mb", peaks);
}

BENCHMARK(importThroughWindow)->Arg(10000)->Unit(benchmark::kSecond)->Iterations(5)->UseRealTime();
BENCHMARK(importThroughWindow)->Arg(100000)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();
BENCHMARK(exportThroughWindow)->Unit(benchmark::kSecond)->Iterations(5)->UseRealTime();
BENCHMARK(importXlsx)->Unit(benchmark::kSecond)->Iterations(5)->UseManualTime();
BENCHMARK(exportCards)->Unit(benchmark::kSecond)->Iterations(5)->UseManualTime();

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
