// The document window with 300 lines, timed as the user waits: from the key until the grid and
// the totals show the database's values and the window is free again (event loop drained).
//
//   pickLine   Enter on the focused stock in the picker opened by F2: the line is written, read
//              back, the totals follow and the picker closes.
//   f2Pick     the same from F2 on: the picker opens on the stock cards first.
//   editQty    a quantity typed into the grid's cell and Enter: the next cell's edit posts the
//              line, the database works it out again, the totals follow.
//
// A fresh database of its own: DORVIKA_BENCH_CARDS stock cards (default 5,000) and one exit
// document of 300 lines, committed before anything is timed. Figures: median, 95th percentile
// and maximum; the first round of the process is reported apart.

#include "BenchTiming.h"

#include "data/Baglanti.h"
#include "data/Schema.h"
#include "data/U_DB.h"
#include "documents/U_F_Stok_Cikis.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridView.h"
#include "platform/ProgramDir.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <vector>

namespace {

constexpr int kLines = 300;

TF_Stok_Cikis *window = nullptr;

using bench::drain;

// The first round (a fresh process's first action) apart, the figures of the others.
void report(benchmark::State &state, std::vector<double> v)
{
    if (v.empty())
        return;
    state.counters["first"] = v.front();
    v.erase(v.begin());
    bench::report(state, "ms", v);
}

void key(QWidget *w, Qt::Key k)
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

ui::Grid *grid()
{
    return window->findChild<ui::Grid *>(QStringLiteral("gHareket"));
}

int lineCount()
{
    return dataModule().documents().QryAltToplam()->fieldByName(QStringLiteral("T_KAYIT"))->asInteger();
}

// F2, then in the picker's own loop: Enter on its search box, timed from there (pickOnly) or
// from F2 on.
void pickRound(benchmark::State &state, bool fromF2, std::vector<double> &samples)
{
    const int before = lineCount();
    QElapsedTimer clock;
    double started = 0;
    QTimer::singleShot(0, [&] {
        QWidget *picker = QApplication::activeModalWidget();
        auto *box = picker ? picker->findChild<QLineEdit *>(QStringLiteral("eArama")) : nullptr;
        if (!box) {
            std::fprintf(stderr, "no picker: %s\n", picker ? qPrintable(picker->objectName()) : "none");
            state.SkipWithError("no picker");
            return;
        }
        drain();
        started = fromF2 ? started : clock.nsecsElapsed() / 1e6;
        key(box, Qt::Key_Return);
    });
    clock.start();
    key(window->focusWidget(), Qt::Key_F2);
    drain();
    const double ms = clock.nsecsElapsed() / 1e6 - started;
    if (lineCount() != before + 1) {
        std::fprintf(stderr, "lines %d -> %d\n", before, lineCount());
        state.SkipWithError("the line did not show in the totals");
    }
    samples.push_back(ms);
    state.SetIterationTime(ms / 1000);
}

void pickLine(benchmark::State &state)
{
    std::vector<double> samples;
    for (auto _ : state)
        pickRound(state, false, samples);
    report(state, samples);
}

void f2Pick(benchmark::State &state)
{
    std::vector<double> samples;
    for (auto _ : state)
        pickRound(state, true, samples);
    report(state, samples);
}

void editQty(benchmark::State &state)
{
    std::vector<double> samples, opening;
    QTableView *v = grid()->view();
    const QAbstractItemModel *m = v->model();
    int qtyColumn = -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (grid()->fieldNameOf(m->index(0, c)) == QLatin1String("CIKAN"))
            qtyColumn = c;
    int round = 0;
    for (auto _ : state) {
        // Rows of the screens read so far, spread over them.
        const int row = (round * 37) % m->rowCount();
        const double qty = 2 + round % 5;
        ++round;
        const QModelIndex cell = m->index(row, qtyColumn);
        v->setCurrentIndex(cell);
        v->setFocus();
        // Opening the editor is waited for too: its hook posts what the row still holds.
        QElapsedTimer openClock;
        openClock.start();
        const bool opened = static_cast<ui::GridView *>(v)->edit(cell, QAbstractItemView::AllEditTriggers, nullptr);
        drain();
        opening.push_back(openClock.nsecsElapsed() / 1e6);
        if (!opened)
            std::fprintf(stderr, "column %d row %d rows %d: no editor\n", qtyColumn, row, m->rowCount());
        auto *editor = qobject_cast<QLineEdit *>(v->indexWidget(cell));
        if (!editor) {
            state.SkipWithError("no cell editor");
            break;
        }
        editor->setText(QString::number(qty));
        const double totalBefore = dataModule().documents().QryAltToplam()->fieldByName(QStringLiteral("T_GENEL_TUTAR"))->asFloat();
        QElapsedTimer clock;
        clock.start();
        key(editor, Qt::Key_Return);
        drain();
        const double ms = clock.nsecsElapsed() / 1e6;
        samples.push_back(ms);
        state.SetIterationTime(ms / 1000);
        if (QWidget *next = v->indexWidget(v->currentIndex()))
            key(next, Qt::Key_Escape);
        drain();
        const double totalAfter = dataModule().documents().QryAltToplam()->fieldByName(QStringLiteral("T_GENEL_TUTAR"))->asFloat();
        if (dataModule().documents().Q_Stok_Hareket()->isEditing() || (totalAfter == totalBefore && round > 5))
            state.SkipWithError("the edited quantity did not reach the database");
    }
    report(state, samples);
    bench::report(state, "editor_open_ms", opening);
}

} // namespace

