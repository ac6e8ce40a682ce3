/*
 * The stock exit document window: a DocumentForm on the exit Side with its cancel button wired,
 * plus the exit list's entry point, which picks the caption from the kind and opens the window
 * modally through openWindow.
 */
#include "documents/U_F_Stok_Cikis.h"
#include "ui_DocumentForm.h"

#include "platform/ui/Msg.h"

#include <QPushButton>

namespace {

// In order: Sale for "Yeni", the exit picker, quantities in CIKAN at width 50, no rate captions,
// the F_Satis report and layout, and the poF_Satis pop-up.
const DocumentForm::Side kExit{DocKind::Sale, PickerMode::ExitDocument, "CIKAN", 50, false, "F_Satis", "poF_Satis",
                               QSize(1132, 744)};

} // namespace

TF_Stok_Cikis::TF_Stok_Cikis(QWidget *parent) : DocumentForm(kExit, parent)
{
    wire({{form()->bFaturaIptal, call(&TF_Stok_Cikis::bFaturaIptalClick)}});
}

void TF_Stok_Cikis::open(QWidget *parent, std::optional<DocKind> newKind)
{
    QString caption = QStringLiteral("[Düzenle/İncele]-STOK ÇIKIŞ FİŞİ");
    // No kind keeps the edit caption, Sale gets the plain new caption, and any other kind
    // (PurchaseReturn from the list) is shown as a purchase return.
    if (newKind == DocKind::Sale)
        caption = QStringLiteral("[YENİ]-STOK ÇIKIŞ FİŞİ");
    else if (newKind)
        caption = QStringLiteral("[YENİ]-STOK ÇIKIŞ FİŞİ -- ALIŞ İADE");
    openWindow<TF_Stok_Cikis>(parent, newKind, caption);
}

void TF_Stok_Cikis::bFaturaIptalClick()
{
    // The check reads REC_ID of the header's current row, the document this window shows.
    if (dataModule().documents().Q_Stok_Baslik()->fieldByName(QStringLiteral("REC_ID"))->asInteger() == code(RecordState::Cancelled))
        ui::Msg::stop(QStringLiteral("Fiş zaten iptal edilmiş"));
    ui::Msg::confirm(QStringLiteral("Fiş İptal edilecek !!\rOnaylıyor musunuz?"));
    dataModule().documents().cancelDocument();
    // accept goes through DocumentForm::done, so the close rules still run after the cancel.
    accept();
}
