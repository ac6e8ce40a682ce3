#pragma once

#include "documents/DocumentForm.h"

// The stock entry document: a purchase or a sales return, quantities in GIREN, printed as F_Alis.
class TF_Stok_Giris : public DocumentForm {
    Q_OBJECT
public:
    explicit TF_Stok_Giris(QWidget *parent = nullptr);

    // What the entry list's buttons do: with a kind (Purchase, SalesReturn), a new document of it
    // in the window; without, the window on the list's current document. Modal.
    static void open(QWidget *parent, std::optional<DocKind> newKind = std::nullopt);
};
