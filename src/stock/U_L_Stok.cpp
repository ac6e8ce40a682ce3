/*
 * Runs the stock list over Q_Stok, both as a browser and as a picker for a document or a sale.
 * Typing in the search box goes through m_search to eAramaChange, which calls searchStock with the
 * column and the starts-with or contains choice kept in the settings row. Each row action first
 * calls hasFocusedRow, which flushes any waiting search so the row matches the text typed. Aktar
 * then either opens the card (List mode) or adds a stock line for m_mode and accepts. Q_Stok is
 * reopened when the list is built and closed when it closes.
 */
#include "stock/U_L_Stok.h"
#include "ui_U_L_Stok.h"

#include "data/U_DB.h"
#include "platform/ui/CoalescedCall.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/GridColumn.h"
#include "platform/ui/Msg.h"
#include "platform/ProgramDir.h"
#include "platform/ui/TurkishUpperCase.h"
#include "stock/U_F_Etiket.h"
#include "stock/U_F_Stok.h"
#include "stock/U_L_StokHareket.h"
#include "stock/ufStokExcelVeriAl.h"

#include <QKeyEvent>
#include <QTableView>

TL_Stok::TL_Stok(QWidget *parent) : ui::Window(parent), ui(std::make_unique<Ui::L_Stok>())
{
    ui->setupUi(this);
    // StokSevk stays hidden; setPickerMode uses it only to hold the mode's code.
    ui->StokSevk->setVisible(false);
    ui::TurkishUpperCase::install(ui->eArama);
    ui->eArama->setMaxLength(TDM::kMaxStockSearch);

    ui->rFilter->setItems({QStringLiteral("Stok Adı"), QStringLiteral("Stok Kodu"), QStringLiteral("Grubu"),
                           QStringLiteral("Barkod")});
    ui->rFilter->setColumns(4);
    ui->rOpsiyon->setItems({QStringLiteral("Başlar"), QStringLiteral("İçerir")});
    ui->rOpsiyon->setColumns(2);
    // The item order matters: eAramaChange casts the filter index to TDM::StockColumn, and option
    // index 0 ("Başlar") means starts-with.
    bindFields(dataModule().settings().Ds_T_Ayar(), {{ui->rFilter, "STOK_ARA"}, {ui->rOpsiyon, "STOK_ARA_OPSIYON"}});
    // The settings row is shared by every window: a choice is stored as it is made, not left
    // in edit behind the list.
    for (ui::DBRadioGroup *choice : {ui->rFilter, ui->rOpsiyon})
        connect(choice, &ui::DBRadioGroup::itemChosen, this, guard([] { dataModule().settings().keepSettings(); }));

    ui::Grid *g = ui->gStok;
    g->setDataSource(dataModule().stock().Ds_Q_Stok());
    g->setReadOnly(true);
    g->setColumns({"STOK_ID", "BARKOD", "STOK_KODU", "STOK_ADI", "BIRIM", "GIREN", "CIKAN", "BAKIYE", "GRUBU", "KDV",
                   "ISKONTO", "SON_ALIS", "SON_SATIS", "ALIS_FIYATI", "SATIS_FIYATI", "ACIKLAMA", "FRM_ID", "DEVIR"});
    g->column("GIREN")->setCaption(QStringLiteral("GIREN [+]"));
    g->column("CIKAN")->setCaption(QStringLiteral("CIKAN [-]"));
    // The footer shows a row count under the name column and money-formatted sums under GIREN,
    // CIKAN and BAKIYE.
    g->column("STOK_ADI")->setWidth(250)->setSummary(ui::GridColumn::Summary::Count);
    for (const char *f : {"GIREN", "CIKAN", "BAKIYE"})
        g->column(QString::fromLatin1(f))->setSummary(ui::GridColumn::Summary::Sum, kMoneyFormat);
    g->setFooterVisible(true);
    // Several rows may be chosen, for their price labels.
    g->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    g->setRowColors(QColor(Qt::lightGray), QColor(Qt::white));
    // The column layout is kept in ini/L_Stok.ini under the program directory; openCards restores
    // it.
    g->setLayoutFile(platform::programDir() + QStringLiteral("/ini/L_Stok.ini"));
    connect(g, &ui::Grid::cellDoubleClicked, this, guard(call(&TL_Stok::Aktar)));
    connect(g, &ui::Grid::keyPressed, this, [this](int, QKeyEvent *event) { gridKeyPressed(event); });

    // A search still running when the next key comes is replaced, not queued behind; a search
    // still waiting when the list closes never runs.
    m_search = new ui::CoalescedCall(guard(call(&TL_Stok::eAramaChange)), this);
    m_search->setBurstGap(30);
    connect(ui->eArama, &QLineEdit::textChanged, m_search, &ui::CoalescedCall::request);
    connect(this, &QDialog::finished, m_search, &ui::CoalescedCall::cancel);
    wire({{ui->bYeniStok, call(&TL_Stok::bYeniStokClick)},
          {ui->bStokDuzenle, call(&TL_Stok::bStokDuzenleClick)},
          {ui->bStokSil, call(&TL_Stok::bStokSilClick)},
          {ui->bYenile, call(&TL_Stok::bYenileClick)},
          {ui->bStokDetay, call(&TL_Stok::bStokDetayClick)},
          {ui->bIlkKayit, call(&TL_Stok::bIlkKayitClick)},
          {ui->bSonKayit, call(&TL_Stok::bSonKayitClick)},
          {ui->bFiltreKaydet, call(&TL_Stok::bFiltreKaydetClick)},
          {ui->bExcel, call(&TL_Stok::bExcelClick)},
          {ui->bEtiket, call(&TL_Stok::bEtiketClick)},
          {ui->bCikis, closes}});
    onKey({ui->eArama}, Qt::Key_Return, call(&TL_Stok::Aktar));
    // Down in the search box moves the focus into the grid, where the arrow keys then move through
    // the rows.
    onKey({ui->eArama}, Qt::Key_Down, [this] { ui->gStok->view()->setFocus(); });
    closeOnClose(dataModule().stock().Q_Stok());
    openCards();
}

