#include "stock/U_L_Grubu.h"
#include "ui_U_L_Grubu.h"

#include "data/U_DB.h"

TL_Grubu::TL_Grubu(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::L_Grubu>())
{
    ui->setupUi(this);
    ui->DBNavigator1->setup(DM->T_Grubu, {Navigator::Insert, Navigator::Delete, Navigator::Post, Navigator::Cancel});
    ui->cxGrid1->setDataSource(DM->Ds_T_Grubu);
    ui->cxGrid1->setColumns({QStringLiteral("GRUBU")});
    FormCreate();
}

// The table stays open afterwards: the stock card's drop-down lists read it.
TL_Grubu::~TL_Grubu() = default;

void TL_Grubu::FormCreate()
{
    DM->T_Grubu->open();
}
