#pragma once

#include "platform/ui/Window.h"

#include <memory>

namespace Ui {
class F_Stok;
}

// The stock card: edits the current row of Q_Stok, hands out stock codes from the settings
// counter and starts the stock's opening balance. Opened over a pending document or sale, it
// guards the work behind it, so abandoning the card undoes only what the card did.
class TF_Stok : public ui::Window {
    Q_OBJECT
public:
    explicit TF_Stok(QWidget *parent = nullptr);
    ~TF_Stok() override;

    Ui::F_Stok *form() const { return ui.get(); }

    // Opened for editing: the focus rests on the toolbar, no field is being typed into.
    void focusToolBar();

    void bKodVerClick();
    void bKaydetClick();
    void bYeniStokClick();
    void bDevirFisiClick();
    void bBirimListeClick();
    void bGrupListeClick();

private:
    void fieldEnter();

    std::unique_ptr<Ui::F_Stok> ui;
};