BENCHMARK(pickLine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(bench::kShortActionSamples);
BENCHMARK(f2Pick)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(bench::kShortActionSamples);
BENCHMARK(editQty)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(bench::kShortActionSamples);

int main(int argc, char **argv)
{
    bench::prepareWindowBenchmark(argc, argv);
    ui::Application app(argc, argv);
    const int cards = qEnvironmentVariableIsSet("DORVIKA_BENCH_CARDS") ? qEnvironmentVariableIntValue("DORVIKA_BENCH_CARDS") : 5000;

    QTemporaryDir dir;
    platform::setProgramDir(dir.path());
    const db::ConnectParams params = defaultConnectParams(dir.filePath(QStringLiteral("docform.fdb")));
    dorvika::createDatabase(params);
    {
        TDM dm;
        dm.connectTo(params);
        dm.settings().T_Ayar()->open();
        dm.settings().Q_Kullanici()->open();
        dm.settings().Q_Firma()->open();
        {
            db::Query q(dm.transaction());
            q.prepare(QStringLiteral("INSERT INTO T_STOK (FRM_ID, STOK_KODU, STOK_ADI, BIRIM, KDV, ALIS_FIYATI, SATIS_FIYATI) "
                                     "VALUES (1, :K, :A, 'ADET', 18, 10, 15)"));
            for (int i = 0; i < cards; ++i) {
                q.setParam(QStringLiteral("K"), QStringLiteral("S%1").arg(i, 6, 10, QLatin1Char('0')));
                q.setParam(QStringLiteral("A"), QStringLiteral("STOK %1").arg(i));
                q.execute();
            }
            db::Query doc(dm.transaction());
            doc.prepare(QStringLiteral("INSERT INTO T_STOK_BASLIK (FRM_ID, TURU_ID, TURU, TARIH) "
                                       "VALUES (1, 3, 'Satış', CURRENT_DATE) RETURNING BASLIK_ID"));
            doc.execute();
            const int baslik = doc.value(0).toInt();
            db::Query line(dm.transaction());
            line.prepare(QStringLiteral("INSERT INTO T_STOK_HAREKET (BASLIK_ID, STOK_ID, TURU_ID, CIKAN) "
                                        "SELECT FIRST 300 :B, STOK_ID, 3, 1 FROM T_STOK ORDER BY STOK_ID"));
            line.setParam(QStringLiteral("B"), baslik);
            line.execute();
        }
        dm.transaction().commitRetaining();
        dm.documents().Q_Stok_Baslik()->open();
        dm.documents().saveDocument();
        std::printf("bench data: %d stock cards, one exit document of %d lines\n", cards, kLines);
        {
            TF_Stok_Cikis w;
            window = &w;
            w.show();
            drain();
            benchmark::RunSpecifiedBenchmarks();
            dm.documents().leaveDocument(0);
            window = nullptr;
        }
        dm.transaction().rollbackRetaining();
    }
    benchmark::Shutdown();
    return 0;
}
