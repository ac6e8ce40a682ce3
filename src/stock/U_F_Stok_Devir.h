#pragma once

#include "platform/ui/Window.h"

#include <memory>

namespace Ui {
class F_Stok_Devir;
}

// One opening-balance line of the current stock (the current row of Q_SH, started by
// TDM::newOpeningBalance or chosen in the movements list): its date, quantity, value and note.
// A line being typed is dropped without a question when the window closes.
class TF_Stok_Devir : public ui::Window {
    Q_OBJECT
public:
    explicit TF_Stok_Devir(QWidget *parent = nullptr);
    ~TF_Stok_Devir() override;

    Ui::F_Stok_Devir *form() const { return ui.get(); }

    void bKaydetClick();
    void bSilClick();

private:
    std::unique_ptr<Ui::F_Stok_Devir> ui;
};
