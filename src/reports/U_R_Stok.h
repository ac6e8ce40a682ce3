#pragma once

#include "platform/ui/Window.h"

#include <memory>

namespace Ui {
class R_Stok;
}

// The stock report: filters over the stock cards, then the preview of the stock report.
class TR_Stok : public ui::Window {
    Q_OBJECT
public:
    explicit TR_Stok(QWidget *parent = nullptr);
    ~TR_Stok() override;

    void chooseFirstOption();
    void bOnizleClick();
    void bDizaynClick();

    // rOpsiyon: 0 "Tümü", 1 "Stokta Olan".
    int rOpsiyonItemIndex() const;
    void setROpsiyonItemIndex(int index);

    std::unique_ptr<Ui::R_Stok> ui;
};
