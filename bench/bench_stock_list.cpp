// The stock list window over 100,000 stock cards: opening it, and typing a six-letter name into
// its search box one key at a time with "İçerir" and with "Başlar", and a barcode search.
// Each time runs from the key (or the window's creation) to the first screen of rows painted.
// The footer (count and sums over every matching row) is filled afterwards by the event loop;
// its time is reported as the counter footer_ms (footer_max_ms over the keys). Between keys the
// event loop runs, as it does while a user types, so each key also pays for freeing the rows the
// previous footer read (closeReadList shows that cost for the whole list). search_part_ms is
// the part of a key's time until the dataset is open again; the rest is reading the grid's
// first batch of rows and drawing them.
//
// The cached bench database is copied aside first and given the schema's stock indexes it
// lacks, so the cached file stays as generated.

#include "BenchData.h"

#include "data/Baglanti.h"
#include "data/Schema.h"
#include "data/U_DB.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Grid.h"
#include "stock/U_L_Stok.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {

QLineEdit *searchBox(TL_Stok &w)
{
    return w.findChild<QLineEdit *>(QStringLiteral("eArama"));
}

constexpr int kScreenRows = 40;

// What the user sees: the grid's first screen of rows read (as the view asks for them) and drawn.
void paintFirstScreen(TL_Stok &w)
{
    QTableView *view = w.findChild<ui::Grid *>(QStringLiteral("cxGrid1"))->view();
    QAbstractItemModel *model = view->model();
    while (model->rowCount() < kScreenRows && model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    view->viewport()->repaint();
}

// Lets the event loop finish what the key started (the footer reads every matching row).
double settleMs()
{
    QElapsedTimer t;
    t.start();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return t.nsecsElapsed() / 1e6;
}

// Closing a list that has read every row (as the footer makes it) costs before the next search.
void closeReadList(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        DM->Q_Stok->open();
        DM->Q_Stok->last();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        DM->Q_Stok->close();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
}

void typeKey(QWidget *w, QChar c)
{
    QTest::sendKeyEvent(QTest::Click, w, c.unicode() < 0x100 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown,
                        QString(c), Qt::NoModifier);
}

void openList(benchmark::State &state)
{
    double footer = 0;
    int rowsShown = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        TL_Stok w;
        w.show();
        paintFirstScreen(w);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        rowsShown = DM->Q_Stok->fetchedCount();
        footer = settleMs();
        w.reject();
    }
    state.counters["rows_read_for_first_screen"] = rowsShown;
    state.counters["footer_ms"] = footer;
}

// Arg: the match option, 0 "Başlar", 1 "İçerir".
void typeName(benchmark::State &state)
{
    const QString name = QStringLiteral("kayısı");  // six letters; typed lower case, shown KAYISI
    std::vector<double> perKey(size_t(name.size()), 0);
    double footerMax = 0;
    double searchMs = 0;  // of the time per key, the part until the dataset is open again
    int iterations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TL_Stok w;
        w.show();
        w.findChild<ui::DBRadioGroup *>(QStringLiteral("rFilter"))->setItemIndex(0);
        w.findChild<ui::DBRadioGroup *>(QStringLiteral("rOpsiyon"))->setItemIndex(int(state.range(0)));
        settleMs();
        double total = 0;
        for (int i = 0; i < name.size(); ++i) {
            QElapsedTimer t;
            t.start();
            typeKey(searchBox(w), name[i]);
            searchMs += t.nsecsElapsed() / 1e6;
            paintFirstScreen(w);
            const double ms = t.nsecsElapsed() / 1e6;
            perKey[size_t(i)] += ms;
            total += ms;
            footerMax = std::max(footerMax, settleMs());
        }
        state.SetIterationTime(total / name.size() / 1000.0);
        ++iterations;
        w.reject();
        state.ResumeTiming();
    }
    for (size_t i = 0; i < perKey.size(); ++i)
        state.counters["key" + std::to_string(i + 1) + "_ms"] = perKey[i] / iterations;
    state.counters["footer_max_ms"] = footerMax;
    state.counters["search_part_ms"] = searchMs / iterations / name.size();
}

void barcodeSearch(benchmark::State &state)
{
    const QString code = bench::barcode(54321);
    double footer = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TL_Stok w;
        w.show();
        w.findChild<ui::DBRadioGroup *>(QStringLiteral("rFilter"))->setItemIndex(3);
        w.findChild<ui::DBRadioGroup *>(QStringLiteral("rOpsiyon"))->setItemIndex(0);
        settleMs();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        searchBox(w)->setText(code);  // a scanner types the whole code at once
        paintFirstScreen(w);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.PauseTiming();
        if (DM->Q_Stok->recordCount() != 1)
            state.SkipWithError("barcode not found exactly once");
        footer = settleMs();
        w.reject();
        state.ResumeTiming();
    }
    state.counters["footer_ms"] = footer;
}

// The schema's CREATE INDEX statements on T_STOK that the attached database lacks.
void addMissingStockIndexes(TDM &dm)
{
    const QString schema = QString::fromUtf8(dorvika::schemaSqlText);
    static const QRegularExpression re(QStringLiteral("CREATE (?:DESCENDING )?INDEX (\\w+) ON T_STOK\\b[^;]*;"));
    for (auto it = re.globalMatch(schema); it.hasNext();) {
        const auto m = it.next();
        db::Query q(dm.Isle);
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = :N"));
        q.setParam(QStringLiteral("N"), m.captured(1));
        q.open();
        q.next();
        if (q.value(0).toInt() == 0) {
            std::fprintf(stderr, "bench: adding %s\n", qPrintable(m.captured(1)));
            QString statement = m.captured(0);
            statement.chop(1);
            dm.Isle.executeImmediate(statement);
            dm.Isle.commitRetaining();
        }
    }
}

} // namespace

BENCHMARK(closeReadList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(openList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(typeName)->Arg(0)->Arg(1)->ArgName("icerir")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(barcodeSearch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    db::useLockDirOfUser();
    ui::Application app(argc, argv);
    const bench::BenchDatabase data = bench::benchDatabase();

    const QString copy = QFileInfo(data.path).absolutePath() + QStringLiteral("/stock-list.fdb");
    QFile::remove(copy);
    if (!QFile::copy(data.path, copy)) {
        std::fprintf(stderr, "bench: cannot copy %s\n", qPrintable(data.path));
        return 1;
    }
    {
        TDM dm;
        dm.connectTo(defaultConnectParams(copy));
        addMissingStockIndexes(dm);
        dm.T_Ayar->open();
        dm.Q_Firma->open();
        benchmark::RunSpecifiedBenchmarks();
    }
    QFile::remove(copy);
    benchmark::Shutdown();
    return 0;
}
