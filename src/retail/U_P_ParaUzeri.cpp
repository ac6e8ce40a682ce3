#include "retail/U_P_ParaUzeri.h"
#include "ui_U_P_ParaUzeri.h"

TP_ParaUzeri::TP_ParaUzeri(QWidget *parent) : PaymentDialog(parent), ui(std::make_unique<Ui::P_ParaUzeri>())
{
    ui->setupUi(this);
    setFixedSize(sizeHint().expandedTo(size()));
    for (QAbstractButton *banknote : {ui->cxButton3, ui->cxButton4, ui->cxButton5, ui->cxButton6, ui->cxButton7, ui->cxButton8})
        ui->Keypad1->addKey(banknote);
    setUp({ui->lSatisTutari, ui->eNakit, ui->ePos, ui->Keypad1, ui->cxButton1, ui->cxButton2});
}

TP_ParaUzeri::~TP_ParaUzeri() = default;

TDM::PaymentWay TP_ParaUzeri::way() const
{
    return TDM::PaymentWay::CashWithChange;
}

double TP_ParaUzeri::resultOf(const TDM::PaymentSplit &split) const
{
    return split.change;
}
