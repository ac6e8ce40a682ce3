#pragma once

#include "documents/DocumentForm.h"

// The stock exit document: a sale or a purchase return, quantities in CIKAN, printed as F_Satis;
// it can also be cancelled.
class TF_Stok_Cikis : public DocumentForm {
    Q_OBJECT
public:
    explicit TF_Stok_Cikis(QWidget *parent = nullptr);

    // What the exit list's buttons do: with a kind (Sale, PurchaseReturn), a new document of it
    // in the window; without, the window on the list's current document. Modal.
    static void open(QWidget *parent, std::optional<DocKind> newKind = std::nullopt);

    // "Fatura İptal": the document stays, marked cancelled, committed with all that is pending.
    void bFaturaIptalClick();
};
