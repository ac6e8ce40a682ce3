#include "app/U_L_Ayar.h"
#include "ui_U_L_Ayar.h"

#include "data/Baglanti.h"
#include "data/U_DB.h"
#include "platform/dataset/Format.h"
#include "platform/ui/ProgramDir.h"
#include "platform/ui/Refusal.h"

TL_Ayar::TL_Ayar(QWidget *parent) : ui::Window(parent), ui(std::make_unique<Ui::L_Ayar>())
{
    ui->setupUi(this);
    for (ui::DBEdit *e : findChildren<ui::DBEdit *>())
        e->bind(DM->Ds_T_Ayar, e->objectName().mid(1));  // eM_STOK_GIRIS edits M_STOK_GIRIS
    for (ui::DBCheckBox *c : findChildren<ui::DBCheckBox *>())
        c->bind(DM->Ds_T_Ayar, c->objectName().mid(1));
    ui->cBIRIM->bind(DM->Ds_T_Ayar, QStringLiteral("BIRIM"));
    ui->cBIRIM->setListSource(DM->Ds_T_Birim, QStringLiteral("BIRIM"));
    wire({{ui->bTamam, call(&TL_Ayar::bTamamClick)}, {ui->bCikis, closes}});
    cancelOnClose(DM->T_Ayar);
    // The till's name lives beside the program, not in the shared settings row.
    ui->eKasa->setText(DM->Kasa);
    openUnits();
}

TL_Ayar::~TL_Ayar() = default;

void TL_Ayar::openUnits()
{
    DM->T_Birim->open();
}

// Saving makes everything pending in the transaction durable, not only the settings.
void TL_Ayar::bTamamClick()
{
    if (!ds::patternShowsNumber(DM->T_Ayar->fieldByName(QStringLiteral("FORMAT_MIKTAR"))->asString())) {
        ui->eFORMAT_MIKTAR->setFocus();
        throw ui::Refusal(QStringLiteral("Miktar formatı bir sayı göstermiyor; örneğin #,##0.### yazın."));
    }
    const QString kasa = ui->eKasa->text().trimmed().toUpper();
    if (const QString problem = tillNameProblem(kasa, !db::isLocalPath(DM->DB.params().database)); !problem.isEmpty()) {
        ui->eKasa->setFocus();
        throw ui::Refusal(problem);
    }
    DM->save(DM->T_Ayar);
    if (kasa != DM->Kasa) {
        if (!writeTillName(ui::programDir(), kasa))
            throw ui::Refusal(QStringLiteral("Kasa adı %1 dosyasına yazılamadı; dosyanın yazılabilir olduğunu "
                                             "denetleyin.")
                                  .arg(connectionSettingsFile(ui::programDir())));
        DM->Kasa = kasa;
    }
    accept();
}
