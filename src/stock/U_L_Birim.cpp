/*
 * Shows the stock units table T_Birim in a grid with a full navigator (moving, insert, delete,
 * edit, post, cancel, refresh), and opens the table only after the grid and navigator are bound to
 * it.
 */
#include "stock/U_L_Birim.h"
#include "ui_U_L_Birim.h"

#include "data/U_DB.h"

TL_Birim::TL_Birim(QWidget *parent) : ui::Window(parent), ui(std::make_unique<Ui::L_Birim>())
{
    ui->setupUi(this);
    ui->DBNavigator1->setup(dataModule().stock().T_Birim(), {ui::Navigator::First, ui::Navigator::Prior, ui::Navigator::Next, ui::Navigator::Last, ui::Navigator::Insert, ui::Navigator::Delete, ui::Navigator::Edit, ui::Navigator::Post, ui::Navigator::Cancel, ui::Navigator::Refresh});
    ui->gBirimler->setDataSource(dataModule().stock().Ds_T_Birim());
    
    openUnits();
}

// The table stays open afterwards: the stock card's drop-down lists read it.
TL_Birim::~TL_Birim() = default;

void TL_Birim::openUnits()
{
    dataModule().stock().T_Birim()->open();
}
