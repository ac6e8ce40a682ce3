#pragma once

#include "platform/ui/Window.h"

#include <memory>

namespace Ui {
class L_Birim;
}

// The stock units a card can choose from, edited in place. Changes go into the shared transaction; the next commit keeps them.
class TL_Birim : public ui::Window {
    Q_OBJECT
public:
    explicit TL_Birim(QWidget *parent = nullptr);
    ~TL_Birim() override;

    Ui::L_Birim *form() const { return ui.get(); }
    void openUnits();

private:
    std::unique_ptr<Ui::L_Birim> ui;
};
