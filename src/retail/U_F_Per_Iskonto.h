#pragma once

#include "platform/ui/Window.h"

#include <memory>

namespace Ui {
class F_Per_Iskonto;
}

// The whole-sale discount of the current retail sale: a value read as an amount of money
// ("Tutar", against the sale total as it reads now) or as a percent ("Yüzde "), given to every
// line of the sale by "Uygula" or Enter in the value box; the dialog then closes. A closed sale
// is refused when the dialog opens. There is no cancel button: the close box changes nothing.
class TF_Per_Iskonto : public ui::Window {
    Q_OBJECT
public:
    explicit TF_Per_Iskonto(QWidget *parent = nullptr);
    ~TF_Per_Iskonto() override;

    Ui::F_Per_Iskonto *form() const { return ui.get(); }

    void btnCalcClick();

private:
    std::unique_ptr<Ui::F_Per_Iskonto> ui;
};
