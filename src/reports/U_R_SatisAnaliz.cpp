/*
 * Sales analysis window: the constructor wires the preview, design and exit buttons and sets both
 * date boxes to today. Preview checks the period, opens the sales analysis query with the four
 * stock filters and the dates, points the report's dataset at that query, loads the template file
 * and shows the preview. Design opens the query without filters and loads the same template before
 * opening the designer. Both paths open the query before loadTemplate runs.
 */
#include "reports/U_R_SatisAnaliz.h"
#include "ui_U_R_SatisAnaliz.h"

#include "data/U_DB.h"
#include "platform/report/Designer.h"
#include "platform/report/Preview.h"
#include "platform/ui/Msg.h"
#include "platform/ProgramDir.h"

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
    dataModule().reports().dt_RaporDataSet()->setDataSet(dataModule().reports().Q_SatisAnaliz());
    dataModule().reports().rSatisAnaliz()->loadFromFile(platform::templateFile(QStringLiteral("rSatisAnaliz.fr3")));
}

void TR_SatisAnaliz::bOnizleClick()
{
    const QDate start = ui->dTarih1->date();
    const QDate end = ui->dTarih2->date();
    // Equal dates pass; only an end strictly before the start is refused, and the query is then
    // left untouched.
    if (end < start) {
        ui::Msg::info(QStringLiteral("Başlangıç tarihi bitiş tarihinden büyük !"));
        return;
    }
    dataModule().reports().openSalesAnalysis({ui->eStokKodu->text(), ui->eStokAdi->text(), ui->eBirimi->text(), ui->eGrubu->text()},
                          start, end);
    loadTemplate();
    rpt::prepareForPreview(*dataModule().reports().rSatisAnaliz());
    rpt::showPreview(*dataModule().reports().rSatisAnaliz(), this);
    // A year's sale lines' pages are not kept once they are no longer shown.
    dataModule().reports().rSatisAnaliz()->discardPages();
}

// The designer sees every valid sale line of the company.
void TR_SatisAnaliz::bDizaynClick()
{
    dataModule().reports().openSalesAnalysis();
    loadTemplate();
    rpt::design(*dataModule().reports().rSatisAnaliz(), this);
}
