#pragma once

#include "platform/ui/Window.h"

#include <memory>

namespace Ui {
class L_Grubu;
}

// The stock groups a card can choose from, edited in place. Changes go into the shared transaction; the next commit keeps them.
class TL_Grubu : public ui::Window {
    Q_OBJECT
public:
    explicit TL_Grubu(QWidget *parent = nullptr);
    ~TL_Grubu() override;

    Ui::L_Grubu *form() const { return ui.get(); }
    void openGroups();

private:
    std::unique_ptr<Ui::L_Grubu> ui;
};
