#pragma once

#include "data/Codes.h"
#include "platform/ui/Window.h"

#include <memory>

class QKeyEvent;

namespace Ui {
class L_Stok;
}
namespace ui {
class CoalescedCall;
}

// The stock list: browsing and searching the stock cards, and the picker that adds the chosen
// stock to the open entry document, exit document or retail sale. Q_Stok is closed when the list
// closes, which ends its search.
class TL_Stok : public ui::Window {
    Q_OBJECT
public:
    explicit TL_Stok(QWidget *parent = nullptr);
    ~TL_Stok() override;

    Ui::L_Stok *form() const { return ui.get(); }

    // How a document or the sale picks a stock: the list as the picker of `mode`, captioned
    // "Stok Listesi", modally over `owner`; true when a stock was picked (its line added).
    static bool pick(QWidget *owner, PickerMode mode);

    // The opener sets the mode before showing the list; the hidden label StokSevk shows it.
    void setPickerMode(PickerMode mode);
    PickerMode pickerMode() const { return m_mode; }

    void openCards();
    void eAramaChange();
    void bYeniStokClick();
    void bStokDuzenleClick();
    void bStokSilClick();
    void bYenileClick();
    void bStokDetayClick();
    void bIlkKayitClick();
    void bSonKayitClick();
    void bFiltreKaydetClick();
    void bExcelClick();
    // Price labels of the chosen rows or the whole list (TF_Etiket).
    void bEtiketClick();
    // The STOK_IDs of the rows chosen in the grid, in list order; the focused row's when none is.
    QList<int> selectedStockIds() const;
    // Choosing the focused row: a new line in the caller's document, or the card in the plain list.
    void Aktar();

private:
    bool hasFocusedRow() const;
    void gridKeyPressed(QKeyEvent *event);

    std::unique_ptr<Ui::L_Stok> ui;
    PickerMode m_mode = PickerMode::List;
    ui::CoalescedCall *m_search;  // typing runs eAramaChange through it
};
