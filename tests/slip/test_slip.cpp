// A hurried cashier and clerk, from a seed: a random walk over the sale screen (with its payment
// and discount dialogs and the stock picker and card) and the entry and exit document windows,
// opened from their lists as the program opens them, driven with keys and clicks. Focus moves by
// click and Tab to any control; scanner bursts (digits then Enter, 2 ms a key) of known, unknown
// and over-long barcodes land wherever the focus is; digits, F-keys, Esc, Enter, +/- and the
// screen's buttons come at random; cell editors are left open; every dialog a step opens is
// driven at random and then closed, and every question is answered at random.
//
// After every step: no crash, no Qt warning, no English message in a box, every paid sale's
// stored amounts equal to its lines, every stock's balance equal to the recount of its lines
// (as this transaction sees them and as committed), and no line gone from a held or paid sale
// while it was off the screen. A failure prints the seed, the step and the last actions.
//
// DORVIKA_SLIP_SEED=n          run that seed only (default: a few fixed seeds)
// DORVIKA_SLIP_STEPS=n         steps per seed
// DORVIKA_SLIP_KEEP_GOING=1    report each kind of failure once and go on (exploring)
// DORVIKA_SLIP_AVOID=a,b       leave these actions out (exploring past a known fault)
// DORVIKA_SLIP_VERBOSE=1       print every step
// DORVIKA_SLIP_STEP_TIMEOUT=s  a step that has not returned after s seconds ends the run

#include "DataModuleTest.h"
#include "Invariants.h"
#include "ModalDriver.h"
#include "QtWarnings.h"
#include "TestDatabase.h"
#include "Typing.h"

#include "data/U_DB.h"
#include "documents/DocumentForm.h"
#include "documents/U_L_Stok_Cikis.h"
#include "documents/U_L_Stok_Giris.h"
#include "platform/db/DbError.h"
#include "platform/ui/Grid.h"
#include "retail/U_F_Perakende.h"
#include "retail/U_L_Perakende.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Btn = QMessageBox::StandardButton;
const QString kTemplates = QStringLiteral(DORVIKA_TEMPLATE_DIR);

// ---------------------------------------------------------------- what the run is told

struct Options {
    QList<quint64> seeds{20261213, 4242, 777};
    int steps = 700;
    bool keepGoing = false;
    bool verbose = false;
    QStringList avoid;
    int stepTimeoutS = 120;

    static Options fromEnvironment()
    {
        Options o;
        if (qEnvironmentVariableIsSet("DORVIKA_SLIP_SEED"))
            o.seeds = {qEnvironmentVariable("DORVIKA_SLIP_SEED").toULongLong()};
        if (qEnvironmentVariableIsSet("DORVIKA_SLIP_STEPS"))
            o.steps = qEnvironmentVariableIntValue("DORVIKA_SLIP_STEPS");
        o.keepGoing = qEnvironmentVariableIntValue("DORVIKA_SLIP_KEEP_GOING") != 0;
        o.verbose = qEnvironmentVariableIntValue("DORVIKA_SLIP_VERBOSE") != 0;
        o.avoid = qEnvironmentVariable("DORVIKA_SLIP_AVOID").split(',', Qt::SkipEmptyParts);
        if (qEnvironmentVariableIsSet("DORVIKA_SLIP_STEP_TIMEOUT"))
            o.stepTimeoutS = qEnvironmentVariableIntValue("DORVIKA_SLIP_STEP_TIMEOUT");
        return o;
    }
};

// ---------------------------------------------------------------- the step log, for any ending

// The last actions, kept where a crash handler can still print them.
constexpr int kLogLines = 40;
std::array<std::string, kLogLines> g_log;
std::atomic<int> g_logNext{0};
char g_where[160] = "slip walk: not started";
std::atomic<long long> g_stepStartedMs{0};
std::atomic<bool> g_inStep{false};

long long nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void writeErr(const char *text)
{
    if (text)
        [[maybe_unused]] auto n = ::write(2, text, std::char_traits<char>::length(text));
}

void dumpLog()
{
    writeErr(g_where);
    writeErr("\nlast actions, oldest first:\n");
    const int next = g_logNext.load();
    for (int i = 0; i < kLogLines; ++i) {
        const std::string &line = g_log[(next + i) % kLogLines];
        if (!line.empty()) {
            writeErr("  ");
            writeErr(line.c_str());
            writeErr("\n");
        }
    }
}

std::string logText()
{
    std::string out;
    const int next = g_logNext.load();
    for (int i = 0; i < kLogLines; ++i) {
        const std::string &line = g_log[(next + i) % kLogLines];
        if (!line.empty())
            out += "  " + line + "\n";
    }
    return out;
}

void crashed(int sig)
{
    writeErr("\n*** slip walk died on a signal (or was stopped) ***\n");
    dumpLog();
    std::raise(sig);  // the handler was reset: the default action now
}

// Installed after every attachment (the database client sets handlers of its own), on a stack of
// its own so that a runaway recursion still gets its report.
void installCrashHandler()
{
    static std::vector<char> altStack(1 << 16);
    stack_t ss{};
    ss.ss_sp = altStack.data();
    ss.ss_size = altStack.size();
    sigaltstack(&ss, nullptr);
    struct sigaction sa {};
    sa.sa_handler = crashed;
    sa.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTERM})
        sigaction(sig, &sa, nullptr);
}

