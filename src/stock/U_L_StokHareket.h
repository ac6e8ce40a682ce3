#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class L_StokHareket;
}

// Every movement line of the current stock, read-only; its opening-balance lines can be edited.
class TL_StokHareket : public QDialog {
    Q_OBJECT
public:
    explicit TL_StokHareket(QWidget *parent = nullptr);
    ~TL_StokHareket() override;

    Ui::L_StokHareket *form() const { return ui.get(); }

    void FormCreate();
    void bDevirDuzenleClick();
    void bCikisClick();

protected:
    void done(int result) override;

private:
    std::unique_ptr<Ui::L_StokHareket> ui;
};
