#pragma once

#include "retail/PaymentDialog.h"

#include <memory>

namespace Ui {
class P_Kismi;
}

// A sale paid partly in cash and partly by card: the cashier types the cash part, the card part
// (the rest of the total) is shown, and "Tamam" closes the sale with both. Cash below 0 or above
// the total is refused. "Çıkış" closes it without a change; Esc does nothing here.
class TP_Kismi : public PaymentDialog {
    Q_OBJECT
public:
    explicit TP_Kismi(QWidget *parent = nullptr);
    ~TP_Kismi() override;

    Ui::P_Kismi *form() const { return ui.get(); }

protected:
    TDM::PaymentWay way() const override;
    double resultOf(const TDM::PaymentSplit &split) const override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::unique_ptr<Ui::P_Kismi> ui;
};
