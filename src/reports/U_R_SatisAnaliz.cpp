#include "reports/U_R_SatisAnaliz.h"
#include "ui_U_R_SatisAnaliz.h"

#include "data/U_DB.h"
#include "platform/report/Designer.h"
#include "platform/report/Preview.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ProgramDir.h"

#include <QDate>

TR_SatisAnaliz::TR_SatisAnaliz(QWidget *parent) : ui::Window(parent), ui(std::make_unique<Ui::R_SatisAnaliz>())
{
    ui->setupUi(this);
    wire({{ui->bOnizle, call(&TR_SatisAnaliz::bOnizleClick)},
          {ui->bDizayn, call(&TR_SatisAnaliz::bDizaynClick)},
          {ui->bCikis, closes}});
    startWithToday();
}

TR_SatisAnaliz::~TR_SatisAnaliz() = default;

void TR_SatisAnaliz::startWithToday()
{
    ui->dTarih1->setDate(QDate::currentDate());
    ui->dTarih2->setDate(QDate::currentDate());
}

void TR_SatisAnaliz::loadTemplate()
{
    DM->dt_RaporDataSet->setDataSet(DM->SQL);
    DM->rSatisAnaliz->loadFromFile(ui::programDir() + QStringLiteral("/rapor/rSatisAnaliz.fr3"));
}

void TR_SatisAnaliz::bOnizleClick()
{
    const QDate start = ui->dTarih1->date();
    const QDate end = ui->dTarih2->date();
    if (end < start) {
        ui::Msg::info(QStringLiteral("Başlangıç tarihi bitiş tarihinden büyük !"));
        return;
    }
    DM->openSalesAnalysis({ui->eStokKodu->text(), ui->eStokAdi->text(), ui->eBirimi->text(), ui->eGrubu->text()},
                          start, end);
    loadTemplate();
    DM->rSatisAnaliz->prepare();
    rpt::showPreview(*DM->rSatisAnaliz, this);
}

// The designer sees every valid sale line of the company.
void TR_SatisAnaliz::bDizaynClick()
{
    DM->openSalesAnalysis();
    loadTemplate();
    rpt::design(*DM->rSatisAnaliz, this);
}