// A step that never returns (a wait, a loop, a window nobody can close) ends the run with the
// seed, the step and the last actions instead of holding the test until ctest's timeout.
class Watchdog {
public:
    explicit Watchdog(int timeoutS) : m_timeoutMs(timeoutS * 1000LL)
    {
        m_thread = std::thread([this] {
            while (!m_stop.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                if (g_inStep.load() && nowMs() - g_stepStartedMs.load() > m_timeoutMs) {
                    writeErr("\n*** slip walk: a step did not return ***\n");
                    dumpLog();
                    std::_Exit(3);
                }
            }
        });
    }
    ~Watchdog()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    long long m_timeoutMs;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// ---------------------------------------------------------------- English in a box

// The lead of a box (what comes before a detail paragraph) must be Turkish; an engine's or
// library's text may follow a Turkish lead as its detail line.
QString englishIn(const QString &text)
{
    static const QRegularExpression telltale(
        QStringLiteral("\\b(error|exception|overflow|truncation|violation|deadlock|conflict|connection|shutdown|"
                       "failed|failure|invalid|cannot|statement|column|table|unknown|arithmetic|numeric|string|"
                       "lock|update|insert|delete|transaction|value|sql|gds|isc_\\w+|dynamic|the|of|is)\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QString lead = text.section(QStringLiteral("\n\n"), 0, 0);
    const QRegularExpressionMatch m = telltale.match(lead);
    return m.hasMatch() ? m.captured(0) : QString();
}

QString oneLine(QString text)
{
    return text.replace('\r', QStringLiteral(" / ")).replace('\n', QStringLiteral(" / "));
}

// ---------------------------------------------------------------- the walk

class Walk;

// Answers every box at random through the Msg layer, and hands each to the walk.
class RandomAnswers final : public ui::MsgResponder {
public:
    explicit RandomAnswers(Walk &walk) : m_walk(walk), m_previous(ui::Msg::setResponder(this)) {}
    ~RandomAnswers() override { ui::Msg::setResponder(m_previous); }
    QMessageBox::StandardButton respond(const ui::MsgBox &box) override;

private:
    Walk &m_walk;
    ui::MsgResponder *m_previous;
};

class Walk {
public:
    Walk(TDM &dm, const db::ConnectParams &params, quint64 seed, const Options &options)
        : m_dm(dm), m_seed(seed), m_options(options), m_rng(seed), m_answers(*this)
    {
        m_other.open(params);
        m_committed = std::make_unique<db::Transaction>(m_other, db::Transaction::ReadOnly);
        m_committed->start();
        m_pump.setSingleShot(true);
        m_pump.setInterval(0);
        QObject::connect(&m_pump, &QTimer::timeout, [this] { pumpTick(); });
        m_modalPoll.setInterval(2);
        QObject::connect(&m_modalPoll, &QTimer::timeout, [this] { pollModal(); });
        m_modalPoll.start();
        m_book.renote(m_dm.transaction());
    }
    ~Walk()
    {
        m_modalPoll.stop();
        m_committed.reset();
    }

    void run()
    {
        installCrashHandler();
        int idle = 0;
        while (!finished() && idle < 20) {
            const int before = m_step;
            if (pick(100) < 62)
                saleScene();
            else
                documentScene();
            idle = m_step == before ? idle + 1 : 0;
        }
        // What the lists and the last close did, checked once more.
        note(QStringLiteral("walk ends"));
        checkAfterStep({}, QStringLiteral("after the last window closed"));
    }

    int failures() const { return m_failures; }
    QStringList summary() const { return m_summary; }

    QMessageBox::StandardButton answer(const ui::MsgBox &box)
    {
        ++m_boxesInStep;
        const QString english = englishIn(box.text);
        if (!english.isEmpty())
            m_problems << QStringLiteral("a box shows English (\"%1\"): %2").arg(english, oneLine(box.text));
        const auto bits = box.buttons.toInt();
        Btn chosen = Btn(bits);
        if (bits == 0 || (bits & (bits - 1)) != 0) {
            QList<Btn> offered;
            for (int b = int(QMessageBox::FirstButton); b <= int(QMessageBox::LastButton); b <<= 1)
                if (box.buttons.testFlag(Btn(b)))
                    offered << Btn(b);
            if (m_finishing && box.buttons.testFlag(QMessageBox::Yes))
                chosen = QMessageBox::Yes;
            else
                chosen = offered.isEmpty() ? QMessageBox::NoButton : offered[pick(offered.size())];
        }
        if (chosen == QMessageBox::Yes && box.text.startsWith(QStringLiteral("Fiş hareketler ile beraber kalıcı olarak silinecek!")))
            for (int per : saleOnScreen())
                m_deleted.insert(per);
        note(QStringLiteral("    box [%1] \"%2\" -> %3")
                 .arg(box.caption, oneLine(box.text))
                 .arg(chosen == QMessageBox::Yes ? "Evet" : chosen == QMessageBox::No ? "Hayır" : "Tamam"));
        return chosen;
    }

private:
    // ------------------------------------------------------------ randomness

    int pick(int n) { return n <= 0 ? 0 : int(m_rng() % quint64(n)); }
    bool chance(int percent) { return pick(100) < percent; }

    struct Action {
        const char *name;
        int weight;
        std::function<void()> run;
    };
    void runOne(const std::vector<Action> &actions)
    {
        int total = 0;
        for (const Action &a : actions)
            if (!m_options.avoid.contains(QLatin1String(a.name)))
                total += a.weight;
        int r = pick(total);
        for (const Action &a : actions) {
            if (m_options.avoid.contains(QLatin1String(a.name)))
                continue;
            if (r < a.weight) {
                m_action = QString::fromLatin1(a.name);
                a.run();
                return;
            }
            r -= a.weight;
        }
    }

    // ------------------------------------------------------------ the log

    void note(const QString &line)
    {
        const int at = g_logNext.fetch_add(1) % kLogLines;
        g_log[at] = line.toStdString();
        if (m_options.verbose)
            std::fprintf(stderr, "%s\n", g_log[at].c_str());
    }
    static QString describe(QWidget *w)
    {
        if (!w)
            return QStringLiteral("nothing");
        QString name = w->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            name = QString::fromLatin1(w->metaObject()->className());
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            if (qobject_cast<ui::Grid *>(p))
                return name + QStringLiteral(" in ") + p->objectName();
        return name;
    }

    // ------------------------------------------------------------ input as a person gives it

    QWidget *focus() const
    {
        QWidget *w = QApplication::focusWidget();
        if (w)
            return w;
        if (QWidget *m = QApplication::activeModalWidget())
            return m;
        return m_scene.data();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        if (QWidget *w = focus())
            QTest::keyClick(w, k, mods);
    }
    void typeChar(QChar c)
    {
        if (QWidget *w = focus())
            typeText(w, QString(c));
    }
    void digits(int n)
    {
        QString typed;
        for (int i = 0; i < n; ++i) {
            const QChar c = QChar('0' + pick(10));
            typed += c;
            typeChar(c);
        }
        m_detail = typed;
    }
    // A wedge reader: each key goes to whatever has the focus when it comes, 2 ms apart.
    // As a reader sends them: each key with its time stamp, 2 ms apart, well after the last key.
    void burst(const QString &code)
    {
        typeTimed(code.left(1), 1000);
        typeTimed(code.mid(1), 2);
        m_detail = code;
        if (auto *box = qobject_cast<QLineEdit *>(focus()))
            m_detail += QStringLiteral(" (%1 held \"%2\" at Enter)").arg(describe(box), box->text());
        keyTimed(Qt::Key_Return, QStringLiteral("\r"), 2);
    }
    QString knownBarcode() { return m_barcodes[pick(m_barcodes.size())]; }
    QString unknownBarcode()
    {
        QString code = QStringLiteral("869");
        for (int i = 0; i < 10; ++i)
            code += QChar('0' + pick(10));
        return m_barcodes.contains(code) ? code + QStringLiteral("7") : code;
    }
    QString overlongBarcode()
    {
        QString code;
        const int n = 51 + pick(150);
        for (int i = 0; i < n; ++i)
            code += QChar('0' + pick(10));
        return code;
    }
    void click(QWidget *w)
    {
        if (!w || !w->isVisible() || !w->isEnabled()) {
            m_detail = QStringLiteral("(not there)");
            return;
        }
        m_detail = describe(w);
        QTest::mouseClick(w, Qt::LeftButton);
    }
    void clickButton(const char *name)
    {
        if (m_scene)
            click(m_scene->findChild<QAbstractButton *>(QString::fromLatin1(name)));
    }
    // A random cell of the grid, scrolled into view; false when the grid has no rows.
    bool cellOf(ui::Grid *g, QModelIndex *cell)
    {
        QTableView *v = g->view();
        QAbstractItemModel *m = v->model();
        if (!m || m->rowCount() == 0)
            return false;
        QList<int> columns;
        for (int c = 0; c < m->columnCount(); ++c)
            if (!v->isColumnHidden(c))
                columns << c;
        if (columns.isEmpty())
            return false;
        *cell = m->index(pick(m->rowCount()), columns[pick(columns.size())]);
        v->scrollTo(*cell);
        return true;
    }
    void clickCell(ui::Grid *g, bool twice)
    {
        QTableView *v = g->view();
        QModelIndex cell;
        QPoint at = v->viewport()->rect().center();
        if (cellOf(g, &cell))
            at = v->visualRect(cell).center();
        m_detail = cell.isValid() ? QStringLiteral("row %1 %2").arg(g->rowOf(cell)).arg(g->fieldNameOf(cell))
                                  : QStringLiteral("empty grid");
        if (twice)
            QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, at);
        else
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, at);
    }

    // ------------------------------------------------------------ scenes: a window opened from its list

    template <class Opener>
    void openScene(const QString &what, Opener &&open)
    {
        m_scene = nullptr;
        note(QStringLiteral("-- %1").arg(what));
        m_pump.start();
        open();
        m_pump.stop();
        m_scene = nullptr;
        m_finishing = false;
    }

    void saleScene()
    {
        TL_Perakende list;
        list.show();
        const auto sales = rowsIn(m_dm.transaction(), "SELECT PER_ID FROM T_PERAKENDE_BASLIK ORDER BY PER_ID");
        if (!sales.isEmpty() && chance(25)) {
            const int per = sales[pick(sales.size())][0].toInt();
            if (m_dm.sale().Q_Perakende_Baslik()->locate(QStringLiteral("PER_ID"), per)) {
                openScene(QStringLiteral("sale list: open sale %1").arg(per),
                          [&] { QTest::mouseClick(child<QAbstractButton>(&list, "bDuzenle"), Qt::LeftButton); });
                list.reject();
                return;
            }
        }
        openScene(QStringLiteral("sale list: new sale"),
                  [&] { QTest::mouseClick(child<QAbstractButton>(&list, "bYeni"), Qt::LeftButton); });
        list.reject();
    }

    void documentScene()
    {
        const bool entry = chance(50);
        std::unique_ptr<ui::Window> list;
        if (entry)
            list = std::make_unique<TL_Stok_Giris>();
        else
            list = std::make_unique<TL_Stok_Cikis>();
        list->show();
        ds::DataSet *headers = m_dm.documents().Q_Stok_Baslik();
        const char *button = nullptr;
        QString what;
        if (headers->isActive() && !headers->isEmpty() && chance(30)) {
            headers->setRecNo(1 + pick(headers->recordCount()));
            button = "bDuzenle";
            what = QStringLiteral("%1 list: open document %2")
                       .arg(entry ? "entry" : "exit")
                       .arg(headers->fieldByName(QStringLiteral("BASLIK_ID"))->asInteger());
        } else {
            const bool first = chance(75);
            button = entry ? (first ? "bYeniAlisFisi" : "bSatisIade") : (first ? "bYeni" : "bAlisIade");
            what = QStringLiteral("%1 list: new %2").arg(entry ? "entry" : "exit", first ? "document" : "return");
        }
        openScene(what, [&] { QTest::mouseClick(child<QAbstractButton>(list.get(), button), Qt::LeftButton); });
        list->reject();
    }

    bool finished() const { return m_step >= m_options.steps || m_stopped; }

    // Runs the steps inside the window's own event loop, one per turn of it.
    void pumpTick()
    {
        QWidget *m = QApplication::activeModalWidget();
        if (!m)
            return;
        if (!m_scene) {
            m_scene = m;
            QApplication::setActiveWindow(m);
            m->activateWindow();
            note(QStringLiteral("   window \"%1\"").arg(m->windowTitle()));
        }
        if (m != m_scene) {
            m_pump.start();
            return;
        }
        if (finished()) {
            finishScene();
            return;
        }
        step();
        if (m_scene && m_scene->isVisible())
            m_pump.start();
    }

    // The walk is over: the window is closed, its questions answered Yes.
    void finishScene()
    {
        m_finishing = true;
        note(QStringLiteral("   closing the window"));
        auto *dialog = qobject_cast<QDialog *>(m_scene.data());
        for (int i = 0; i < 5 && dialog && dialog->isVisible(); ++i) {
            dialog->reject();
        }
        if (dialog && dialog->isVisible()) {
            m_problems << QStringLiteral("the window \"%1\" would not close").arg(dialog->windowTitle());
            dialog->QDialog::done(QDialog::Rejected);
        }
    }

    QSet<int> saleOnScreen() const
    {
        auto *screen = qobject_cast<TF_Perakende *>(m_scene.data());
        ds::DataSet *h = m_dm.sale().Q_Perakende_Baslik();
        if (!screen || !screen->isVisible() || !h->isActive() || h->isEmpty())
            return {};
        return {h->fieldByName(QStringLiteral("PER_ID"))->asInteger()};
    }

    void step()
    {
        ++m_step;
        std::snprintf(g_where, sizeof g_where, "slip walk: seed %llu, step %d of %d (replay: DORVIKA_SLIP_SEED=%llu DORVIKA_SLIP_STEPS=%d)",
                      (unsigned long long)m_seed, m_step, m_options.steps, (unsigned long long)m_seed, m_step);
        g_stepStartedMs = nowMs();
        g_inStep = true;
        // A list dropped down by a click closes when the next thing is done elsewhere; a window
        // manager gives the window back its activation (and its focus) when a dialog over it goes.
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        if (!QApplication::activeWindow() && m_scene)
            QApplication::setActiveWindow(m_scene);
        const QSet<int> before = saleOnScreen();
        const QString focusBefore = describe(focus());
        m_detail.clear();
        if (qobject_cast<TF_Perakende *>(m_scene.data()))
            saleStep();
        else
            documentStep();
        note(QStringLiteral("%1 %2 %3 (focus was %4)").arg(m_step, 5).arg(m_action, m_detail, focusBefore));
        checkAfterStep(before, QString());
        g_inStep = false;
    }

    // ------------------------------------------------------------ the sale screen

    void saleStep()
    {
        auto *s = static_cast<TF_Perakende *>(m_scene.data());
        auto *grid = s->findChild<ui::Grid *>(QStringLiteral("gSatirlar"));
        static const char *quantities[] = {"bMiktar2", "bMiktar3", "bMiktar4", "bMiktar5", "bMiktar6",
                                           "bMiktar7", "bMiktar8", "bMiktar9", "bMiktar10"};
        static const Qt::Key otherKeys[] = {Qt::Key_F2, Qt::Key_F5, Qt::Key_F8, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home};
        const std::vector<Action> actions = {
            {"scan", 24, [&] { scanOnSaleScreen(); }},
            {"scanUnknown", 3, [&] { burst(unknownBarcode()); }},
            {"scanOverlong", 2, [&] { burst(overlongBarcode()); }},
            {"digits", 7, [&] { digits(1 + pick(4)); }},
            {"enter", 5, [&] { key(Qt::Key_Return); }},
            {"tab", 4, [&] { key(Qt::Key_Tab); }},
            {"backtab", 2, [&] { key(Qt::Key_Backtab, Qt::ShiftModifier); }},
            {"esc", 3, [&] { key(Qt::Key_Escape); }},
            {"deleteKey", 3, [&] { key(Qt::Key_Delete); }},
            {"f12", 4, [&] { key(Qt::Key_F12); }},
            {"f7", 4, [&] { key(Qt::Key_F7); }},
            {"otherKey", 3, [&] { key(otherKeys[pick(std::size(otherKeys))]); }},
            {"plusKey", 2, [&] { typeChar('+'); }},
            {"minusKey", 2, [&] { typeChar('-'); }},
            {"clickBarcode", 5, [&] { click(s->findChild<QWidget *>(QStringLiteral("eBarkod"))); }},
            {"clickNote", 2, [&] { click(s->findChild<QWidget *>(QStringLiteral("cxDBTextEdit1"))); }},
            {"clickCell", 5, [&] { clickCell(grid, false); }},
            {"doubleClickCell", 5,
             [&] {
                 clickCell(grid, true);
                 if (chance(60)) {
                     const QString cell = m_detail;
                     digits(1 + pick(3));
                     m_detail = cell + QStringLiteral(" typed ") + m_detail;
                 }
             }},
            {"plus", 3, [&] { clickButton("bMiktarArti"); }},
            {"minus", 3, [&] { clickButton("bMiktarEksi"); }},
            {"quantity", 3, [&] { clickButton(quantities[pick(std::size(quantities))]); }},
            {"cancelOne", 1, [&] { clickButton("bIptalEksiBir"); }},
            {"deleteLine", 1, [&] { clickButton("bHareketSil"); }},
            {"partial", 3, [&] { clickButton("bKismi"); }},
            {"change", 3, [&] { clickButton("bParaUzeri"); }},
            {"discount", 3, [&] { clickButton("bIskonto"); }},
            {"hold", 3, [&] { clickButton("bSatisBeklet"); }},
            {"deleteSale", 1, [&] { clickButton("bSil"); }},
            {"addStock", 2, [&] { clickButton("bStokEkle"); }},
            {"newCard", 1, [&] { clickButton("bYeniStokKarti"); }},
            {"exit", 1, [&] { clickButton("bCikis"); }},
        };
        runOne(actions);
    }

    // A known barcode scanned on the sale screen rings up one piece of its stock, wherever the
    // focus was, or a box says why not.
    void scanOnSaleScreen()
    {
        const QString code = knownBarcode();
        const QSet<int> sale = saleOnScreen();
        const double before = sale.isEmpty() ? 0 : piecesOf(*sale.begin(), code);
        const int boxes = m_boxesInStep;
        // A cell left open with a typed quantity is stored before the scan counts: the pieces
        // then follow what was typed, not the scan alone.
        QWidget *at = focus();
        const bool cellOpen = at && qobject_cast<QTableView *>(at) == nullptr && at->parentWidget()
            && qobject_cast<QTableView *>(at->parentWidget()->parentWidget());
        burst(code);
        if (cellOpen || sale.isEmpty() || saleOnScreen() != sale || m_boxesInStep != boxes || m_dm.sale().saleClosed())
            return;
        const double after = piecesOf(*sale.begin(), code);
        if (std::abs(after - before - 1) > 1e-9)
            m_problems << QStringLiteral("a scan of %1 on the sale screen made %2 pieces of %3 (from %4), without a word")
                              .arg(code)
                              .arg(after - before, 0, 'g', 15)
                              .arg(code)
                              .arg(before, 0, 'g', 15);
    }
    double piecesOf(int perId, const QString &barcode)
    {
        try {
            const auto rows = rowsIn(m_dm.transaction(),
                                     "SELECT COALESCE(SUM(H.CIKAN), 0) FROM T_STOK_HAREKET H JOIN X_STOK_KART K "
                                     "ON K.STOK_ID = H.STOK_ID WHERE H.PER_ID = :P AND K.BARKOD = :B",
                                     {{"P", perId}, {"B", barcode}});
            return rows.isEmpty() ? 0 : rows[0][0].toDouble();
        } catch (const db::DbError &) {
            return 0;
        }
    }

    // ------------------------------------------------------------ the document window

    void documentStep()
    {
        QWidget *d = m_scene.data();
        auto *grid = d->findChild<ui::Grid *>(QStringLiteral("gHareket"));
        static const char *header[] = {"eTarih", "eFisNo", "eAciklama", "cCari"};
        static const char *buttons[] = {"bYeni",   "bKaydet",      "Sil",          "bSil",         "bYazdir",
                                        "bStokListesi", "bKdvYenile", "bYeniCari", "bCariListe", "bFaturaIptal",
                                        "bYeniStok", "bStokDuzenle", "bStokEkle",   "bVazgec",      "bExit"};
        static const int buttonWeights[] = {2, 3, 1, 3, 1, 1, 3, 1, 1, 1, 1, 1, 3, 1, 1};
        static const Qt::Key otherKeys[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_F12, Qt::Key_F7, Qt::Key_Home, Qt::Key_Right};
        std::vector<Action> actions = {
            {"scan", 4, [&] { burst(knownBarcode()); }},
            {"scanOverlong", 1, [&] { burst(overlongBarcode()); }},
            {"digits", 10, [&] { digits(1 + pick(4)); }},
            {"letters", 3,
             [&] {
                 static const QString letters = QStringLiteral("ÇAYİŞĞÜÖıia ");
                 QString typed;
                 for (int i = 1 + pick(6); i > 0; --i)
                     typed += letters[pick(letters.size())];
                 if (QWidget *w = focus())
                     typeText(w, typed);
                 m_detail = typed;
             }},
            {"enter", 6, [&] { key(Qt::Key_Return); }},
            {"tab", 5, [&] { key(Qt::Key_Tab); }},
            {"backtab", 2, [&] { key(Qt::Key_Backtab, Qt::ShiftModifier); }},
            {"esc", 3, [&] { key(Qt::Key_Escape); }},
            {"f2", 6, [&] { key(Qt::Key_F2); }},
            {"f5", 5, [&] { key(Qt::Key_F5); }},
            {"f8", 2, [&] { key(Qt::Key_F8); }},
            {"deleteKey", 2, [&] { key(Qt::Key_Delete); }},
            {"otherKey", 3, [&] { key(otherKeys[pick(std::size(otherKeys))]); }},
            {"clickHeader", 8, [&] { click(d->findChild<QWidget *>(QString::fromLatin1(header[pick(std::size(header))]))); }},
            {"clickCell", 6, [&] { clickCell(grid, false); }},
            {"doubleClickCell", 7,
             [&] {
                 clickCell(grid, true);
                 if (chance(70)) {
                     const QString cell = m_detail;
                     digits(1 + pick(3));
                     m_detail = cell + QStringLiteral(" typed ") + m_detail;
                 }
             }},
            {"vatMode", 3,
             [&] {
                 QWidget *group = d->findChild<QWidget *>(QStringLiteral("rKdvTuru"));
                 const auto radios = group ? group->findChildren<QRadioButton *>() : QList<QRadioButton *>();
                 if (!radios.isEmpty())
                     click(radios[pick(radios.size())]);
             }},
        };
        for (std::size_t i = 0; i < std::size(buttons); ++i)
            actions.push_back({buttons[i], buttonWeights[i], [&, i] { clickButton(buttons[i]); }});
        runOne(actions);
    }

    // ------------------------------------------------------------ dialogs a step opens

    // Dialogs the walk works in before it closes them; any other (preview, designer) is closed.
    static bool explored(const QWidget *w)
    {
        static const QStringList names{"TP_Kismi", "TP_ParaUzeri", "TF_Per_Iskonto", "TL_Stok", "TF_Stok",
                                       "TF_Cari",  "TL_Cari",      "TF_Stok_Devir"};
        return names.contains(QLatin1String(w->metaObject()->className()));
    }
    // Never pressed: they delete cards (and with them their lines, by design) or leave the program's
    // windows for files and the report designer.
    static bool avoided(const QAbstractButton *b)
    {
        static const QStringList names{"bStokSil", "bExcel", "bDizayn", "bFiltreKaydet"};
        return names.contains(b->objectName());
    }

    void pollModal()
    {
        QWidget *m = QApplication::activeModalWidget();
        // The sale screen and the document windows are the pump's.
        if (!m || m == m_scene || qobject_cast<TF_Perakende *>(m) || qobject_cast<DocumentForm *>(m)
            || m->property("slipBusy").toBool())
            return;
        const int done = m->property("slipActions").toInt();
        m->setProperty("slipActions", done + 1);
        m->setProperty("slipBusy", true);
        // Acted on from a timer of its own: Qt does not fire a timer again while its slot runs, and
        // the action may open a window that needs the poll meanwhile.
        const QPointer<QWidget> alive(m);
        QTimer::singleShot(0, m, [this, alive, done] {
            if (alive)
                actInModal(alive, done);
            if (alive)
                alive->setProperty("slipBusy", false);
        });
    }

    void actInModal(QWidget *m, int done)
    {
        const QString name = QString::fromLatin1(m->metaObject()->className());
        const int limit = explored(m) ? 3 + int(m_rng() % 6) : 0;
        m_detail.clear();
        QString what;
        auto *dialog = qobject_cast<QDialog *>(m);
        if (done < limit) {
            what = modalAction(m);
        } else if (done < limit + 2) {
            static const char *exits[] = {"bCikis", "bExit", "bClose"};
            QAbstractButton *exit = nullptr;
            for (const char *e : exits)
                if (auto *b = m->findChild<QAbstractButton *>(QString::fromLatin1(e)); b && b->isVisible())
                    exit = b;
            if (exit && chance(60)) {
                what = QStringLiteral("close with ") + exit->objectName();
                QTest::mouseClick(exit, Qt::LeftButton);
            } else {
                what = QStringLiteral("Esc");
                key(Qt::Key_Escape);
            }
        } else if (done < limit + 30 && dialog) {
            what = QStringLiteral("reject()");
            dialog->reject();
        } else {
            m_problems << QStringLiteral("the window %1 \"%2\" would not close").arg(name, m->windowTitle());
            what = QStringLiteral("forced closed");
            if (dialog)
                dialog->QDialog::done(QDialog::Rejected);
            else
                m->hide();
        }
        note(QStringLiteral("    in %1: %2 %3").arg(name, what, m_detail));
    }

    QString modalAction(QWidget *m)
    {
        const int r = pick(100);
        QWidget *f = QApplication::focusWidget();
        const bool focusInside = f && (f == m || m->isAncestorOf(f));
        if (r < 35) {
            QList<QAbstractButton *> buttons;
            for (QAbstractButton *b : m->findChildren<QAbstractButton *>())
                if (b->isVisible() && b->isEnabled() && !avoided(b) && b->window() == m)
                    buttons << b;
            if (buttons.isEmpty())
                return QStringLiteral("no button");
            QAbstractButton *b = buttons[pick(buttons.size())];
            const QString text = describe(b) + QStringLiteral(" \"") + b->text() + QStringLiteral("\"");
            QTest::mouseClick(b, Qt::LeftButton);
            return QStringLiteral("click ") + text;
        }
        if (r < 65) {
            if (!focusInside) {
                QList<QLineEdit *> edits;
                for (QLineEdit *e : m->findChildren<QLineEdit *>())
                    if (e->isVisible() && e->isEnabled() && e->window() == m)
                        edits << e;
                if (!edits.isEmpty())
                    QTest::mouseClick(edits[pick(edits.size())], Qt::LeftButton);
            }
            const int n = 1 + pick(4);
            QString typed;
            for (int i = 0; i < n; ++i) {
                const QChar c = chance(10) ? QChar(',') : QChar('0' + pick(10));
                typed += c;
                typeChar(c);
            }
            return QStringLiteral("type ") + typed + QStringLiteral(" into ") + describe(focus());
        }
        if (r < 75) {
            const QString into = describe(focus());
            key(Qt::Key_Return);
            return QStringLiteral("Enter in ") + into;
        }
        if (r < 82) {
            key(Qt::Key_Tab);
            return QStringLiteral("Tab");
        }
        if (r < 94) {
            QList<QWidget *> controls;
            for (QWidget *w : m->findChildren<QWidget *>())
                if ((qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)) && w->isVisible() && w->isEnabled()
                    && w->window() == m)
                    controls << w;
            if (controls.isEmpty())
                return QStringLiteral("nothing to click");
            QWidget *w = controls[pick(controls.size())];
            QTest::mouseClick(w, Qt::LeftButton);
            return QStringLiteral("click ") + describe(w);
        }
        key(Qt::Key_Escape);
        return QStringLiteral("Esc");
    }

