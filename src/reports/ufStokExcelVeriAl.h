#pragma once

#include "platform/ui/Window.h"

#include <memory>

namespace Ui {
class fStokExcelVeriAl;
}

// The spreadsheet wizard, opened from the stock list on Q_Stok as the list left it: stock cards
// imported from a workbook (all or nothing), and the list as searched exported to a new one.
class TfStokExcelVeriAl : public ui::Window {
    Q_OBJECT
public:
    explicit TfStokExcelVeriAl(QWidget *parent = nullptr);
    ~TfStokExcelVeriAl() override;

    void bExcelSecClick();
    void bExcelHazirlaClick();

    std::unique_ptr<Ui::fStokExcelVeriAl> ui;
};
