/*
 * Lists the retail sale headers of the data module's Q_Perakende_Baslik in a read-only grid with a
 * filter row, whose column layout is restored from an ini file in the program directory. The sale
 * screen opens modally for a new sale or for the focused row, each time after the data module has
 * prepared that sale (startSale or reviewSale), because the screen works on the same current row.
 * Reprints go through the shared ReceiptPrinter; `m_printing` keeps the sales this list asked for,
 * so its failed and printed signals, which carry other screens' receipts too, are answered only
 * for those.
 */
#include "retail/U_L_Perakende.h"
#include "ui_U_L_Perakende.h"

#include "app/Pictures.h"
#include "data/U_DB.h"
#include "platform/ProgramDir.h"
#include "platform/dataset/Refusal.h"
#include "platform/ui/Msg.h"
#include "retail/FisYazici.h"
#include "retail/U_F_Perakende.h"

#include <QTableView>

TL_Perakende::TL_Perakende(QWidget *parent) : ui::Window(parent), ui(std::make_unique<Ui::L_Perakende>())
{
    ui->setupUi(this);
    Pictures::mark({{ui->bYeni, "+", QColor(0x2c, 0xa0, 0x2c)},
                    {ui->bDuzenle, "…", QColor(0x1f, 0x77, 0xb4)},
                    {ui->bYenile, "↻", QColor(0x17, 0xbe, 0xcf)},
                    {ui->bFisYazdir, "▤", QColor(0x8c, 0x56, 0x4b)},
                    {ui->bFirst, "|◀", QColor(0x7f, 0x7f, 0x7f)},
                    {ui->bLast, "▶|", QColor(0x7f, 0x7f, 0x7f)},
                    {ui->bExit, "ÇKŞ", QColor(0x40, 0x40, 0x40)}},
                   32);

    ui::Grid *g = ui->gSatislar;
    g->setDataSource(dataModule().sale().Ds_Q_Perakende_Baslik());
    g->setReadOnly(true);
    g->setColumns({"PER_ID", "FRM_ID", "TARIH", "SAAT", "TUTAR", "KASA_TUTAR", "POS_TUTAR", "TURU_ID", "TURU",
                   "TAHSILAT_TURU", "KDV_TURU", "KDV_ID", "BEKLET", "FIS_NO", "ACIKLAMA", "TAHSILAT_TURU_ID"});
    g->setFilterRowVisible(true);
    // White and silver rows, a dark purple selection and silver bold headers.
    g->setRowColors(QColor(Qt::white), QColor(0xc0, 0xc0, 0xc0));
    g->view()->setStyleSheet(QStringLiteral("QTableView { selection-background-color: #400040; selection-color: white; }"
                                            "QHeaderView::section { background-color: silver; font-weight: bold; }"));
    g->setLayoutFile(platform::programDir() + QStringLiteral("/ini/L_Perakende.ini"));
    // A double click runs the same guarded check and opening as the "Düzenle" button.
    connect(g, &ui::Grid::cellDoubleClicked, this, guard(call(&TL_Perakende::bDuzenleClick)));

    wire({{ui->bYeni, call(&TL_Perakende::bYeniClick)},
          {ui->bDuzenle, call(&TL_Perakende::bDuzenleClick)},
          {ui->bYenile, call(&TL_Perakende::bYenileClick)},
          {ui->bFisYazdir, call(&TL_Perakende::bFisYazdirClick)},
          {ui->bFirst, call(&TL_Perakende::bFirstClick)},
          {ui->bLast, call(&TL_Perakende::bLastClick)},
          {ui->bExit, closes}});
    connect(&ReceiptPrinter::instance(), &ReceiptPrinter::failed, this, [this](int perId, const QString &text) {
        // removeOne is true only for a sale this list sent, so a receipt that failed on the sale
        // screen shows no box here.
        if (m_printing.removeOne(perId))
            guarded([&] { ui::Msg::info(QStringLiteral("Fiş yazdırılamadı: %1").arg(text)); });
    });
    connect(&ReceiptPrinter::instance(), &ReceiptPrinter::printed, this, [this](int perId) { m_printing.removeOne(perId); });
    openSales();
}

TL_Perakende::~TL_Perakende() = default;

void TL_Perakende::openSales()
{
    ui->ToolBar1->setFocus();
    // The dataset is opened before restoreLayout and first, so both act on loaded rows.
    dataModule().sale().Q_Perakende_Baslik()->open();
    ui->gSatislar->restoreLayout();
    dataModule().sale().Q_Perakende_Baslik()->first();
}

void TL_Perakende::openSale(const QString &caption)
{
    ui::showModal<TF_Perakende>(this, caption);
}

void TL_Perakende::bYeniClick()
{
    dataModule().sale().startSale();
    openSale(QStringLiteral("[Yeni]-Perakende Satış Fişi"));
}

// Without a sale there is nothing to show, and a line scanned there would belong to no sale.
void TL_Perakende::bDuzenleClick()
{
    ds::DataSet *h = dataModule().sale().Q_Perakende_Baslik();
    if (!h->isActive() || h->isEmpty() || h->recNo() < 1)
        return;
    // An unpaid sale is this till's while it is open here; another till that has it says so.
    dataModule().sale().reviewSale();
    openSale(QStringLiteral("[İncele]-Perakende Satış Fişi"));
}

void TL_Perakende::bYenileClick()
{
    ds::DataSet *h = dataModule().sale().Q_Perakende_Baslik();
    // A closed or empty dataset has no row to read again.
    if (h->isActive() && !h->isEmpty())
        h->refresh();
}

void TL_Perakende::bFisYazdirClick()
{
    ds::DataSet *h = dataModule().sale().Q_Perakende_Baslik();
    if (!h->isActive() || h->isEmpty())
        return;
    // The refusal is thrown to the guarded caller, and no print job is started for an unpaid sale.
    if (!dataModule().sale().saleClosed())
        throw ds::Refusal(QStringLiteral("Fiş yalnızca ödenmiş satış için yazdırılır."));
    const int perId = h->fieldByName(QStringLiteral("PER_ID"))->asInteger();
    // True asks for the copy marking.
    ReceiptPrinter::instance().printSale(perId, true);
    // Each id sent is kept until printed or failed removes it.
    m_printing << perId;
}

void TL_Perakende::bFirstClick()
{
    dataModule().sale().Q_Perakende_Baslik()->first();
    // The focus goes to the grid so the keys that follow move through the list.
    ui->gSatislar->view()->setFocus();
}

void TL_Perakende::bLastClick()
{
    dataModule().sale().Q_Perakende_Baslik()->last();
    ui->gSatislar->view()->setFocus();
}
