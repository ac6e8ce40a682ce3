#include "app/U_L_Ayar.h"
#include "ui_U_L_Ayar.h"

#include "data/U_DB.h"

TL_Ayar::TL_Ayar(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::L_Ayar>())
{
    ui->setupUi(this);
    for (ui::DBEdit *e : findChildren<ui::DBEdit *>())
        e->bind(DM->Ds_T_Ayar, e->objectName().mid(1));  // eM_STOK_GIRIS edits M_STOK_GIRIS
    for (ui::DBCheckBox *c : findChildren<ui::DBCheckBox *>())
        c->bind(DM->Ds_T_Ayar, c->objectName().mid(1));
    ui->cBIRIM->bind(DM->Ds_T_Ayar, QStringLiteral("BIRIM"));
    ui->cBIRIM->setListSource(DM->Ds_T_Birim, QStringLiteral("BIRIM"));
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TL_Ayar::BitBtn1Click);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &TL_Ayar::BitBtn2Click);
    FormCreate();
}

TL_Ayar::~TL_Ayar() = default;

void TL_Ayar::FormCreate()
{
    DM->T_Birim->open();
}

// Saving makes everything pending in the transaction durable, not only the settings.
void TL_Ayar::BitBtn1Click()
{
    if (!DM->T_Ayar->isEditing())
        DM->T_Ayar->edit();
    DM->T_Ayar->post();
    DM->Isle.commitRetaining();
    accept();
}

void TL_Ayar::BitBtn2Click()
{
    reject();
}

// Leaving without "&Tamam" drops what was typed, so no half-edited settings row is left behind.
void TL_Ayar::done(int result)
{
    if (result != QDialog::Accepted && DM->T_Ayar->isEditing())
        DM->T_Ayar->cancel();
    QDialog::done(result);
}
