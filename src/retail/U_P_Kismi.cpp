#include "retail/U_P_Kismi.h"
#include "ui_U_P_Kismi.h"

#include <QKeyEvent>

TP_Kismi::TP_Kismi(QWidget *parent) : PaymentDialog(parent), ui(std::make_unique<Ui::P_Kismi>())
{
    ui->setupUi(this);
    setUp({ui->lSatisTutari, ui->eNakit, ui->ePos, ui->Keypad1, ui->bTamam, ui->bCikis});
}

TP_Kismi::~TP_Kismi() = default;

double TP_Kismi::resultFor(double cash, double total) const
{
    return kurus(total - cash);
}

// Negative cash would put more than the total on the card.
bool TP_Kismi::takes(double cash, double total) const
{
    return cash >= 0 && cash <= total;
}

TDM::SalePayment TP_Kismi::payment(double cash, double total) const
{
    return {QStringLiteral("Kısmı"), true, cash, kurus(total - cash)};
}

// Only "Çıkış" leaves without paying; a stray Esc keeps the amounts typed.
void TP_Kismi::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        return;
    PaymentDialog::keyPressEvent(event);
}
