/*
 * The account list window: a read-only, filterable grid over Q_Cari whose buttons open the account
 * card for a new or the current account, or delete the current one. Every action after opening
 * checks hasRow first, except "Yeni", which needs no row.
 */
#include "documents/U_L_Cari.h"
#include "ui_U_L_Cari.h"

#include "data/U_DB.h"
#include "documents/U_F_Cari.h"
#include "platform/ui/GridColumn.h"
#include "platform/ui/Msg.h"

TL_Cari::TL_Cari(QWidget *parent) : ui::Window(parent), ui(std::make_unique<Ui::L_Cari>())
{
    ui->setupUi(this);
    // The grid shows two columns; the filter row lets the user narrow the accounts by typing.
    ui::Grid *g = ui->gCariler;
    g->setDataSource(dataModule().documents().Ds_Q_Cari());
    g->setReadOnly(true);
    g->setColumns({QStringLiteral("CARI_ADI"), QStringLiteral("ACIKLAMA")});
    g->column(QStringLiteral("CARI_ADI"))->setWidth(374);
    g->column(QStringLiteral("ACIKLAMA"))->setWidth(279);
    g->setFilterRowVisible(true);
    wire({{ui->bYeni, call(&TL_Cari::bYeniClick)},
          {ui->bDuzenle, call(&TL_Cari::bDuzenleClick)},
          {ui->bYenile, call(&TL_Cari::bYenileClick)},
          {ui->bExit, closes}});
    // Opened last, once the grid is bound, so that its first rows land in a grid that is ready for
    // them.
    openAccounts();
}

TL_Cari::~TL_Cari() = default;

void TL_Cari::openAccounts()
{
    // Reopening an active Q_Cari would reread it and lose its current row, so it is opened only
    // once.
    if (!dataModule().documents().Q_Cari()->isActive())
        dataModule().documents().Q_Cari()->open();
}

bool TL_Cari::hasRow() const
{
    // False both before the dataset is open and when it has no rows, so edit and delete quietly do
    // nothing.
    return dataModule().documents().Q_Cari()->isActive() && !dataModule().documents().Q_Cari()->isEmpty();
}

void TL_Cari::bYeniClick()
{
    TF_Cari::newAccount(this);
}

// Nothing to edit or delete in an empty list.
void TL_Cari::bDuzenleClick()
{
    if (hasRow())
        TF_Cari::editAccount(this);
}

// The deletion stays pending in the shared transaction until its next commit.
void TL_Cari::bYenileClick()
{
    if (!hasRow())
        return;
    ui::Msg::confirm(QStringLiteral("Cari Kart Silinecek !\rOnaylıyor musunuz?"));
    // Removes the row the grid has current, after the confirmation.
    dataModule().documents().Q_Cari()->remove();
}
