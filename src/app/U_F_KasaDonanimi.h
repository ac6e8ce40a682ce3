#pragma once

#include "data/KasaDonanimi.h"
#include "platform/ui/Window.h"

#include <memory>

class TeraziEtiketAyar;

namespace Ui {
class F_KasaDonanimi;
}

// This till's hardware, kept beside the program in kasa.ini (not in the shared database): the
// receipt printer (where its bytes go, paper width, code page, the shop's heading), the cash
// drawer on it, and the scale codes and price labels (TeraziEtiketAyar). Each has a page of its
// own. "Deneme Fişi Yazdır" prints a test slip with the choices on screen, saved or not; "Tamam"
// checks every page, then saves them all.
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
    TeraziEtiketAyar *m_teraziEtiket = nullptr;
};
