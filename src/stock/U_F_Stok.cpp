/*
 * Sets up the stock card over Q_Stok's current row and handles its buttons. Editors are bound to
 * Q_Stok fields, the unit and group lists read T_Birim and T_Grubu, and Enter in the listed fields
 * runs fieldEnter. Saving goes through saveStockCard; on a refusal, the editor of the refused
 * field takes the focus and the exception is passed on. The opening-balance button saves the card
 * before it starts a Q_SH line. Closing asks before Q_Stok's pending change is cancelled.
 */
#include "stock/U_F_Stok.h"
#include "ui_U_F_Stok.h"

#include "data/U_DB.h"
#include "platform/ui/Msg.h"
#include "platform/ui/TurkishUpperCase.h"
#include "stock/U_F_Stok_Devir.h"
#include "stock/U_L_Birim.h"
#include "stock/U_L_Grubu.h"

#include <QApplication>


TF_Stok::TF_Stok(QWidget *parent) : ui::Window(parent), ui(std::make_unique<Ui::F_Stok>())
{
    ui->setupUi(this);
    bindFields(dataModule().stock().Ds_Q_Stok(), {{ui->eStokKodu, "STOK_KODU"},     {ui->eStokAdi, "STOK_ADI"},
                               {ui->cBirim, "BIRIM"},            {ui->cGrubu, "GRUBU"},
                               {ui->eKdv, "KDV"},                {ui->eIskonto, "ISKONTO"},
                               {ui->eAlisFiyati, "ALIS_FIYATI"}, {ui->eSatisFiyati, "SATIS_FIYATI"},
                               {ui->eAciklama, "ACIKLAMA"},      {ui->eBarkod, "BARKOD"},
                               {ui->lSonAlis, "SON_ALIS"},       {ui->lSonSatis, "SON_SATIS"},
                               {ui->lBirimMaliyet, "BIRIM_MALIYET"}, {ui->lBakiye, "BAKIYE"},
                               {ui->cAlisKdv, "ALIS_KDV"},       {ui->cSatisKdv, "SATIS_KDV"},
                               {ui->cTeraziUrunu, "GRAMAJ"},     {ui->eKisaYolNo, "KISA_YOL"}});
    // The name field gets full Turkish upper-casing; the other text fields get the OnlyI mode
    // instead.
    ui->eStokAdi->setTurkishUpperCase(true);
    for (QLineEdit *e : {ui->eStokKodu, ui->eKdv, ui->eIskonto, ui->eAlisFiyati, ui->eSatisFiyati,
                         ui->eAciklama, ui->eBarkod})
        ui::TurkishUpperCase::install(e, ui::TurkishUpperCase::OnlyI);
    ui->cBirim->setListSource(dataModule().stock().Ds_T_Birim(), QStringLiteral("BIRIM"));
    ui->cGrubu->setListSource(dataModule().stock().Ds_T_Grubu(), QStringLiteral("GRUBU"));

    wire({{ui->bKodVer, call(&TF_Stok::bKodVerClick)},
          {ui->bKaydet, call(&TF_Stok::bKaydetClick)},
          {ui->bYeniStok, call(&TF_Stok::bYeniStokClick)},
          {ui->bDevirFisi, call(&TF_Stok::bDevirFisiClick)},
          {ui->bBirimListe, call(&TF_Stok::bBirimListeClick)},
          {ui->bGrupListe, call(&TF_Stok::bGrupListeClick)},
          {ui->bVazgec, closes},
          {ui->bCikis, closes}});
    onKey({ui->eStokKodu, ui->eStokAdi, ui->cBirim, ui->cGrubu, ui->eKdv, ui->eIskonto, ui->eAlisFiyati,
           ui->eSatisFiyati, ui->eAciklama, ui->eBarkod},
          Qt::Key_Return, call(&TF_Stok::fieldEnter));
    // When the window closes with a change pending on Q_Stok, this question is asked before the
    // change is cancelled.
    cancelOnClose(dataModule().stock().Q_Stok(), QStringLiteral(" Ekleme ya da güncelleme iptal edilecek! \r Devam edilsin mi? "));
    // Typing starts in the card's first field, new or edited alike.
    ui->eStokKodu->setFocus();
}

TF_Stok::~TF_Stok() = default;

// Enter in a field hands out a code to a card that has none, then moves on.
void TF_Stok::fieldEnter()
{
    bKodVerClick();
    focusNextChild();
}

void TF_Stok::bKodVerClick()
{
    // A card that already has a code keeps it, so both the button and Enter leave it alone.
    if (!ui->eStokKodu->text().isEmpty())
        return;
    const QString stokKodu = dataModule().stock().nextStockCode();
    // edit() is called only when the row is not already being edited, so an appended card stays in
    // its insert.
    if (!dataModule().stock().Q_Stok()->isEditing())
        dataModule().stock().Q_Stok()->edit();
    dataModule().stock().Q_Stok()->fieldByName("STOK_KODU")->setAsString(stokKodu);
    // Once the code is filled in, typing moves on to the name.
    ui->eStokAdi->setFocus();
}

void TF_Stok::bKaydetClick()
{
    try {
        dataModule().stock().saveStockCard();
    } catch (const TDM::StockCardRefused &refused) {
        // The refused value's editor takes the focus, so the fix is typed where it is needed.
        for (ui::DBEdit *e : {ui->eStokKodu, ui->eStokAdi, ui->eKdv, ui->eIskonto, ui->eAlisFiyati, ui->eSatisFiyati,
                              ui->eKisaYolNo})
            if (e->fieldName() == refused.field)
                e->setFocus();
        throw;
    }
}

void TF_Stok::bYeniStokClick()
{
    if (dataModule().stock().Q_Stok()->isEditing())
        ui::Msg::stop(QStringLiteral("Önce Stok Kartını Kaydediniz"));
    dataModule().stock().Q_Stok()->append();
    ui->eStokKodu->setFocus();
}

void TF_Stok::bDevirFisiClick()
{
    // A refused card throws out of here, so no opening-balance line is started for a card that was
    // not saved.
    bKaydetClick();
    dataModule().stock().newOpeningBalance();
    ui::showModal<TF_Stok_Devir>(this, QStringLiteral("Stok Devir[+]"));
}

void TF_Stok::bBirimListeClick()
{
    QWidget *owner = this;
    // The owner is the top-level window named "AnaMenu" when there is one (the last one found, if
    // several), and otherwise this card.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("AnaMenu"))
            owner = w;
    ui::showModal<TL_Birim>(owner, QStringLiteral("Stok Birim Tanımları"));
}

void TF_Stok::bGrupListeClick()
{
    ui::showModal<TL_Grubu>(this);
}
