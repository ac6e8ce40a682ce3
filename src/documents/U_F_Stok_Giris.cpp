/*
 * The stock entry document window: a DocumentForm on the entry Side without the cancel button,
 * plus the entry list's entry point, which picks the caption from the kind and opens the window
 * modally.
 */
#include "documents/U_F_Stok_Giris.h"
#include "ui_DocumentForm.h"

namespace {

// Purchase for "Yeni", the entry picker, quantities in GIREN at width 61, with the rate captions
// shown.
const DocumentForm::Side kEntry{DocKind::Purchase, PickerMode::EntryDocument, "GIREN", 61, true, "F_Alis", "poAlis",
                                QSize(1136, 741)};

} // namespace

TF_Stok_Giris::TF_Stok_Giris(QWidget *parent) : DocumentForm(kEntry, parent)
{
    form()->bFaturaIptal->hide();  // only exit documents are cancelled
}

void TF_Stok_Giris::open(QWidget *parent, std::optional<DocKind> newKind)
{
    QString caption = QStringLiteral("[Düzenle/İncele]-STOK GİRİŞ FİŞİ");
    // Purchase is the plain new caption; any other kind (SalesReturn) is marked as a sales return.
    if (newKind == DocKind::Purchase)
        caption = QStringLiteral("[YENİ]-STOK GİRİŞ FİŞİ");
    else if (newKind)
        caption = QStringLiteral("[YENİ]-STOK GİRİŞ FİŞİ --SATIŞ İADE");
    openWindow<TF_Stok_Giris>(parent, newKind, caption);
}
