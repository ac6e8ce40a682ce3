#include "reports/U_R_SatisAnaliz.h"
#include "ui_U_R_SatisAnaliz.h"

#include "data/U_DB.h"
#include "platform/report/Designer.h"
#include "platform/report/Preview.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ProgramDir.h"
#include "reports/RaporFiltre.h"

#include <QDate>

TR_SatisAnaliz::TR_SatisAnaliz(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::R_SatisAnaliz>())
{
    ui->setupUi(this);
    connect(ui->bOnizle, &QPushButton::clicked, this, &TR_SatisAnaliz::bOnizleClick);
    connect(ui->bDizayn, &QPushButton::clicked, this, &TR_SatisAnaliz::bDizaynClick);
    connect(ui->bCikis, &QPushButton::clicked, this, &TR_SatisAnaliz::bCikisClick);
    FormCreate();
}

TR_SatisAnaliz::~TR_SatisAnaliz() = default;

void TR_SatisAnaliz::FormCreate()
{
    ui->dTarih1->setDate(QDate::currentDate());
    ui->dTarih2->setDate(QDate::currentDate());
}

// Valid (not cancelled) lines of document and retail sales of the company.
void TR_SatisAnaliz::baseStatement()
{
    ds::DataSet *q = DM->SQL;
    q->close();
    q->sql().clear();
    q->sql() << QStringLiteral("SELECT * FROM T_STOK_HAREKET WHERE REC_ID = 1 AND FRM_ID = :D_FRM_ID AND TURU_ID IN(3,5)");
    q->setParam(QStringLiteral("D_FRM_ID"), DM->Q_Firma->fieldByName(QStringLiteral("FRM_ID"))->asString());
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
    baseStatement();
    ds::DataSet *q = DM->SQL;
    addFilterLines(q, ui->eStokKodu, ui->eStokAdi, ui->eBirimi, ui->eGrubu);
    q->sql() << QStringLiteral("AND TARIH >= :D_TARIH1 AND TARIH <= :D_TARIH2 ORDER BY TARIH ");
    q->setParam(QStringLiteral("D_TARIH1"), start);
    q->setParam(QStringLiteral("D_TARIH2"), end);
    q->open();
    loadTemplate();
    DM->rSatisAnaliz->prepare();
    rpt::showPreview(*DM->rSatisAnaliz, this);
}

// The designer sees every valid sale line of the company.
void TR_SatisAnaliz::bDizaynClick()
{
    baseStatement();
    DM->SQL->open();
    loadTemplate();
    rpt::design(*DM->rSatisAnaliz, this);
}

void TR_SatisAnaliz::bCikisClick()
{
    reject();
}
