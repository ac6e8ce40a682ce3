#include "stock/U_L_Birim.h"
#include "ui_U_L_Birim.h"

#include "data/U_DB.h"

TL_Birim::TL_Birim(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::L_Birim>())
{
    ui->setupUi(this);
    ui->DBNavigator1->setup(DM->T_Birim, {Navigator::First, Navigator::Prior, Navigator::Next, Navigator::Last, Navigator::Insert, Navigator::Delete, Navigator::Edit, Navigator::Post, Navigator::Cancel, Navigator::Refresh});
    ui->cxGrid1->setDataSource(DM->Ds_T_Birim);
    
    FormCreate();
}

// The table stays open afterwards: the stock card's drop-down lists read it.
TL_Birim::~TL_Birim() = default;

void TL_Birim::FormCreate()
{
    DM->T_Birim->open();
}
