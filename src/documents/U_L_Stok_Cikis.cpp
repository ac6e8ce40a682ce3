/*
 * The exit document list: the shared TL_Stok_Fis list, fed the exit side's grid columns, its two
 * new-document buttons and the exit window's open function.
 */
#include "documents/U_L_Stok_Cikis.h"
#include "ui_U_L_Stok_Cikis.h"

#include "documents/U_F_Stok_Cikis.h"

TL_Stok_Cikis::TL_Stok_Cikis(QWidget *parent)
    : TL_Stok_Fis(TDM::DocumentSide::Exit, parent), ui(std::make_unique<Ui::L_Stok_Cikis>())
{
    ui->setupUi(this);
    // A width of 0 keeps the grid's default; the id columns get a narrow 20 or 21.
    setUp({ui->gFisler,
           {{"BASLIK_ID", 21}, {"CARI_ID", 20},   {"KDV_ID", 20},       {"FRM_ID", 20},     {"TURU_ID", 20},
            {"TARIH", 0},      {"FIS_NO", 0},     {"CARI_ADI", 266},    {"ACIKLAMA", 103},  {"TURU", 37},
            {"KDV_TURU", 67},  {"CARI_KODU", 72}, {"TUTAR", 0},         {"KDV", 28},        {"ISKONTO", 58},
            {"ARA_TUTAR", 76}, {"GENEL_TUTAR", 88}, {"REC_ID", 0}},
           {{ui->bYeni, DocKind::Sale},
            {ui->bAlisIade, DocKind::PurchaseReturn}},
           ui->bDuzenle, ui->bYenile, ui->bFirst, ui->bLast, ui->bExit,
           "L_Satis.ini",
           &TF_Stok_Cikis::open});
}

TL_Stok_Cikis::~TL_Stok_Cikis() = default;