TL_Stok::~TL_Stok() = default;

bool TL_Stok::pick(QWidget *owner, PickerMode mode)
{
    // The list lives on the stack for one modal run. Aktar's accept(), which follows addStockLine,
    // is what makes exec() return Accepted.
    TL_Stok L_Stok(owner);
    L_Stok.setPickerMode(mode);
    L_Stok.setWindowTitle(QStringLiteral("Stok Listesi"));
    return L_Stok.exec() == QDialog::Accepted;
}

void TL_Stok::setPickerMode(PickerMode mode)
{
    m_mode = mode;
    // The label holds the numeric code of the mode.
    ui->StokSevk->setText(QString::number(code(mode)));
}

void TL_Stok::openCards()
{
    ui->gStok->restoreLayout();
    // Read afresh: a window before this one (a document's card) may have left the cards open
    // with the balances of before its last save.
    dataModule().stock().Q_Stok()->close();
    dataModule().stock().Q_Stok()->open();
    ui->eArama->setFocus();
}

void TL_Stok::eAramaChange()
{
    // itemIndex is -1 when no column is chosen. Then the text is emptied and the column becomes
    // max(-1, 0) = 0, so the search runs with empty text on the first column.
    const int column = ui->rFilter->itemIndex();
    const QString text = column >= 0 ? ui->eArama->text() : QString();
    // The last argument is true (starts-with) only when the first option, "Başlar", is chosen.
    dataModule().stock().searchStock(text, static_cast<TDM::StockColumn>(std::max(column, 0)), ui->rOpsiyon->itemIndex() == 0);
}

bool TL_Stok::hasFocusedRow() const
{
    m_search->flush();  // the row of the text typed so far
    // True only when Q_Stok is open, not empty, and standing on a record with a positive number.
    return dataModule().stock().Q_Stok()->isActive() && !dataModule().stock().Q_Stok()->isEmpty() && dataModule().stock().Q_Stok()->recNo() > 0;
}

void TL_Stok::bYeniStokClick()
{
    // The new row is appended before the card opens, so the card edits that empty row.
    dataModule().stock().Q_Stok()->append();
    ui::showModal<TF_Stok>(this, QStringLiteral("Yeni-Stok"));
}

