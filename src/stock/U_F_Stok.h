#pragma once

#include "data/U_DB.h"
#include "platform/ui/Window.h"

#include <memory>

namespace Ui {
class F_Stok;
}

// The stock card: edits the current row of Q_Stok, hands out stock codes from the settings
// counter and starts the stock's opening balance. It saves on its own (TDM::CardScope): opened
// over a pending document or sale, saving or abandoning it leaves the work behind it pending.
class TF_Stok : public ui::Window {
    Q_OBJECT
public:
    explicit TF_Stok(QWidget *parent = nullptr);
    ~TF_Stok() override;

    Ui::F_Stok *form() const { return ui.get(); }

    void bKodVerClick();
    void bKaydetClick();
    void bYeniStokClick();
    void bDevirFisiClick();
    void bBirimListeClick();
    void bGrupListeClick();

private:
    void fieldEnter();

    TDM::CardScope card{dataModule()};  // first made, last gone: the whole window works in it
    std::unique_ptr<Ui::F_Stok> ui;
};
