#pragma once

#include <QDialog>

#include <memory>

class QKeyEvent;

namespace Ui {
class L_Stok;
}
namespace ui {
class CoalescedCall;
}

// The stock list: browsing and searching the stock cards, and the picker that adds the chosen
// stock to the open entry document, exit document or retail sale.
class TL_Stok : public QDialog {
    Q_OBJECT
public:
    explicit TL_Stok(QWidget *parent = nullptr);
    ~TL_Stok() override;

    Ui::L_Stok *form() const { return ui.get(); }

    // The picker mode, kept as the text of the hidden label StokSevk: 1 entry document, 2 exit
    // document, 3 retail sale, anything else the plain list.
    void setPickerMode(int mode);
    int pickerMode() const;

    void FormCreate();
    void eAramaChange();
    void bYeniStokClick();
    void bStokDuzenleClick();
    void bStokSilClick();
    void bYenileClick();
    void bStokDetayClick();
    void bIlkKayitClick();
    void bSonKayitClick();
    void bFiltreKaydetClick();
    void bCikisClick();
    // Choosing the focused row: a new line in the caller's document, or the card in the plain list.
    void Aktar();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    bool hasFocusedRow() const;
    void gridKeyPressed(int row, QKeyEvent *event);

    std::unique_ptr<Ui::L_Stok> ui;
    ui::CoalescedCall *m_search;  // typing runs eAramaChange through it
    bool m_closed = false;
};