    // ------------------------------------------------------------ what must always hold

    void checkAfterStep(const QSet<int> &before, const QString &context)
    {
        QSet<int> onScreen = before;
        onScreen.unite(saleOnScreen());
        QStringList problems = m_problems;
        m_problems.clear();
        const QStringList warnings = m_warnings.messages().mid(m_warningsSeen);
        m_warningsSeen = int(m_warnings.messages().size());
        // The headless platform's remarks on what it cannot do (raise a window, grab the keyboard
        // for a drop-down list) are no fault of the program.
        for (const QString &w : warnings)
            if (!w.startsWith(QLatin1String("This plugin does not support")))
                problems << QStringLiteral("Qt warning: ") + w;
        problems << checkBalances(m_dm.transaction(), QStringLiteral("as the program sees it"));
        problems << checkBalances(*m_committed, QStringLiteral("committed"));
        problems << checkPaidSales(m_dm.transaction(), QStringLiteral("as the program sees it"));
        problems << checkPaidSales(*m_committed, QStringLiteral("committed"));
        problems << m_book.compare(m_dm.transaction(), onScreen, m_deleted);
        m_deleted.clear();
        if (problems.isEmpty())
            return;
        report(problems, context);
    }

    void report(const QStringList &problems, const QString &context)
    {
        ++m_failures;
        std::string text = std::string(g_where) + (context.isEmpty() ? "" : " " + context.toStdString()) + "\n";
        for (const QString &p : problems)
            text += "  " + p.toStdString() + "\n";
        text += "last actions, oldest first:\n" + logText();
        if (!m_options.keepGoing) {
            ADD_FAILURE() << text;
            m_stopped = true;
            return;
        }
        // Exploring: each kind of fault (its text without numbers) is shown in full once.
        static const QRegularExpression digitsRe(QStringLiteral("[0-9.,]+"));
        bool fresh = false;
        for (const QString &p : problems) {
            const QString kind = QString(p).replace(digitsRe, QStringLiteral("#"));
            if (!m_kinds.contains(kind)) {
                m_kinds.insert(kind);
                m_summary << QStringLiteral("seed %1 step %2: %3").arg(m_seed).arg(m_step).arg(p);
                fresh = true;
            }
        }
        if (fresh)
            std::fprintf(stderr, "\n%s", text.c_str());
        m_book.renote(m_dm.transaction());
    }

