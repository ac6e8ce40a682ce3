#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class F_Stok_Devir;
}

// Starts an opening-balance line (kind 6, "Devir") for the current stock in Q_SH and leaves it
// in insert state for the caller: the stock card opens TF_Stok_Devir on it, the import posts it.
void StokDevirYeni();

// One opening-balance line of the current stock: its date, quantity, value and note.
class TF_Stok_Devir : public QDialog {
    Q_OBJECT
public:
    explicit TF_Stok_Devir(QWidget *parent = nullptr);
    ~TF_Stok_Devir() override;

    Ui::F_Stok_Devir *form() const { return ui.get(); }

    void bKaydetClick();
    void bVazgecClick();
    void bSilClick();
    void bCikisClick();

protected:
    void done(int result) override;

private:
    std::unique_ptr<Ui::F_Stok_Devir> ui;
};