void TL_Stok::bStokDuzenleClick()
{
    if (!hasFocusedRow())
        return;
    TF_Stok F_Stok(this);
    F_Stok.setWindowTitle(QStringLiteral("[Düzenle]-Stok"));
    F_Stok.exec();
}

void TL_Stok::bStokSilClick()
{
    if (!hasFocusedRow())
        return;
    // Two confirmations are asked in turn; the second warns that the stock's movements go with it.
    // removeAndSave then deletes the row and saves.
    ui::Msg::confirm(QStringLiteral("Stok silinecek!\rOnaylıyor musunuz?"));
    ui::Msg::confirm(QStringLiteral("Stok hareketler ile silinecek!\rOnaylıyor musunuz?"));
    dataModule().removeAndSave(dataModule().stock().Q_Stok());
}

// Commits, then reads the cards again under the same search.
void TL_Stok::bYenileClick()
{
    // Commits first, so the new search reads the cards as saved.
    dataModule().save();
    eAramaChange();
}

void TL_Stok::bStokDetayClick()
{
    if (!hasFocusedRow())
        return;
    ui::showModal<TL_StokHareket>(this);
}

void TL_Stok::bIlkKayitClick()
{
    // The move happens only when Q_Stok is open, but the grid takes the focus either way;
    // bSonKayitClick works the same way.
    if (dataModule().stock().Q_Stok()->isActive())
        dataModule().stock().Q_Stok()->first();
    ui->gStok->view()->setFocus();
}

void TL_Stok::bSonKayitClick()
{
    if (dataModule().stock().Q_Stok()->isActive())
        dataModule().stock().Q_Stok()->last();
    ui->gStok->view()->setFocus();
}

// Stores the two search choices in the settings row; the next commit makes them permanent.
void TL_Stok::bFiltreKaydetClick()
{
    TDM::postRow(dataModule().settings().T_Ayar());
}

void TL_Stok::bExcelClick()
{
    ui::showModal<TfStokExcelVeriAl>(this);
}

void TL_Stok::Aktar()
{
    if (!hasFocusedRow())
        return;
    // In the plain list, a double click or Enter opens the focused card for editing and the list
    // stays open.
    if (m_mode == PickerMode::List) {
        bStokDuzenleClick();
        return;
    }
    // Adds a line built from Q_Stok's current row to the document that m_mode names; accept() then
    // closes the list, and pick returns true.
    dataModule().stock().addStockLine(m_mode, dataModule().stock().Q_Stok());
    accept();
}

void TL_Stok::gridKeyPressed(QKeyEvent *event)
{
    // Every key that types a character picks the row; navigation keys move as usual.
    const QString text = event->text();
    // Keys with no text (arrows, paging, modifiers) return here and so move as usual. Esc and Tab
    // are left alone, so closing and focus moves still work. For example, "a" picks the row, while
    // Down just moves.
    if (text.isEmpty() || event->key() == Qt::Key_Escape || event->key() == Qt::Key_Tab)
        return;
    // The key is accepted so the grid does not act on it as well.
    event->accept();
    guarded(call(&TL_Stok::Aktar));
}

QList<int> TL_Stok::selectedStockIds() const
{
    const bool focused = hasFocusedRow();  // first: the search typed so far runs
    ds::DataSet *stok = dataModule().stock().Q_Stok();
    QList<int> rows;
    // Selected rows come back in the order they were chosen; the sort puts them in list order. For
    // example, rows 5 then 2 become 2, 5.
    for (const QModelIndex &i : ui->gStok->view()->selectionModel()->selectedRows())
        rows << i.row();
    // With nothing selected, the focused row is used; with no focused row either, the result is
    // empty.
    if (rows.isEmpty() && focused)
        rows << stok->currentRow();
    std::sort(rows.begin(), rows.end());
    // The STOK_ID column index is looked up once and then read from each chosen row.
    const int id = stok->fieldByName(QStringLiteral("STOK_ID"))->index();
    QList<int> ids;
    for (int row : rows)
        ids << stok->rowValue(row, id).toInt();
    return ids;
}

void TL_Stok::bEtiketClick()
{
    TF_Etiket labels(this, selectedStockIds());
    labels.exec();
}
