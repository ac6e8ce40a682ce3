// The stock list window over 100,000 stock cards, timed as the user waits: from the key (or the
// click that opens the window) until the window is free again, that is until the event loop has
// nothing left to do for it. Beside that: when the first screen of rows was drawn, and when the
// footer (count and sums) was filled.
//
//   openList      opening the unfiltered list; the first open of the process reported apart.
//   refreshList   "Yenile": a commit of the shared transaction and the list read again.
//   typeBaslar    "karade" typed key by key with "Başlar" on the name (matches all the way).
//   typeIcerir    "kayısı" typed key by key with "İçerir" on the name.
//   scanBarcode   a barcode typed by a scanner into the picker of a retail sale: 13 digits and
//                 Enter, 2 ms apart, arriving while the window may be busy; to the line added
//                 and the list closed.
//   pick          opening the list as the retail sale's picker and picking the focused row.
//
// Human typing leaves 150 ms between one key's window-free and the next key, during which the
// event loop runs as it does while a person types. Figures: median, 95th percentile and maximum
// over every key of every round.

#include "BenchData.h"
#include "BenchTiming.h"

#include "data/Baglanti.h"
#include "data/U_DB.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Grid.h"
#include "stock/U_L_Stok.h"

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using bench::drain;
using bench::report;
using bench::stats;

constexpr int kHumanPauseMs = 150;
constexpr int kScannerGapMs = 2;

// Lets the event loop run for a while, as it does between a person's keys.
void idle(int ms)
{
    QDeadlineTimer until(ms);
    while (!until.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, int(until.remainingTime()));
}

ui::Grid *gridOf(TL_Stok &w)
{
    return w.findChild<ui::Grid *>(QStringLiteral("gStok"));
}

QLineEdit *searchBox(TL_Stok &w)
{
    return w.findChild<QLineEdit *>(QStringLiteral("eArama"));
}

// Whether the footer still waits for its figures. A grid that fills its footer while the event
// loop runs has no such property and is filled once the loop is drained.
bool footerPending(TL_Stok &w)
{
    return gridOf(w)->property("footerPending").toBool();
}

// Waits for the footer, returning when it was filled (ms on the clock), or -1 after 10 s.
double waitFooter(TL_Stok &w, const QElapsedTimer &clock)
{
    QDeadlineTimer until(10000);
    while (footerPending(w) && !until.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return footerPending(w) ? -1 : clock.nsecsElapsed() / 1e6;
}

// Notes when the grid draws the rows of a freshly opened list: the first paint of its viewport
// after the stock dataset has been opened again.
class ScreenClock : public QObject {
public:
    explicit ScreenClock(QWidget *viewport) : m_viewport(viewport)
    {
        viewport->installEventFilter(this);
        connect(dataModule().stock().Q_Stok(), &ds::DataSet::rowsReset, this, [this] {
            if (dataModule().stock().Q_Stok()->isActive())
                m_reopened = true;
        });
    }
    ~ScreenClock() override
    {
        if (m_viewport)
            m_viewport->removeEventFilter(this);
    }
    // `opened`: the list is open already (the window opened it as it was made).
    void start(const QElapsedTimer *clock, bool opened = false)
    {
        m_clock = clock;
        m_reopened = opened;
        m_at = -1;
    }
    double at() const { return m_at; }
    int opens = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && m_reopened && m_at < 0 && m_clock)
            m_at = m_clock->nsecsElapsed() / 1e6;
        return false;
    }

private:
    QPointer<QWidget> m_viewport;
    const QElapsedTimer *m_clock = nullptr;
    bool m_reopened = false;
    double m_at = -1;
};

// Counts the searches (opens of the stock dataset) while it lives.
struct OpenCounter {
    int count = 0;
    QMetaObject::Connection c = QObject::connect(dataModule().stock().Q_Stok(), &ds::DataSet::stateChanged, [this](ds::DataSet::State s) {
        if (s == ds::DataSet::Browse)
            ++count;
    });
    ~OpenCounter() { QObject::disconnect(c); }
};

void typeKey(QWidget *w, QChar c)
{
    const Qt::Key key = c.unicode() < 0x100 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(w, &press);
    QCoreApplication::sendEvent(w, &release);
}

void openList(benchmark::State &state)
{
    bench::OpenTimes times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        TL_Stok w;
        ScreenClock sc(gridOf(w)->view()->viewport());
        sc.start(&clock, true);
        w.show();
        drain();
        const double f = clock.nsecsElapsed() / 1e6;
        const double ft = waitFooter(w, clock);
        times.add(f, sc.at(), ft);
        state.SetIterationTime(f / 1000);
        w.reject();
        drain();
    }
    times.report(state);
}

