#pragma once

#include "platform/ui/Window.h"

#include <memory>

namespace Ui {
class L_Perakende;
}

// The list of the company's retail sales: starts a new sale or opens the chosen one on the sale
// screen. It shows the data module's Q_Perakende_Baslik and leaves it open when it closes.
class TL_Perakende : public ui::Window {
    Q_OBJECT
public:
    explicit TL_Perakende(QWidget *parent = nullptr);
    ~TL_Perakende() override;

    Ui::L_Perakende *form() const { return ui.get(); }

    void openSales();
    void bYeniClick();
    void bDuzenleClick();  // also a double click on a row; nothing on an empty list
    void bYenileClick();   // reads the focused row again
    // Prints the focused paid sale's receipt again, marked as a copy; an unpaid sale has none.
    // A printer that fails says so in a box.
    void bFisYazdirClick();
    void bFirstClick();
    void bLastClick();

private:
    void openSale(const QString &caption);

    std::unique_ptr<Ui::L_Perakende> ui;
    QList<int> m_printing;  // sales whose copies this list sent
};
