/*
 * Partial payment: it plugs the Partial way into PaymentDialog and shows the card share of the
 * split in the result box, while the base class handles typing and paying.
 */
#include "retail/U_P_Kismi.h"
#include "ui_U_P_Kismi.h"

#include <QKeyEvent>

TP_Kismi::TP_Kismi(QWidget *parent) : PaymentDialog(parent), ui(std::make_unique<Ui::P_Kismi>())
{
    ui->setupUi(this);
    setUp({ui->lSatisTutari, ui->eNakit, ui->ePos, ui->keypad, ui->bTamam, ui->bCikis});
}

TP_Kismi::~TP_Kismi() = default;

TDM::PaymentWay TP_Kismi::way() const
{
    return TDM::PaymentWay::Partial;
}

double TP_Kismi::resultOf(const TDM::PaymentSplit &split) const
{
    // The card part of the split, what is left after the cash.
    return split.card;
}

// Only "Çıkış" leaves without paying; a stray Esc keeps the amounts typed.
void TP_Kismi::keyPressEvent(QKeyEvent *event)
{
    // Esc is dropped before the base class sees it.
    if (event->key() == Qt::Key_Escape)
        return;
    PaymentDialog::keyPressEvent(event);
}