// "Yenile": commits the shared transaction and reads the list again, its search kept.
void refreshList(benchmark::State &state)
{
    std::vector<double> free, screen;
    TL_Stok w;
    w.show();
    drain();
    ScreenClock sc(gridOf(w)->view()->viewport());
    auto *button = w.findChild<QAbstractButton *>(QStringLiteral("bYenile"));
    for (auto _ : state) {
        idle(kHumanPauseMs);
        QElapsedTimer clock;
        clock.start();
        sc.start(&clock);
        button->click();
        drain();
        free.push_back(clock.nsecsElapsed() / 1e6);
        screen.push_back(sc.at());
        state.SetIterationTime(free.back() / 1000);
    }
    report(state, "free_ms", free);
    report(state, "screen_ms", screen);
    w.reject();
    drain();
}

// Arg: the match option, 0 "Başlar", 1 "İçerir".
void typeWord(benchmark::State &state, const QString &word, int option)
{
    std::vector<double> free, screen, footerAfterLast;
    int searches = 0, rounds = 0;
    for (auto _ : state) {
        TL_Stok w;
        w.show();
        w.findChild<ui::DBRadioGroup *>(QStringLiteral("rFilter"))->setItemIndex(0);
        w.findChild<ui::DBRadioGroup *>(QStringLiteral("rOpsiyon"))->setItemIndex(option);
        drain();
        idle(kHumanPauseMs);
        ScreenClock sc(gridOf(w)->view()->viewport());
        OpenCounter opens;
        QElapsedTimer clock;
        for (qsizetype i = 0; i < word.size(); ++i) {
            if (i > 0)
                idle(kHumanPauseMs);
            clock.start();
            sc.start(&clock);
            typeKey(searchBox(w), word[i]);
            drain();
            free.push_back(clock.nsecsElapsed() / 1e6);
            screen.push_back(sc.at());
        }
        footerAfterLast.push_back(waitFooter(w, clock));
        state.SetIterationTime(stats(free).median / 1000);
        searches += opens.count;
        ++rounds;
        w.reject();
        drain();
    }
    report(state, "key_free_ms", free);
    report(state, "key_screen_ms", screen);
    report(state, "footer_after_last_key_ms", footerAfterLast);
    state.counters["searches_per_word"] = double(searches) / rounds;
}

void typeBaslar(benchmark::State &state)
{
    typeWord(state, QStringLiteral("karade"), 0);
}

void typeIcerir(benchmark::State &state)
{
    typeWord(state, QStringLiteral("kayısı"), 1);
}

// A retail sale waiting for lines, as the sale screen leaves it before "Stok Ekle".
void openSale()
{
    if (dataModule().sale().Q_Perakende_Baslik()->isActive() && !dataModule().sale().Q_Perakende_Baslik()->isEmpty())
        return;
    // Search choices of the earlier rounds stay unposted in the settings row, which the sale's
    // numbering is about to write: they are dropped, and the row read again after.
    dataModule().settings().T_Ayar()->close();
    dataModule().settings().T_Ayar()->open();
    dataModule().sale().Q_Perakende_Baslik()->open();
    dataModule().sale().Q_Perakende_Baslik()->append();
    dataModule().sale().Q_Perakende_Baslik()->fieldByName(QStringLiteral("KDV_ID"))->setAsInteger(2);
    dataModule().sale().Q_Perakende_Baslik()->post();
    // The sale took its number from the settings row; the search choices are posted there next.
    dataModule().settings().T_Ayar()->close();
    dataModule().settings().T_Ayar()->open();
}

