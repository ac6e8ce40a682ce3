#include "stock/U_F_Stok_Devir.h"
#include "ui_U_F_Stok_Devir.h"

#include "data/U_DB.h"
#include "platform/ui/Msg.h"

#include <QDate>

void StokDevirYeni()
{
    ds::DataSet *sh = DM->Q_SH;
    ds::DataSet *stok = DM->Q_Stok;
    sh->setMasterSource(DM->Ds_Q_Stok);
    sh->open();
    sh->append();
    sh->fieldByName("TARIH")->setAsDate(QDate::currentDate());
    sh->fieldByName("KDV")->setAsString(stok->fieldByName("KDV")->asString());
    sh->fieldByName("FIYAT")->setAsString(stok->fieldByName("ALIS_FIYATI")->asString());
    sh->fieldByName("FIS_NO")->setAsString(QStringLiteral("Devir"));
    sh->fieldByName("TURU")->setAsString(QStringLiteral("Devir"));
    sh->fieldByName("TURU_ID")->setAsInteger(6);
    // Only an explicit "False" means the purchase price is without VAT.
    const bool haric = stok->fieldByName("ALIS_KDV")->asString() == QLatin1String("False");
    sh->fieldByName("KDV_ID")->setAsInteger(haric ? 1 : 2);
    sh->fieldByName("KDV_TURU")->setAsString(haric ? QStringLiteral("Hariç") : QStringLiteral("Dahil"));
}

TF_Stok_Devir::TF_Stok_Devir(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::F_Stok_Devir>())
{
    ui->setupUi(this);
    ui->lStokKodu->bind(DM->Ds_Q_Stok, QStringLiteral("STOK_KODU"));
    ui->lStokAdi->bind(DM->Ds_Q_Stok, QStringLiteral("STOK_ADI"));
    ui->lBakiye->bind(DM->Ds_Q_Stok, QStringLiteral("BAKIYE"));
    ui->eTarih->bind(DM->Ds_Q_SH, QStringLiteral("TARIH"));
    ui->eDevir->bind(DM->Ds_Q_SH, QStringLiteral("GIREN"));
    ui->eFiyat->bind(DM->Ds_Q_SH, QStringLiteral("FIYAT"));
    ui->eAciklama->bind(DM->Ds_Q_SH, QStringLiteral("ACIKLAMA"));
    connect(ui->bKaydet, &QPushButton::clicked, this, &TF_Stok_Devir::bKaydetClick);
    connect(ui->bVazgec, &QPushButton::clicked, this, &TF_Stok_Devir::bVazgecClick);
    connect(ui->bSil, &QPushButton::clicked, this, &TF_Stok_Devir::bSilClick);
    connect(ui->bCikis, &QPushButton::clicked, this, &TF_Stok_Devir::bCikisClick);
    ui->eDevir->setFocus();
}

TF_Stok_Devir::~TF_Stok_Devir() = default;

void TF_Stok_Devir::bKaydetClick()
{
    ds::DataSet *sh = DM->Q_SH;
    if (ui->eDevir->text().isEmpty())
        ui::Msg::stop(QStringLiteral("Devir fişinde Devir Miktarı zorunludur"));
    if (sh->state() == ds::DataSet::Insert)
        sh->post();
    sh->edit();
    sh->post();
    const QVariant sn = sh->fieldByName("SN")->value();
    DM->Isle.commitRetaining();
    // The balance shown is the one the database computed, read back with the stock row.
    DM->Q_Stok->refresh();
    sh->locate(QStringLiteral("SN"), sn);
}

void TF_Stok_Devir::bVazgecClick()
{
    reject();
}

void TF_Stok_Devir::bSilClick()
{
    ui::Msg::confirm(QStringLiteral("Stok hareketi silinecek!\rOnaylıyor musunuz?"));
    DM->Q_SH->remove();
    DM->Isle.commitRetaining();
    DM->Q_Stok->refresh();
    accept();
}

void TF_Stok_Devir::bCikisClick()
{
    reject();
}

// However the window closes, a line being typed is dropped without a question.
void TF_Stok_Devir::done(int result)
{
    if (DM->Q_SH->isActive() && DM->Q_SH->isEditing())
        DM->Q_SH->cancel();
    QDialog::done(result);
}