    TDM &m_dm;
    const quint64 m_seed;
    const Options m_options;
    std::mt19937_64 m_rng;
    QtWarnings m_warnings;
    int m_warningsSeen = 0;
    RandomAnswers m_answers;
    db::Connection m_other;
    std::unique_ptr<db::Transaction> m_committed;  // read committed: each check sees the latest commits
    SaleLineBook m_book;
    QTimer m_pump;
    QTimer m_modalPoll;
    QPointer<QWidget> m_scene;
    int m_step = 0;
    bool m_stopped = false;
    bool m_finishing = false;
    int m_failures = 0;
    int m_boxesInStep = 0;  // boxes shown so far (counts on; compared within a step)
    QString m_action, m_detail;
    QStringList m_problems;  // found during the step: boxes, windows that would not close
    QSet<int> m_deleted;     // sales deleted on purpose during the step
    QSet<QString> m_kinds;
    QStringList m_summary;
    const QStringList m_barcodes{"8690000000011", "8690000000028", "8690000000035", "8690000000042",
                                 "8690000000059", "8690000000066", "2000000000015"};
};

QMessageBox::StandardButton RandomAnswers::respond(const ui::MsgBox &box)
{
    return m_walk.answer(box);
}

// ---------------------------------------------------------------- the shop the walk runs in

