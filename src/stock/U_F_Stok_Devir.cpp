#include "stock/U_F_Stok_Devir.h"
#include "ui_U_F_Stok_Devir.h"

#include "data/U_DB.h"
#include "platform/ui/Msg.h"

TF_Stok_Devir::TF_Stok_Devir(QWidget *parent) : ui::Window(parent), ui(std::make_unique<Ui::F_Stok_Devir>())
{
    ui->setupUi(this);
    bindFields(dataModule().stock().Ds_Q_Stok(), {{ui->lStokKodu, "STOK_KODU"}, {ui->lStokAdi, "STOK_ADI"}, {ui->lBakiye, "BAKIYE"}});
    bindFields(dataModule().stock().Ds_Q_SH(), {{ui->eTarih, "TARIH"}, {ui->eDevir, "GIREN"}, {ui->eFiyat, "FIYAT"},
                             {ui->eAciklama, "ACIKLAMA"}});
    wire({{ui->bKaydet, call(&TF_Stok_Devir::bKaydetClick)},
          {ui->bSil, call(&TF_Stok_Devir::bSilClick)},
          {ui->bVazgec, closes},
          {ui->bCikis, closes}});
    cancelOnClose(dataModule().stock().Q_SH());
    ui->eDevir->setFocus();
}

TF_Stok_Devir::~TF_Stok_Devir() = default;

void TF_Stok_Devir::bKaydetClick()
{
    ds::DataSet *sh = dataModule().stock().Q_SH();
    if (ui->eDevir->text().isEmpty())
        ui::Msg::stop(QStringLiteral("Devir fişinde Devir Miktarı zorunludur"));
    // A new line is stored first, then posted once more so the database computes it as stored.
    if (sh->state() == ds::DataSet::Insert)
        sh->post();
    dataModule().save(sh);
    const QVariant sn = sh->fieldByName("SN")->value();
    // The balance shown is the one the database computed, read back with the stock row.
    dataModule().stock().Q_Stok()->refresh();
    sh->locate(QStringLiteral("SN"), sn);
}

void TF_Stok_Devir::bSilClick()
{
    ui::Msg::confirm(QStringLiteral("Stok hareketi silinecek!\rOnaylıyor musunuz?"));
    dataModule().removeAndSave(dataModule().stock().Q_SH());
    dataModule().stock().Q_Stok()->refresh();
    accept();
}
