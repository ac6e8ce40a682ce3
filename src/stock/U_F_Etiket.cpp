/*
 * Runs the price-label window. The constructor chooses the default scope and output. bOnizleClick
 * gives in-store barcodes when asked, has the stock module build the label report for the chosen
 * ids, and opens that report in the preview.
 */
#include "stock/U_F_Etiket.h"
#include "ui_U_F_Etiket.h"

#include "data/Etiket.h"
#include "data/U_DB.h"
#include "platform/ProgramDir.h"
#include "platform/report/Preview.h"
#include "platform/ui/Msg.h"

TF_Etiket::TF_Etiket(QWidget *parent, const QList<int> &selected)
    : ui::Window(parent), ui(std::make_unique<Ui::F_Etiket>()), m_selected(selected)
{
    ui->setupUi(this);
    ui->rSecili->setText(QStringLiteral("Seçili satırlar (%1)").arg(selected.size()));
    // With no rows chosen, the "selected rows" option is disabled and the whole list is used.
    ui->rSecili->setEnabled(!selected.isEmpty());
    // One row chosen is usually just where the cursor stands: the whole list is the likelier wish.
    (selected.size() > 1 ? ui->rSecili : ui->rTumu)->setChecked(true);
    (readLabelSettings(platform::programDir()).toPrinter ? ui->rYazici : ui->rSayfa)->setChecked(true);
    wire({{ui->bOnizle, call(&TF_Etiket::bOnizleClick)}, {ui->bCikis, closes}});
}

TF_Etiket::~TF_Etiket() = default;

void TF_Etiket::bOnizleClick()
{
    // nullopt tells the stock module to use the whole list as searched, not a set of ids.
    const std::optional<QList<int>> ids = ui->rSecili->isChecked() ? std::optional(m_selected) : std::nullopt;
    if (ui->cBarkodVer->isChecked())
        dataModule().stock().giveStoreBarcodes(ids);
    rpt::Report *labels = dataModule().stock().preparePriceLabels(ids, ui->rYazici->isChecked());
    // A report counts as empty when it has no pages, or has one page with no texts.
    if (labels->pages().empty() || (labels->pages().size() == 1 && labels->page(0).texts.empty()))
        ui::Msg::stop(QStringLiteral("Etiketi basılacak stok yok."));
    rpt::showPreview(*labels, this);
}
