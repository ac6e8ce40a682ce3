#pragma once

#include "platform/ui/Window.h"

#include <memory>

class ScanBurst;

namespace Ui {
class F_Perakende;
}

// The point-of-sale screen: rings up the data module's current retail sale (the current row of
// Q_Perakende_Baslik) by barcode, by the stock list and by the quantity buttons, pays it and
// starts the next sale at once, holds it or deletes it. It owns no dataset. The opener starts
// or takes up the sale through the data module (TDM::startSale, TDM::reviewSale), which gives
// it its document state, and sets the caption; the close rule reads the state.
class TF_Perakende : public ui::Window {
    Q_OBJECT
public:
    explicit TF_Perakende(QWidget *parent = nullptr);
    ~TF_Perakende() override;

    Ui::F_Perakende *form() const { return ui.get(); }

    // Puts the focus into the barcode field.
    void Barkod();

    void eBarkodEnter();
    void bNakitClick();
    void bKartClick();
    void bKismiClick();
    void bParaUzeriClick();
    void bSatisBekletClick();
    void bSilClick();
    void bStokEkleClick();
    void bHareketSilClick();
    void bIptalEksiBirClick();
    void bIskontoClick();
    void bYeniStokKartiClick();
    void quantityClick(double quantity);
    void stepClick(int step);
    // The drawer by its key, for a user with the right; recorded.
    void bCekmeceClick();
    // Prints again the receipt that did not come out.
    void bFisYazdirClick();
    // The close rule; true when the window may close.
    bool FormCloseQuery();
    // A code read by the barcode reader, wherever the focus was: scanned through the barcode field.
    void takeScan(const QString &code);

    // The red line beside the barcode field: "Tanımsız barkod!" until the next scan.
    QString notice() const;
    // The printer's line: what went wrong with the last receipt, until one prints; empty when
    // none is shown.
    QString printerNotice() const;

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showNotice(const QString &text);
    void clearNotice();
    // The note can be typed into only while the sale is not paid.
    void followSale();
    void escapeClick();
    void receiptFailed(int perId, const QString &text);
    void receiptPrinted(int perId);

    std::unique_ptr<Ui::F_Perakende> ui;
    ScanBurst *m_burst = nullptr;
    // The stock list just closed on a pick: an Esc pressed next was meant for the list.
    bool m_picked = false;
    int m_unprinted = 0;  // the sale whose receipt did not come out, 0 for none
};
