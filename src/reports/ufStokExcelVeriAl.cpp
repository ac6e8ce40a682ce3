/*
 * Spreadsheet wizard window: two read-only grids show the stock query through Ds_Q_Stok with the
 * same nine columns, and the first page is shown at the start. Import opens a chosen workbook,
 * asks before going on, and hands the workbook to the data module with a callback that updates the
 * first bar and the counters. Export writes the stock list to a chosen .xlsx file, updating the
 * second bar, and then opens the file or reports where it was saved.
 */
#include "reports/ufStokExcelVeriAl.h"
#include "ui_ufStokExcelVeriAl.h"

#include "data/U_DB.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Msg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>

namespace {

// Keeps the window painting during a long run without letting the user start another one.
void paintNow(int done, int total)
{
    // Example: with a total of 1000, events are processed at 0, 250, 500, 750 and 1000; the done
    // == total case makes sure the final count is painted even when the total is not a multiple of
    // 250.
    if (done % 250 == 0 || done == total)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

TfStokExcelVeriAl::TfStokExcelVeriAl(QWidget *parent) : ui::Window(parent), ui(std::make_unique<Ui::fStokExcelVeriAl>())
{
    ui->setupUi(this);
    for (ui::Grid *g : {ui->cxGrid1, ui->cxGrid2}) {
        g->setDataSource(DM->Ds_Q_Stok);
        g->setReadOnly(true);
        g->setColumns({"STOK_KODU", "STOK_ADI", "BIRIM", "GRUBU", "KDV", "ISKONTO", "ALIS_FIYATI", "SATIS_FIYATI", "BARKOD"});
    }
    wire({{ui->bExcelSec, call(&TfStokExcelVeriAl::bExcelSecClick)},
          {ui->bExcelHazirla, call(&TfStokExcelVeriAl::bExcelHazirlaClick)},
          {ui->bCikis, closes}});
    ui->PageControl1->setCurrentIndex(0);
}

TfStokExcelVeriAl::~TfStokExcelVeriAl() = default;

void TfStokExcelVeriAl::bExcelSecClick()
{
    const QString path = QFileDialog::getOpenFileName(this);
    if (path.isEmpty())
        return;
    // A file that is no workbook reaches the error box with its name.
    const sheet::Workbook book = sheet::Workbook::open(path);
    if (ui::Msg::show(QStringLiteral("Aktarma işlemi başlayacak\rDevam edilsin mi ?"), QStringLiteral("Soru"),
                      QMessageBox::Question, QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;  // the opened file is let go with the book
    DM->importStock(book, [this](int done, int total) {
        ui->ProgressBar1->setMaximum(total);
        ui->ProgressBar1->setValue(done);
        ui->lbTotal->setText(QString::number(total));
        ui->lbNext->setText(QString::number(done));
        paintNow(done, total);
    });
    ui::Msg::info(QStringLiteral("İşlem Tamamlandı"));
}

void TfStokExcelVeriAl::bExcelHazirlaClick()
{
    const QString path = QFileDialog::getSaveFileName(this, QString(), QDir::home().filePath(QStringLiteral("Stok Listesi.xlsx")),
                                                      QStringLiteral("Excel (*.xlsx)"));
    if (path.isEmpty())
        return;
    DM->exportStock(path, [this](int done, int total) {
        ui->ProgressBar2->setMaximum(total);
        ui->ProgressBar2->setValue(done);
        paintNow(done, total);
    });
    // When sheet::show returns false, the saved path is shown in a box instead, with the
    // platform's separators.
    if (!sheet::show(path))
        ui::Msg::info(QStringLiteral("Dosya kaydedildi: %1").arg(QDir::toNativeSeparators(path)));
}
