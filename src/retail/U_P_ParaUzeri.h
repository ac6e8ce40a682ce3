#pragma once

#include "retail/PaymentDialog.h"

#include <memory>

namespace Ui {
class P_ParaUzeri;
}

// Cash and change: the cashier types the cash handed over (keys and banknotes append), the
// change is shown, and "Tamam" closes the sale as a cash sale of its total, as "Nakit [F12]"
// does. Cash below the total is refused. Esc and "Çıkış" close it without a change.
class TP_ParaUzeri : public PaymentDialog {
    Q_OBJECT
public:
    explicit TP_ParaUzeri(QWidget *parent = nullptr);
    ~TP_ParaUzeri() override;

    Ui::P_ParaUzeri *form() const { return ui.get(); }

protected:
    TDM::PaymentWay way() const override;
    double resultOf(const TDM::PaymentSplit &split) const override;

private:
    std::unique_ptr<Ui::P_ParaUzeri> ui;
};
