#pragma once

#include "platform/ui/Window.h"

#include <memory>

namespace Ui {
class R_SatisAnaliz;
}

// The sales analysis: valid sale lines of a period, filtered by stock, in the sales analysis report.
class TR_SatisAnaliz : public ui::Window {
    Q_OBJECT
public:
    explicit TR_SatisAnaliz(QWidget *parent = nullptr);
    ~TR_SatisAnaliz() override;

    void startWithToday();
    void bOnizleClick();
    void bDizaynClick();

    std::unique_ptr<Ui::R_SatisAnaliz> ui;

private:
    void loadTemplate();
};
