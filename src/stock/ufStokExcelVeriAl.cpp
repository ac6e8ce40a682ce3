/*
 * Runs the stock spreadsheet wizard: it imports stock cards from a chosen workbook and exports the
 * stock list to a new one, each as a long run on the window's thread. openBook reads the file on a
 * separate thread and polls that thread's progress with a timer. bExcelSecClick and
 * bExcelHazirlaClick call the data module's import and export with progress callbacks.
 * setRunning(true) opens every run, and a scope guard that calls setRunning(false) ends it.
 * Between the two, the callbacks call keepGoing, which paints at most once per kPaintMs and
 * returns false once a Durdur button has set m_stop. While m_running is set, done turns a close
 * into a stop request.
 */
#include "stock/ufStokExcelVeriAl.h"
#include "ui_ufStokExcelVeriAl.h"

#include "data/U_DB.h"
#include "platform/dataset/Abort.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Msg.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <exception>
#include <optional>

namespace {

// How often a long run lets the window paint and hear "Durdur".
constexpr int kPaintMs = 100;

} // namespace

// Both grids show the same stock dataset, read-only, with the same nine columns, so the import and
// export tabs list the same rows.
TfStokExcelVeriAl::TfStokExcelVeriAl(QWidget *parent) : ui::Window(parent), ui(std::make_unique<Ui::fStokExcelVeriAl>())
{
    ui->setupUi(this);
    for (ui::Grid *g : {ui->gImport, ui->gExport}) {
        g->setDataSource(dataModule().stock().Ds_Q_Stok());
        g->setReadOnly(true);
        g->setColumns({"STOK_KODU", "STOK_ADI", "BIRIM", "GRUBU", "KDV", "ISKONTO", "ALIS_FIYATI", "SATIS_FIYATI", "BARKOD"});
    }
    wire({{ui->bExcelSec, call(&TfStokExcelVeriAl::bExcelSecClick)},
          {ui->bExcelHazirla, call(&TfStokExcelVeriAl::bExcelHazirlaClick)},
          {ui->bCikis, closes}});
    // The two Durdur buttons only set m_stop. A run reads that flag through keepGoing, or through
    // the openBook timer that passes it on to the reading thread.
    for (QPushButton *b : {ui->bDurdur, ui->bDurdur2})
        connect(b, &QPushButton::clicked, this, [this] { m_stop = true; });
    ui->tabs->setCurrentIndex(0);
}

TfStokExcelVeriAl::~TfStokExcelVeriAl() = default;

// Every close request comes here, from bCikis or from the window itself. During a run it only sets
// m_stop, so the window closes on a later close, once setRunning(false) has cleared m_running.
void TfStokExcelVeriAl::done(int result)
{
    if (m_running) {
        m_stop = true;  // closing asks the run to stop; the window stays until it has
        return;
    }
    ui::Window::done(result);
}

void TfStokExcelVeriAl::setRunning(bool running)
{
    m_running = running;
    // m_stop is cleared both when a run starts and when it ends, so a stop pressed during one run
    // does not carry over into the next.
    m_stop = false;
    for (QWidget *w : {static_cast<QWidget *>(ui->bExcelSec), static_cast<QWidget *>(ui->bExcelHazirla),
                       static_cast<QWidget *>(ui->bCikis)})
        w->setEnabled(!running);
    ui->bDurdur->setEnabled(running);
    ui->bDurdur2->setEnabled(running);
    // The paint clock starts with each run, so elapsed() in the callbacks counts from the run's
    // start until the first paint restarts it.
    m_sincePaint.start();
}

