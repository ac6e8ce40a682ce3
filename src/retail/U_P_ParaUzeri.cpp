/*
 * Sets up the cash-and-change payment dialog on PaymentDialog: the six banknote buttons become
 * extra keypad keys, and the two overrides tell the base class to record CashWithChange and to
 * report the split's change.
 */
#include "retail/U_P_ParaUzeri.h"
#include "ui_U_P_ParaUzeri.h"

TP_ParaUzeri::TP_ParaUzeri(QWidget *parent) : PaymentDialog(parent), ui(std::make_unique<Ui::P_ParaUzeri>())
{
    ui->setupUi(this);
    setFixedSize(sizeHint().expandedTo(size()));
    for (QAbstractButton *banknote : {ui->bPara5, ui->bPara10, ui->bPara20, ui->bPara50, ui->bPara100, ui->bPara200})
        ui->keypad->addKey(banknote);
    setUp({ui->lSatisTutari, ui->eNakit, ui->ePos, ui->keypad, ui->bTamam, ui->bCikis});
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
