#pragma once

#include "data/KasaDonanimi.h"
#include "platform/ui/Window.h"

#include <memory>

namespace Ui {
class F_KasaDonanimi;
}

// This till's hardware, kept beside the program in kasa.ini (not in the shared database): the
// receipt printer (where its bytes go, paper width, code page, the shop's heading) and the cash
// drawer on it. Each device has a page of its own. "Deneme Fişi Yazdır" prints a test slip with
// the choices on screen, saved or not; "Tamam" saves them.
class TF_KasaDonanimi : public ui::Window {
    Q_OBJECT
public:
    explicit TF_KasaDonanimi(QWidget *parent = nullptr);
    ~TF_KasaDonanimi() override;

    Ui::F_KasaDonanimi *form() const { return ui.get(); }

    void bTamamClick();
    void bDenemeClick();
    // The test slip's outcome, on screen.
    QString testResult() const;

private:
    void showSettings(const ReceiptPrinterSettings &printer, const CashDrawerSettings &drawer);
    // What is on screen; refuses a code page the system does not know.
    ReceiptPrinterSettings printerOnScreen() const;
    CashDrawerSettings drawerOnScreen() const;
    void followKind();

    std::unique_ptr<Ui::F_KasaDonanimi> ui;
};
