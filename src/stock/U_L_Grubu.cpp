/*
 * Shows the stock groups table T_Grubu as a single GRUBU column with a navigator limited to
 * insert, delete, post and cancel, and opens the table after the grid is bound.
 */
#include "stock/U_L_Grubu.h"
#include "ui_U_L_Grubu.h"

#include "data/U_DB.h"

TL_Grubu::TL_Grubu(QWidget *parent) : ui::Window(parent), ui(std::make_unique<Ui::L_Grubu>())
{
    ui->setupUi(this);
    ui->DBNavigator1->setup(dataModule().stock().T_Grubu(), {ui::Navigator::Insert, ui::Navigator::Delete, ui::Navigator::Post, ui::Navigator::Cancel});
    ui->gGruplar->setDataSource(dataModule().stock().Ds_T_Grubu());
    ui->gGruplar->setColumns({QStringLiteral("GRUBU")});
    openGroups();
}

// The table stays open afterwards: the stock card's drop-down lists read it.
TL_Grubu::~TL_Grubu() = default;

void TL_Grubu::openGroups()
{
    dataModule().stock().T_Grubu()->open();
}
