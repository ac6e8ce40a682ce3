/*
 * Preview dialog over a Report's prepared pages that lays out the rest in the background.
 * prepareForPreview lays out the first two pages before the dialog opens. A zero-interval
 * single-shot timer then runs prepareSlice, which works for at most 25 ms per turn of the event
 * loop and calls updatePageCount; that restarts the timer while the report is still being
 * prepared. Navigation, find, print and PDF first lay out as many pages as they need through
 * prepareUpTo or layingOut. A layout failure stops the timer and rejects the dialog. render paints
 * the current page into an image at screen resolution times the zoom.
 */
#include "platform/report/Preview.h"

#include "platform/ui/Application.h"

#include "platform/report/Report.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace rpt {

namespace {
// Screen resolution taken as 96 dots per inch: about 3.78 dots per millimetre.
constexpr double kScreenDotsPerMm = 96.0 / 25.4;
// The pages laid out before the preview shows, and the time the rest takes on the event loop
// at a go, short enough that a key or click waits no longer.
constexpr int kFirstPages = 2;
constexpr int kSliceMs = 25;
// Upper bound of the page box while pages are still being laid out, so a number past those ready
// can be typed.
constexpr int kAnyPage = 99999;
}

void prepareForPreview(Report &report)
{
    report.prepareFirst(kFirstPages);
}

void showPreview(Report &report, QWidget *parent)
{
    PreviewDialog dialog(report, parent);
    dialog.exec();
}

PreviewDialog::PreviewDialog(Report &report, QWidget *parent) : QDialog(parent), m_report(report)
{
    setObjectName(QStringLiteral("frxPreview"));
    setWindowTitle(QStringLiteral("Önizleme"));
    resize(900, 700);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    layout->addLayout(bar);

    auto button = [&](const char *name, const QString &text, auto slot) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        // A print or PDF that fails is shown; nothing escapes into Qt's event delivery.
        connect(b, &QToolButton::clicked, this, [slot] { ui::Application::guarded(slot); });
        bar->addWidget(b);
        return b;
    };
    button("bPrint", QStringLiteral("Yazdır"), [this] { print(); });
    button("bPageSetup", QStringLiteral("Sayfa Ayarı"), [this] { pageSetup(); });
    button("bPdf", QStringLiteral("PDF"), [this] {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("PDF olarak kaydet"), QString(),
                                                          QStringLiteral("PDF (*.pdf)"));
        if (!path.isEmpty())
            exportPdf(path);
    });
    button("bFirst", QStringLiteral("|<"), [this] { showPage(0); });
    button("bPrior", QStringLiteral("<"), [this] { showPage(m_page - 1); });
    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName(QStringLiteral("ePage"));
    m_pageBox->setRange(1, std::max(1, m_report.pageCount()));
    // A typed page number is 1-based; showPage takes a 0-based index and lays out up to it if
    // needed.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int v) { showPage(v - 1); });
    bar->addWidget(m_pageBox);
    m_pageCount = new QLabel(QStringLiteral("/ %1").arg(m_report.pageCount()), this);
    bar->addWidget(m_pageCount);
    button("bNext", QStringLiteral(">"), [this] { showPage(m_page + 1); });
    button("bLast", QStringLiteral(">|"), [this] {
        // Lays out every remaining page first, so ">|" reaches the real last page and not the last
        // one ready.
        prepareUpTo(-1);
        showPage(m_report.pageCount() - 1);
    });
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("cZoom"));
    for (int z : {50, 75, 100, 125, 150, 200})
        m_zoomBox->addItem(QStringLiteral("%%1").arg(z), z / 100.0);
    // Index 2 is the 100% entry of the list above.
    m_zoomBox->setCurrentIndex(2);
    connect(m_zoomBox, &QComboBox::currentIndexChanged, this, [this](int i) { setZoom(m_zoomBox->itemData(i).toDouble()); });
    bar->addWidget(m_zoomBox);
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("eFind"));
    m_find->setPlaceholderText(QStringLiteral("Bul"));
    connect(m_find, &QLineEdit::returnPressed, this, [this] { findNext(m_find->text()); });
    bar->addWidget(m_find);
    button("bFind", QStringLiteral("Bul"), [this] { findNext(m_find->text()); });
    bar->addStretch();
    button("bClose", QStringLiteral("Kapat"), [this] { accept(); });

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new QLabel;
    m_view->setObjectName(QStringLiteral("pageView"));
    m_scroll->setWidget(m_view);
    layout->addWidget(m_scroll, 1);
    m_more = new QTimer(this);
    m_more->setSingleShot(true);
    // Runs through guarded because a layout error thrown from the timer must not reach Qt's event
    // delivery.
    connect(m_more, &QTimer::timeout, this, [this] { ui::Application::guarded([this] { prepareSlice(); }); });
    updatePageCount();
    render();
}

