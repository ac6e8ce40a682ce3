/*
 * Edits the single settings row through widgets bound by name, plus the till name, which lives in
 * a file beside the program rather than in the row. bTamamClick() checks the quantity format and
 * the till name before anything is saved. The unit combo lists the units table that openUnits()
 * opens.
 */
#include "app/U_L_Ayar.h"
#include "ui_U_L_Ayar.h"

#include "app/U_F_KasaDonanimi.h"
#include "data/Baglanti.h"
#include "data/U_DB.h"
#include "platform/dataset/Format.h"
#include "platform/ProgramDir.h"
#include "platform/dataset/Refusal.h"

TL_Ayar::TL_Ayar(QWidget *parent) : ui::Window(parent), ui(std::make_unique<Ui::L_Ayar>())
{
    ui->setupUi(this);
    // Every edit and check box is bound this way, so a new setting needs only a widget named with
    // one leading letter before its field name.
    for (ui::DBEdit *e : findChildren<ui::DBEdit *>())
        e->bind(dataModule().settings().Ds_T_Ayar(), e->objectName().mid(1));  // eM_STOK_GIRIS edits M_STOK_GIRIS
    for (ui::DBCheckBox *c : findChildren<ui::DBCheckBox *>())
        c->bind(dataModule().settings().Ds_T_Ayar(), c->objectName().mid(1));
    ui->cBIRIM->bind(dataModule().settings().Ds_T_Ayar(), QStringLiteral("BIRIM"));
    ui->cBIRIM->setListSource(dataModule().stock().Ds_T_Birim(), QStringLiteral("BIRIM"));
    // The till's devices are set per till, beside the program, in a window of their own.
    wire({{ui->bTamam, call(&TL_Ayar::bTamamClick)},
          {ui->bKasaDonanimi, [this] { ui::showModal<TF_KasaDonanimi>(this); }},
          {ui->bCikis, closes}});
    cancelOnClose(dataModule().settings().T_Ayar());
    // The till's name lives beside the program, not in the shared settings row.
    ui->eKasa->setText(dataModule().settings().tillName());
    openUnits();
}

TL_Ayar::~TL_Ayar() = default;

void TL_Ayar::openUnits()
{
    dataModule().stock().T_Birim()->open();
}

// Saving makes everything pending in the transaction durable, not only the settings.
void TL_Ayar::bTamamClick()
{
    if (!ds::patternShowsNumber(dataModule().settings().T_Ayar()->fieldByName(QStringLiteral("FORMAT_MIKTAR"))->asString())) {
        ui->eFORMAT_MIKTAR->setFocus();
        throw ds::Refusal(QStringLiteral("Miktar formatı bir sayı göstermiyor; örneğin #,##0.### yazın."));
    }
    // Trimmed and uppercased before it is checked and compared, so " kasa1 " is handled as
    // "KASA1".
    const QString kasa = ui->eKasa->text().trimmed().toUpper();
    // The second argument is true for a server database, where the header says a till name is
    // required.
    if (const QString problem = tillNameProblem(kasa, !db::isLocalPath(dataModule().connection().params().database)); !problem.isEmpty()) {
        ui->eKasa->setFocus();
        throw ds::Refusal(problem);
    }
    // The row is saved before the till name is written, so a failed file write below still leaves
    // the saved settings in place.
    dataModule().save(dataModule().settings().T_Ayar());
    if (kasa != dataModule().settings().tillName()) {
        if (!writeTillName(platform::programDir(), kasa))
            throw ds::Refusal(QStringLiteral("Kasa adı %1 dosyasına yazılamadı; dosyanın yazılabilir olduğunu "
                                             "denetleyin.")
                                  .arg(connectionSettingsFile(platform::programDir())));
        // Memory is updated only after the file write succeeded, so the two never disagree.
        dataModule().settings().setTillName(kasa);
    }
    accept();
}
