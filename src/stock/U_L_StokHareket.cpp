/*
 * Lists the movements of the current stock. The header labels follow Q_Stok, and Q_SH is shown
 * read-only in a grid with a filter row. Q_SH is opened with Q_Stok's data source as its master,
 * so it follows the current stock. Only opening-balance lines can be opened for editing, in
 * TF_Stok_Devir, and Q_SH is closed when the window closes.
 */
#include "stock/U_L_StokHareket.h"
#include "ui_U_L_StokHareket.h"

#include "data/U_DB.h"
#include "platform/ui/GridColumn.h"
#include "stock/U_F_Stok_Devir.h"

TL_StokHareket::TL_StokHareket(QWidget *parent) : ui::Window(parent), ui(std::make_unique<Ui::L_StokHareket>())
{
    ui->setupUi(this);
    setWindowState(Qt::WindowMaximized);
    bindFields(dataModule().stock().Ds_Q_Stok(), {{ui->lStokAdi, "STOK_ADI"}, {ui->lStokKodu, "STOK_KODU"}, {ui->lBakiye, "BAKIYE"}});
    ui->DBNavigator1->setup(dataModule().stock().Q_SH(), {ui::Navigator::First, ui::Navigator::Prior, ui::Navigator::Next, ui::Navigator::Last});

    ui::Grid *g = ui->gHareketler;
    g->setDataSource(dataModule().stock().Ds_Q_SH());
    g->setReadOnly(true);
    const QStringList shown = {"TARIH", "TURU", "CARI_ADI", "FIS_NO", "GIREN", "CIKAN", "KDV_TURU", "FIYAT",
                               "TUTAR", "ISKONTO", "ISKONTO_TUTAR", "KDV", "KDV_TUTAR", "ARA_TUTAR",
                               "GENEL_TUTAR", "ACIKLAMA"};
    const QStringList hidden = {"SN", "FRM_ID", "BASLIK_ID", "STOK_ID", "STOK_KODU", "STOK_ADI", "BIRIM",
                                "GRUBU", "BARKOD", "ALIS_FIYATI", "TURU_ID", "KDV_ID", "FATURA_FIYAT",
                                "FATURA_TUTAR", "CARI_ID", "CARI_KODU", "PER_ID", "KAR", "REC_ID"};
    // The shown fields come first, in their listed order. The hidden ones are still set as grid
    // columns, then turned invisible.
    g->setColumns(shown + hidden);
    for (const QString &f : hidden)
        g->column(f)->setVisible(false);
    g->column("GIREN")->setCaption(QStringLiteral("GIREN[+]"));
    g->column("CIKAN")->setCaption(QStringLiteral("CIKAN[-]"));
    g->setFilterRowVisible(true);

    wire({{ui->bDevirDuzenle, call(&TL_StokHareket::bDevirDuzenleClick)}, {ui->bCikis, closes}});
    closeOnClose(dataModule().stock().Q_SH());
    openMovements();
}

TL_StokHareket::~TL_StokHareket() = default;

void TL_StokHareket::openMovements()
{
    // The master is set before open(), so the very first read already follows Q_Stok's current
    // row.
    dataModule().stock().Q_SH()->setMasterSource(dataModule().stock().Ds_Q_Stok());
    dataModule().stock().Q_SH()->open();
}

// Only opening balances are edited here; document and sale lines belong to their windows.
void TL_StokHareket::bDevirDuzenleClick()
{
    ds::DataSet *sh = dataModule().stock().Q_SH();
    // Returns silently when Q_SH is closed or empty, or when the current line's TURU_ID is not the
    // opening-balance code; any other line is left to its own window.
    if (!sh->isActive() || sh->isEmpty() || sh->fieldByName("TURU_ID")->asInteger() != code(DocKind::OpeningBalance))
        return;
    ui::showModal<TF_Stok_Devir>(this, QStringLiteral("Stok Devir[+]"));
}