void PreviewDialog::updatePageCount()
{
    const int n = m_report.pageCount();
    const bool more = m_report.isPreparing();
    // While more is to come, a page number past those laid out may be typed: showing it lays
    // out as far as it (or to the last page).
    m_pageBox->setRange(1, more ? std::max(n, kAnyPage) : std::max(1, n));
    // "+": more pages are being laid out.
    m_pageCount->setText(more ? QStringLiteral("/ %1+").arg(n) : QStringLiteral("/ %1").arg(n));
    // Each slice ends here and schedules the next one, which keeps background layout going until
    // the report stops preparing.
    if (more && !m_more->isActive())
        m_more->start(0);
}

void PreviewDialog::prepareSlice()
{
    if (!m_report.isPreparing())
        return;
    QElapsedTimer clock;
    clock.start();
    try {
        // Lays out one page at a time until 25 ms have passed or prepareMore(1) returns true.
        while (clock.elapsed() < kSliceMs && !m_report.prepareMore(1)) {
        }
    } catch (...) {
        // The dialog is closed, and the error is rethrown so guarded shows it.
        failed();
        throw;
    }
    updatePageCount();
}

void PreviewDialog::prepareUpTo(int pages)
{
    // A negative count means lay out everything. showPage(9) calls this with 10; with 4 pages
    // ready it asks for 6 more.
    if (!m_report.isPreparing() || (pages >= 0 && m_report.pageCount() >= pages))
        return;
    layingOut([&] { m_report.prepareMore(pages < 0 ? -1 : pages - m_report.pageCount()); });
}

void PreviewDialog::layingOut(const std::function<void()> &work)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        work();
    } catch (...) {
        QGuiApplication::restoreOverrideCursor();
        // A failed layout closes the preview. Any other error, such as a PDF file that cannot be
        // written, leaves it open with an up-to-date page count.
        if (m_report.layoutFailed())
            failed();
        else
            updatePageCount();
        throw;
    }
    QGuiApplication::restoreOverrideCursor();
    updatePageCount();
}

// A report that could not be laid out to its end is not shown as if it were whole.
void PreviewDialog::failed()
{
    m_more->stop();
    reject();
}

void PreviewDialog::setZoom(double zoom)
{
    // Zoom is kept between 10% and 800% whatever the caller passes.
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    render();
}

void PreviewDialog::showPage(int index)
{
    prepareUpTo(index + 1);
    const int n = m_report.pageCount();
    // With no pages at all, the page index and box are left unchanged.
    if (n == 0)
        return;
    index = std::clamp(index, 0, n - 1);
    // A find hit belongs to one page, so moving to another page drops the highlight.
    if (index != m_page)
        m_lastHit = -1;
    m_page = index;
    // Blocks the box's valueChanged, which would otherwise call showPage again.
    const QSignalBlocker block(m_pageBox);
    m_pageBox->setValue(index + 1);
    render();
}

