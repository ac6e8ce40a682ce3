#include "documents/U_F_Cari.h"
#include "ui_U_F_Cari.h"

#include "platform/ui/Msg.h"

TF_Cari::TF_Cari(QWidget *parent) : ui::Window(parent), ui(std::make_unique<Ui::F_Cari>())
{
    ui->setupUi(this);
    bindFields(dataModule().documents().Ds_Q_Cari(), {{ui->eCariAdi, "CARI_ADI"},
                               {ui->eVergiNo, "VERGI_NO"},
                               {ui->eVergiDairesi, "VERGI_DAIRESI"},
                               {ui->eAdres, "ADRES"},
                               {ui->eAdres2, "ADRES2"},
                               {ui->eAciklama, "ACIKLAMA"}});
    ui->eCariAdi->setTurkishUpperCase(true);
    wire({{ui->bKaydet, call(&TF_Cari::bKaydetClick)}, {ui->bVazgec, closes}, {ui->bCikis, closes}});
    onKey({ui->eCariAdi, ui->eVergiNo, ui->eVergiDairesi, ui->eAdres, ui->eAdres2, ui->eAciklama}, Qt::Key_Return,
          [this] { focusNextChild(); });
    cancelOnClose(dataModule().documents().Q_Cari());
    // Typing starts in the name, the one field an account needs.
    ui->eCariAdi->setFocus();
}

TF_Cari::~TF_Cari() = default;

void TF_Cari::newAccount(QWidget *owner)
{
    // Read in Isle, before the card's own transaction begins, so the list outlives the card.
    if (!dataModule().documents().Q_Cari()->isActive())
        dataModule().documents().Q_Cari()->open();
    TF_Cari F_Cari(owner);
    dataModule().documents().Q_Cari()->insert();
    F_Cari.setWindowTitle(QStringLiteral("[Yeni]-Cari Kart"));
    F_Cari.exec();
}

void TF_Cari::editAccount(QWidget *owner)
{
    ui::showModal<TF_Cari>(owner, QStringLiteral("[D]-Cari Kart"));
}

// Only an empty name is refused; the account's post commits it (the data module's rule).
void TF_Cari::bKaydetClick()
{
    if (ui->eCariAdi->text().isEmpty()) {
        ui::Msg::info(QStringLiteral("Cari Adı zorunlu alandır"));
        ui->eCariAdi->setFocus();
        throw ds::Abort{};
    }
    TDM::postRow(dataModule().documents().Q_Cari());
}
