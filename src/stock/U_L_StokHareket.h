#pragma once

#include "platform/ui/Window.h"

#include <memory>

namespace Ui {
class L_StokHareket;
}

// Every movement line of the current stock, read-only; its opening-balance lines can be edited.
class TL_StokHareket : public ui::Window {
    Q_OBJECT
public:
    explicit TL_StokHareket(QWidget *parent = nullptr);
    ~TL_StokHareket() override;

    Ui::L_StokHareket *form() const { return ui.get(); }

    void openMovements();
    void bDevirDuzenleClick();


private:
    std::unique_ptr<Ui::L_StokHareket> ui;
};