bool PreviewDialog::findNext(const QString &text)
{
    if (text.isEmpty())
        return false;
    prepareUpTo(-1);
    const int n = m_report.pageCount();
    // The search starts on the current page just after the last hit and wraps round. Its last step
    // revisits the current page from the top. With 3 pages, starting on page 1, it checks 1, 2, 0,
    // then 1 again.
    for (int step = 0; step <= n && n > 0; ++step) {
        const int pageIndex = (m_page + step) % n;
        const auto &texts = m_report.page(pageIndex).texts;
        const int from = step == 0 ? m_lastHit + 1 : 0;
        for (int i = from; i < int(texts.size()); ++i)
            if (texts[std::size_t(i)].text.contains(text, Qt::CaseInsensitive)) {
                showPage(pageIndex);
                // Set after showPage, which clears m_lastHit when the page changes; render then
                // draws the highlight.
                m_lastHit = i;
                render();
                return true;
            }
    }
    return false;
}

// The pages still to come are laid out as the file is written.
void PreviewDialog::exportPdf(const QString &path)
{
    layingOut([&] { m_report.exportPdf(path); });
}

void PreviewDialog::print()
{
    prepareUpTo(-1);
    const ReportTemplate &t = std::as_const(m_report).reportTemplate();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QSizeF(t.pageWidth(), t.pageHeight()), QPageSize::Millimeter));
    printer.setFullPage(true);
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, std::max(1, m_report.pageCount()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A from or to of 0 means the user chose no range, so the first or last page is used.
    int from = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
    int to = printer.toPage() > 0 ? printer.toPage() - 1 : m_report.pageCount() - 1;
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    // Converts the printer's dots per inch to dots per millimetre; at 1200 dpi that is about
    // 47.24.
    const double dotsPerMm = printer.resolution() / 25.4;
    for (int i = from; i <= to; ++i) {
        if (i > from)
            printer.newPage();
        paintPage(painter, m_report.page(i), dotsPerMm);
    }
}

void PreviewDialog::pageSetup()
{
    // Read through a const reference so that cancelling the dialog counts as no change to the
    // template.
    const ReportTemplate &shown = std::as_const(m_report).reportTemplate();
    QPrinter printer;
    printer.setPageSize(QPageSize(QSizeF(shown.paperWidth, shown.paperHeight), QPageSize::Millimeter));
    printer.setPageOrientation(shown.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(shown.marginLeft, shown.marginTop, shown.marginRight, shown.marginBottom),
                           QPageLayout::Millimeter);
    QPageSetupDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Taken to change only now: that ends the layout going on, which starts again below.
    ReportTemplate &t = m_report.reportTemplate();
    const QPageLayout layout = printer.pageLayout();
    const QSizeF size = layout.pageSize().size(QPageSize::Millimeter);
    t.paperWidth = size.width();
    t.paperHeight = size.height();
    t.paperName = layout.pageSize().name();
    t.landscape = layout.orientation() == QPageLayout::Landscape;
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    t.marginLeft = m.left();
    t.marginTop = m.top();
    t.marginRight = m.right();
    t.marginBottom = m.bottom();
    // Layout starts again from the first pages with the new paper, and the view goes back to page
    // 1.
    m_report.prepareFirst(kFirstPages);
    updatePageCount();
    m_page = 0;
    m_lastHit = -1;
    render();
}

void PreviewDialog::render()
{
    // Nothing is laid out yet, so a small blank label stands in for the page.
    if (m_report.pageCount() == 0) {
        m_view->setText(QString());
        m_view->resize(200, 100);
        return;
    }
    const PreparedPage &page = m_report.page(m_page);
    const double dpm = kScreenDotsPerMm * m_zoom;
    // Page size in millimetres times dots per millimetre: an A4 width of 210 mm at 100% is about
    // 793 pixels.
    QImage image(QSize(int(page.width * dpm), int(page.height * dpm)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The highlight is filled before the page is painted, so the found text is drawn over it.
    if (m_lastHit >= 0 && m_lastHit < int(page.texts.size())) {
        const QRectF r = page.texts[std::size_t(m_lastHit)].rect;
        p.fillRect(QRectF(r.x() * dpm, r.y() * dpm, r.width() * dpm, r.height() * dpm), QColor(255, 230, 120));
    }
    paintPage(p, page, dpm);
    p.end();
    m_view->setPixmap(QPixmap::fromImage(image));
    m_view->resize(image.size());
}

} // namespace rpt
