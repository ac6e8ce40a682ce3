#pragma once

#include "platform/ui/Window.h"

#include <memory>

namespace Ui {
class L_Cari;
}

// The account list: the company's accounts (Q_Cari), read-only, with new, edit and delete.
// The opener sets the caption.
class TL_Cari : public ui::Window {
    Q_OBJECT
public:
    explicit TL_Cari(QWidget *parent = nullptr);
    ~TL_Cari() override;

    Ui::L_Cari *form() const { return ui.get(); }

    void openAccounts();
    void bYeniClick();
    void bDuzenleClick();
    void bYenileClick();  // "Sil"

private:
    bool hasRow() const;

    std::unique_ptr<Ui::L_Cari> ui;
};