class SlipWalk : public DataModuleTest {
protected:
    void prepareProgramDir() override
    {
        QDir(dir.path()).mkdir(QStringLiteral("rapor"));
        for (const char *name : {"F_Alis.fr3", "F_Satis.fr3"})
            ASSERT_TRUE(QFile::copy(kTemplates + "/" + name, dir.filePath(QStringLiteral("rapor/") + name)));
    }

    // Cards with barcodes, prices with kuruş, VAT inside and outside the price; one account.
    void stockTheShop()
    {
        struct Card {
            const char *name, *barcode;
            double price, vat;
            bool vatIncluded;
        };
        const Card cards[] = {
            {"ÇAY 1000 G", "8690000000011", 12.5, 8, true},  {"SU 5 LT", "8690000000028", 3, 0, true},
            {"EKMEK", "8690000000035", 7.25, 1, true},       {"PEYNİR KG", "8690000000042", 89.9, 8, false},
            {"DETERJAN", "8690000000059", 149.99, 18, true}, {"ŞEKER", "8690000000066", 0.35, 8, true},
            {"TERAZİ ÜRÜNÜ", "2000000000015", 1250, 18, false}, {"KALEM", nullptr, 5, 18, true},
        };
        int n = 0;
        for (const Card &c : cards) {
            execIn(dm->transaction(),
                   "INSERT INTO T_STOK (FRM_ID, STOK_KODU, STOK_ADI, BARKOD, KDV, ALIS_FIYATI, SATIS_FIYATI, BIRIM, "
                   "ALIS_KDV, SATIS_KDV) VALUES (1, :K, :A, :B, :V, :AF, :P, 'ADET', 'False', :T)",
                   {{"K", QStringLiteral("S%1").arg(++n)},
                    {"A", QString::fromUtf8(c.name)},
                    {"B", c.barcode ? QVariant(QString::fromLatin1(c.barcode)) : QVariant()},
                    {"V", c.vat},
                    {"AF", c.price / 2},
                    {"P", c.price},
                    {"T", c.vatIncluded ? "True" : "False"}});
        }
        execIn(dm->transaction(), "INSERT INTO T_CARI (FRM_ID, CARI_KODU, CARI_ADI, VERGI_NO, ADRES) "
                         "VALUES (1, 'C1', 'YILMAZ GIDA', '1234567890', 'ÇARŞI CAD. 1')");
        dm->transaction().commitRetaining();
    }
};

class SlipWalkSeed : public SlipWalk, public ::testing::WithParamInterface<int> {};

// Each seed walks a fresh shop of its own; DORVIKA_SLIP_SEED puts one seed in the first place.
TEST_P(SlipWalkSeed, AHurriedCashierAndClerkNeverCostData)
{
    const Options options = Options::fromEnvironment();
    if (GetParam() >= options.seeds.size())
        GTEST_SKIP() << "one seed given";
    const quint64 seed = options.seeds[GetParam()];
    Watchdog watchdog(options.stepTimeoutS);
    stockTheShop();
    QStringList summary;
    {
        Walk walk(*dm, params, seed, options);
        walk.run();
        summary = walk.summary();
    }
    g_inStep = false;
    if (!summary.isEmpty())
        ADD_FAILURE() << "kinds of failure found:\n  " << summary.join("\n  ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Seeds, SlipWalkSeed, ::testing::Range(0, 3));

} // namespace
