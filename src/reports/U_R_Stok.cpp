#include "reports/U_R_Stok.h"
#include "ui_U_R_Stok.h"

#include "data/U_DB.h"
#include "platform/report/Designer.h"
#include "platform/report/Preview.h"
#include "reports/RaporFiltre.h"

TR_Stok::TR_Stok(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::R_Stok>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    connect(ui->bOnizle, &QPushButton::clicked, this, &TR_Stok::bOnizleClick);
    connect(ui->bDizayn, &QPushButton::clicked, this, &TR_Stok::bDizaynClick);
    connect(ui->bCikis, &QPushButton::clicked, this, &TR_Stok::bCikisClick);
    FormCreate();
}

TR_Stok::~TR_Stok() = default;

void TR_Stok::FormCreate()
{
    setROpsiyonItemIndex(0);
}

int TR_Stok::rOpsiyonItemIndex() const
{
    return ui->rStoktaOlan->isChecked() ? 1 : ui->rTumu->isChecked() ? 0 : -1;
}

void TR_Stok::setROpsiyonItemIndex(int index)
{
    (index == 1 ? ui->rStoktaOlan : ui->rTumu)->setChecked(true);
}

void TR_Stok::bOnizleClick()
{
    ds::DataSet *q = DM->rStok;
    q->close();
    q->sql().clear();
    q->sql() << QStringLiteral("SELECT * FROM T_STOK WHERE FRM_ID = :FRM_ID ");
    addFilterLines(q, ui->eStokKodu, ui->eStokAdi, ui->eBirimi, ui->eGrubu);
    // Stocks in stock come in the server's order, all stocks by name.
    if (rOpsiyonItemIndex() == 1)
        q->sql() << QStringLiteral("AND BAKIYE > 0 ");
    else
        q->sql() << QStringLiteral("ORDER BY STOK_ADI ");
    q->open();
    DM->r_Stok->prepare();
    rpt::showPreview(*DM->r_Stok, this);
}

// The designer sees whatever rows the query last held.
void TR_Stok::bDizaynClick()
{
    rpt::design(*DM->r_Stok, this);
}

void TR_Stok::bCikisClick()
{
    reject();
}
