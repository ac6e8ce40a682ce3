#include "stock/U_F_Stok_Devir.h"
#include "ui_U_F_Stok_Devir.h"

#include "data/U_DB.h"
#include "platform/ui/Msg.h"

TF_Stok_Devir::TF_Stok_Devir(QWidget *parent) : ui::Window(parent), ui(std::make_unique<Ui::F_Stok_Devir>())
{
    ui->setupUi(this);
    bindFields(DM->Ds_Q_Stok, {{ui->lStokKodu, "STOK_KODU"}, {ui->lStokAdi, "STOK_ADI"}, {ui->lBakiye, "BAKIYE"}});
    bindFields(DM->Ds_Q_SH, {{ui->eTarih, "TARIH"}, {ui->eDevir, "GIREN"}, {ui->eFiyat, "FIYAT"},
                             {ui->eAciklama, "ACIKLAMA"}});
    wire({{ui->bKaydet, call(&TF_Stok_Devir::bKaydetClick)},
          {ui->bSil, call(&TF_Stok_Devir::bSilClick)},
          {ui->bVazgec, closes},
          {ui->bCikis, closes}});
    cancelOnClose(DM->Q_SH);
    ui->eDevir->setFocus();
}

TF_Stok_Devir::~TF_Stok_Devir() = default;

void TF_Stok_Devir::bKaydetClick()
{
    ds::DataSet *sh = DM->Q_SH;
    if (ui->eDevir->text().isEmpty())
        ui::Msg::stop(QStringLiteral("Devir fişinde Devir Miktarı zorunludur"));
    // A new line is stored first, then posted once more so the database computes it as stored.
    if (sh->state() == ds::DataSet::Insert)
        sh->post();
    DM->save(sh);
    const QVariant sn = sh->fieldByName("SN")->value();
    // The balance shown is the one the database computed, read back with the stock row.
    DM->Q_Stok->refresh();
    sh->locate(QStringLiteral("SN"), sn);
}

void TF_Stok_Devir::bSilClick()
{
    ui::Msg::confirm(QStringLiteral("Stok hareketi silinecek!\rOnaylıyor musunuz?"));
    DM->removeAndSave(DM->Q_SH);
    DM->Q_Stok->refresh();
    accept();
}
