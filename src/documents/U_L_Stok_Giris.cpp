/*
 * The entry document list: the shared TL_Stok_Fis list on the entry side, with its columns, its
 * purchase and sales-return buttons, and the entry window's open function.
 */
#include "documents/U_L_Stok_Giris.h"
#include "ui_U_L_Stok_Giris.h"

#include "documents/U_F_Stok_Giris.h"

TL_Stok_Giris::TL_Stok_Giris(QWidget *parent)
    : TL_Stok_Fis(TDM::DocumentSide::Entry, parent), ui(std::make_unique<Ui::L_Stok_Giris>())
{
    ui->setupUi(this);
    // Every width here is 0, so each column keeps the grid's default until the layout file
    // restores the saved widths.
    setUp({ui->gFisler,
           {{"BASLIK_ID", 0}, {"FRM_ID", 0},      {"TARIH", 0},         {"FIS_NO", 0},     {"CARI_ADI", 0},
            {"ACIKLAMA", 0},  {"TURU_ID", 0},     {"TURU", 0},          {"KDV_TURU", 0},   {"KDV_ID", 0},
            {"CARI_KODU", 0}, {"CARI_ID", 0},     {"TUTAR", 0},         {"KDV", 0},        {"ISKONTO", 0},
            {"ARA_TUTAR", 0}, {"GENEL_TUTAR", 0}, {"TUTAR_2", 0},       {"YAZI", 0},       {"VERGI_NO", 0},
            {"VARGI_DAIRESI", 0}, {"ADRES", 0},   {"ADRES2", 0}},
           {{ui->bYeniAlisFisi, DocKind::Purchase},
            {ui->bSatisIade, DocKind::SalesReturn}},
           ui->bDuzenle, ui->bYenile, ui->bFirst, ui->bLast, ui->bExit,
           "L_Alis.ini",
           &TF_Stok_Giris::open});
}

TL_Stok_Giris::~TL_Stok_Giris() = default;
