#pragma once

#include "platform/ui/Window.h"

#include <memory>

namespace Ui {
class L_Ayar;
}

// The settings window: numbering prefixes and counters, the quantity format, the default unit
// and the VAT defaults of the one settings row, and this till's name (kept beside the program in
// baglanti.ini, required on a server). Leaving without "&Tamam" drops what was typed,
// so no half-edited settings row is left behind.
class TL_Ayar : public ui::Window {
    Q_OBJECT
public:
    explicit TL_Ayar(QWidget *parent = nullptr);
    ~TL_Ayar() override;

    void openUnits();
    void bTamamClick();


private:
    std::unique_ptr<Ui::L_Ayar> ui;
};