bool TfStokExcelVeriAl::keepGoing(bool paint)
{
    // processEvents is where a Durdur click gets delivered. A call with paint false cannot see a
    // new stop, because m_stop only changes inside an event handler.
    if (paint) {
        m_sincePaint.restart();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return !m_stop;
}

sheet::Workbook TfStokExcelVeriAl::openBook(const QString &path)
{
    // The reading thread's lambda and this method own Shared jointly, so each side can touch it
    // whichever finishes first. The counters are atomic because the timer reads them on the
    // window's thread while the reader writes them.
    struct Shared {
        std::atomic<qint64> done{0};
        std::atomic<qint64> total{0};
        std::atomic<bool> stop{false};
        std::optional<sheet::Workbook> book;
        std::exception_ptr error;
    };
    auto shared = std::make_shared<Shared>();
    std::unique_ptr<QThread> thread(QThread::create([shared, path] {
        try {
            shared->book = sheet::Workbook::open(path, [shared](qint64 done, qint64 total) {
                // Progress is recorded only once a total is known. Until then the timer shows zero
                // rather than dividing by zero.
                if (total > 0) {
                    shared->total = total;
                    shared->done = done;
                }
                // Returning false asks Workbook::open to stop. The request comes from the timer
                // copying m_stop into shared->stop, not from the button directly.
                return !shared->stop.load();
            });
        } catch (const std::bad_alloc &) {
            // Running out of memory becomes a SheetError whose message names the file and says
            // what to do. Every other exception is kept as it was thrown.
            shared->error = std::make_exception_ptr(sheet::SheetError(
                QStringLiteral("\"%1\" dosyası okunamadı: açmaya bellek yetmedi; öteki programları kapatıp yeniden deneyin.").arg(QFileInfo(path).fileName())));
        } catch (...) {
            shared->error = std::current_exception();
        }
    }));
    // The local event loop keeps the window painting until the thread's finished signal quits it.
    // wait() then joins the thread before its result is read.
    QEventLoop loop;
    connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer timer;
    timer.setInterval(kPaintMs);
    connect(&timer, &QTimer::timeout, this, [&] {
        const qint64 total = shared->total;
        ui->pbImport->setMaximum(1000);
        // The bar counts in thousandths. For example, done 250 of total 1000 gives 250 * 1000 /
        // 1000 = 250, and min caps a done that passes total at 1000.
        ui->pbImport->setValue(total > 0 ? int(std::min<qint64>(shared->done * 1000 / total, 1000)) : 0);
        if (m_stop)
            shared->stop = true;
    });
    setRunning(true);
    // The guard runs whether this method returns or throws, so the buttons and the bar are reset
    // on cancel and on error alike.
    const auto end = qScopeGuard([&] {
        setRunning(false);
        ui->pbImport->setValue(0);
    });
    thread->start();
    timer.start();
    loop.exec();
    thread->wait();
    // rethrow_exception inside the try lets every error other than Cancelled leave this method
    // unchanged; only a cancel is turned into ds::Abort.
    if (shared->error) {
        try {
            std::rethrow_exception(shared->error);
        } catch (const sheet::Cancelled &) {
            throw ds::Abort();  // stopped by the user: nothing more to say
        }
    }
    return std::move(*shared->book);
}

void TfStokExcelVeriAl::bExcelSecClick()
{
    const QString path = QFileDialog::getOpenFileName(this);
    if (path.isEmpty())
        return;
    // A file that is no workbook reaches the error box with its name.
    const sheet::Workbook book = openBook(path);
    // The question comes after the file has opened, so a file that cannot be read never reaches
    // it.
    if (ui::Msg::show(QStringLiteral("Aktarma işlemi başlayacak\rDevam edilsin mi ?"), QStringLiteral("Soru"),
                      QMessageBox::Question, QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;  // the opened file is let go with the book
    // The grids would follow every appended row; they are let go for the run and read the
    // imported list once at its end.
    for (ui::Grid *g : {ui->gImport, ui->gExport})
        g->setDataSource(nullptr);
    setRunning(true);
    bool kept = false;
    const auto end = qScopeGuard([&] {
        setRunning(false);
        for (ui::Grid *g : {ui->gImport, ui->gExport})
            g->setDataSource(dataModule().stock().Ds_Q_Stok());
        if (!kept) {  // nothing was kept: the progress line says so
            ui->pbImport->setValue(0);
            ui->lbNext->setText(QStringLiteral("0"));
        }
    });
    // The bar's first half is the check of every row, its second half the rows written; the
    // count beside it is of rows written.
    int lastDone = 0;
    // Both halves of the bar share one maximum. With 40 rows the maximum is 80: checking row 30
    // shows 30, and writing row 10 after all 40 were checked shows 40 + 10 = 50. max(…, 1) keeps
    // the maximum positive when there are no rows.
    const auto show = [this](int checked, int done, int total) {
        ui->pbImport->setMaximum(std::max(2 * total, 1));
        ui->pbImport->setValue(checked + done);
        ui->lbTotal->setText(QString::number(total));
        ui->lbNext->setText(QString::number(done));
    };
    // lastChecked remembers how far the check got, so that when writing starts the first half of
    // the bar shows that count rather than zero.
    int lastChecked = 0;
    dataModule().stock().importStock(
        book,
        [&](int done, int total) {
            lastDone = done;
            // The first and the last written row are always painted; between them at most once per
            // kPaintMs. Once writing is under way, the checked half shows total, since the check
            // has passed every row.
            const bool due = done == 0 || done == total || m_sincePaint.elapsed() >= kPaintMs;
            if (due)
                show(done == 0 ? lastChecked : total, done, total);
            return keepGoing(due);
        },
        [&](int checked, int total) {
            lastChecked = checked;
            const bool due = m_sincePaint.elapsed() >= kPaintMs;
            if (due)
                show(checked, 0, total);
            return keepGoing(due);
        });
    // The total is read back from the label, which the last call to show set. That call came from
    // whichever callback ran last.
    const int total = ui->lbTotal->text().toInt();
    show(total, lastDone, total);  // the rows done, where the data ended
    // This line is reached only if importStock returned without throwing, so kept marks a finished
    // import for the guard.
    kept = true;
    ui::Msg::info(QStringLiteral("İşlem Tamamlandı"));
}

void TfStokExcelVeriAl::bExcelHazirlaClick()
{
    const QString path = QFileDialog::getSaveFileName(this, QString(), QDir::home().filePath(QStringLiteral("Stok Listesi.xlsx")),
                                                      QStringLiteral("Excel (*.xlsx)"));
    if (path.isEmpty())
        return;
    setRunning(true);
    const auto end = qScopeGuard([&] { setRunning(false); });
    // The export callback keeps the same painting rule as the import: the first and last row
    // always, and in between once per kPaintMs.
    dataModule().stock().exportStock(path, [this](int done, int total) {
        const bool due = done == 0 || done == total || m_sincePaint.elapsed() >= kPaintMs;
        if (due) {
            ui->pbExport->setMaximum(std::max(total, 1));
            ui->pbExport->setValue(done);
        }
        return keepGoing(due);
    });
    // When sheet::show returns false, a box gives the saved path in the platform's own separators
    // instead.
    if (!sheet::show(path))
        ui::Msg::info(QStringLiteral("Dosya kaydedildi: %1").arg(QDir::toNativeSeparators(path)));
}
