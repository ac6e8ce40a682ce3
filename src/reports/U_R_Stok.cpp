/*
 * Stock report window: the constructor removes the maximize button, wires preview, design and
 * exit, and checks the "all" option. Preview opens the stock report query with the four filter
 * texts and whether only cards in stock are wanted, then prepares and shows the report. Design
 * opens the designer without reopening the query.
 */
#include "reports/U_R_Stok.h"
#include "ui_U_R_Stok.h"

#include "data/U_DB.h"
#include "platform/report/Designer.h"
#include "platform/report/Preview.h"

TR_Stok::TR_Stok(QWidget *parent) : ui::Window(parent), ui(std::make_unique<Ui::R_Stok>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    wire({{ui->bOnizle, call(&TR_Stok::bOnizleClick)}, {ui->bDizayn, call(&TR_Stok::bDizaynClick)}, {ui->bCikis, closes}});
    chooseFirstOption();
}

TR_Stok::~TR_Stok() = default;

void TR_Stok::chooseFirstOption()
{
    setROpsiyonItemIndex(0);
}

int TR_Stok::rOpsiyonItemIndex() const
{
    // When neither option is checked the result is -1, which bOnizleClick treats like 0, meaning
    // all cards.
    return ui->rStoktaOlan->isChecked() ? 1 : ui->rTumu->isChecked() ? 0 : -1;
}

// Any index but 1, -1 included, checks rTumu.
void TR_Stok::setROpsiyonItemIndex(int index)
{
    (index == 1 ? ui->rStoktaOlan : ui->rTumu)->setChecked(true);
}

void TR_Stok::bOnizleClick()
{
    dataModule().reports().openStockReport({ui->eStokKodu->text(), ui->eStokAdi->text(), ui->eBirimi->text(), ui->eGrubu->text()},
                        rOpsiyonItemIndex() == 1);
    rpt::prepareForPreview(*dataModule().reports().r_Stok());
    rpt::showPreview(*dataModule().reports().r_Stok(), this);
    // A hundred thousand cards' pages are not kept once they are no longer shown.
    dataModule().reports().r_Stok()->discardPages();
}

// The designer sees whatever rows the query last held.
void TR_Stok::bDizaynClick()
{
    rpt::design(*dataModule().reports().r_Stok(), this);
}
