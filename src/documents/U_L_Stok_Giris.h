#pragma once

#include "documents/U_L_Stok_Fis.h"

#include <memory>

namespace Ui {
class L_Stok_Giris;
}

// The entry document list: purchases and sales returns, newest first. Opening it marks the
// document state clean; closing it closes the header dataset.
class TL_Stok_Giris : public TL_Stok_Fis {
    Q_OBJECT
public:
    explicit TL_Stok_Giris(QWidget *parent = nullptr);
    ~TL_Stok_Giris() override;

    Ui::L_Stok_Giris *form() const { return ui.get(); }

private:
    std::unique_ptr<Ui::L_Stok_Giris> ui;
};