void scanBarcode(benchmark::State &state)
{
    openSale();
    std::vector<double> total, afterEnter, keyDelay;
    int searches = 0, rounds = 0, misses = 0;
    for (auto _ : state) {
        const QString code = bench::barcode((54321 + rounds * 1009) % bench::kStockCount);
        TL_Stok w;
        w.setPickerMode(PickerMode::RetailSale);
        w.show();
        w.findChild<ui::DBRadioGroup *>(QStringLiteral("rFilter"))->setItemIndex(3);
        w.findChild<ui::DBRadioGroup *>(QStringLiteral("rOpsiyon"))->setItemIndex(0);
        drain();
        idle(kHumanPauseMs);
        const int linesBefore = dataModule().sale().Q_PH()->isActive() ? dataModule().sale().Q_PH()->recordCount() : 0;

        // The scanner's keys arrive on their own clock, busy window or not.
        QLineEdit *box = searchBox(w);
        std::vector<double> handled;
        struct KeyClock : QObject {
            std::vector<double> *out;
            const QElapsedTimer *clock;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::KeyPress)
                    out->push_back(clock->nsecsElapsed() / 1e6);
                return false;
            }
        } keyClock;
        QElapsedTimer clock;
        keyClock.out = &handled;
        keyClock.clock = &clock;
        box->installEventFilter(&keyClock);
        OpenCounter opens;
        const QString keys = code + QLatin1Char('\r');
        clock.start();
        std::thread scanner([&, start = std::chrono::steady_clock::now()] {
            for (int i = 0; i < keys.size(); ++i) {
                std::this_thread::sleep_until(start + std::chrono::milliseconds(i * kScannerGapMs));
                const QChar c = keys[i];
                const Qt::Key key = c == QLatin1Char('\r') ? Qt::Key_Return : Qt::Key(c.unicode());
                const QString text = c == QLatin1Char('\r') ? QString() : QString(c);
                QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
                QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
            }
        });
        while (handled.size() < size_t(keys.size()))
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        drain();
        total.push_back(clock.nsecsElapsed() / 1e6);
        // What the cashier waits for: from the scanner's last key (Enter), not its typing.
        afterEnter.push_back(total.back() - double(keys.size() - 1) * kScannerGapMs);
        scanner.join();
        box->removeEventFilter(&keyClock);
        for (size_t i = 0; i < handled.size(); ++i)
            keyDelay.push_back(handled[i] - double(i) * kScannerGapMs);
        searches += opens.count;
        ++rounds;
        if (w.isVisible() || dataModule().sale().Q_PH()->recordCount() != linesBefore + 1)
            ++misses;
        state.SetIterationTime(total.back() / 1000);
        w.reject();
        drain();
    }
    report(state, "scan_to_free_ms", total);
    report(state, "enter_to_free_ms", afterEnter);
    report(state, "key_wait_ms", keyDelay);
    state.counters["searches_per_scan"] = double(searches) / rounds;
    if (misses)
        state.SkipWithError("the scanned stock was not added and the list not closed");
}

void pick(benchmark::State &state)
{
    openSale();
    std::vector<double> open, pickClose, both;
    int misses = 0;
    for (auto _ : state) {
        const int linesBefore = dataModule().sale().Q_PH()->isActive() ? dataModule().sale().Q_PH()->recordCount() : 0;
        QElapsedTimer clock;
        clock.start();
        auto w = std::make_unique<TL_Stok>();
        w->setPickerMode(PickerMode::RetailSale);
        w->show();
        drain();
        const double opened = clock.nsecsElapsed() / 1e6;
        idle(kHumanPauseMs);
        QElapsedTimer pickClock;
        pickClock.start();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(searchBox(*w), &enter);
        const bool closed = !w->isVisible();
        w.reset();  // the opener frees the list once it has closed
        drain();
        const double picked = pickClock.nsecsElapsed() / 1e6;
        if (!closed || dataModule().sale().Q_PH()->recordCount() != linesBefore + 1)
            ++misses;
        open.push_back(opened);
        pickClose.push_back(picked);
        both.push_back(opened + picked);
        state.SetIterationTime((opened + picked) / 1000);
    }
    report(state, "open_free_ms", open);
    report(state, "pick_close_free_ms", pickClose);
    report(state, "open_pick_close_ms", both);
    if (misses)
        state.SkipWithError("the pick added no line or left the list open");
}

} // namespace

// openList runs first: its first round is the fresh process's first action.
BENCHMARK(openList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(bench::kShortActionSamples);
BENCHMARK(refreshList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(bench::kShortActionSamples);
// Each word is six keys: ten words give sixty key samples.
BENCHMARK(typeBaslar)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(typeIcerir)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(scanBarcode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(bench::kShortActionSamples);
BENCHMARK(pick)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(bench::kShortActionSamples);

int main(int argc, char **argv)
{
    bench::prepareWindowBenchmark(argc, argv);
    ui::Application app(argc, argv);
    // A copy, so that the picks' lines leave the cached file as it was.
    const bench::DatabaseCopy copy(QStringLiteral("stock-list.fdb"));
    std::printf("bench data: %s\n", bench::cleanedBy());
    {
        TDM dm;
        dm.connectTo(defaultConnectParams(copy.path));
        dm.settings().T_Ayar()->open();
        dm.settings().Q_Firma()->open();
        benchmark::RunSpecifiedBenchmarks();
        dm.transaction().rollbackRetaining();
    }
    benchmark::Shutdown();
    return 0;
}
