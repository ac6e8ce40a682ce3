/*
 * A document window for one side, entry or exit, built from a `Side` that gives its name, size,
 * quantity field, picker, popup name and the kind of a new document. The header fields, the totals
 * and the lines grid are bound to the documents part of the data module, and the buttons are wired
 * to creating, saving, printing, designing and deleting documents and to picking or editing stocks
 * and accounts. `m_newBaslikId` holds the header key of a document made by `bYeniClick`. It is
 * cleared on save or delete, and otherwise handed to `leaveDocument` when the window closes
 * through `done`.
 */
#include "documents/DocumentForm.h"
#include "ui_DocumentForm.h"

#include "data/U_DB.h"
#include "documents/U_F_Cari.h"
#include "documents/U_L_Cari.h"
#include "platform/report/Designer.h"
#include "platform/report/Preview.h"
#include "platform/ui/GridColumn.h"
#include "platform/ui/Msg.h"
#include "platform/ProgramDir.h"
#include "stock/U_F_Stok.h"
#include "stock/U_L_Stok.h"

#include <QKeyEvent>
#include <QMenu>
#include <QStyle>
#include <QTableView>

#include <utility>

namespace {

// Shown as a stop by `requireLines` and as information by `saveStep`.
const QString kEmpty = QStringLiteral("Fiş Boş ! Hiç hareket yok");

} // namespace

DocumentForm::DocumentForm(const Side &side, QWidget *parent)
    : ui::Window(parent), ui(std::make_unique<Ui::DocumentForm>()), m_side(side)
{
    ui->setupUi(this);
    // The side's name also names the grid's layout file and the report template loaded at the end
    // of the constructor.
    setObjectName(QString::fromLatin1(side.name));
    resize(side.size);
    ui->bDizayn->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));

    bindFields(dataModule().documents().Ds_Q_Stok_Baslik(), {{ui->lFisTuru, "TURU"},
                                      {ui->eTarih, "TARIH"},
                                      {ui->eFisNo, "FIS_NO"},
                                      {ui->eAciklama, "ACIKLAMA"},
                                      {ui->cCari, "CARI_ADI"},
                                      {ui->rKdvTuru, "KDV_TURU"}});
    ui->cCari->setListSource(dataModule().documents().Ds_Q_Cari(), QStringLiteral("CARI_ADI"));
    ui->rKdvTuru->setItems({QStringLiteral("Hariç"), QStringLiteral("Dahil")});
    ui->rKdvTuru->setColumns(2);
    bindFields(dataModule().documents().Ds_QryAltToplam(), {{ui->lTutar, "T_TUTAR"},
                                     {ui->lIskonto, "T_ISKONTO"},
                                     {ui->lAraTutar, "T_ARA_TUTAR"},
                                     {ui->lKdvTutar, "T_KDV"},
                                     {ui->lGenelTutar, "T_GENEL_TUTAR"},
                                     {ui->lKayit, "T_KAYIT"}});
    // The words follow the total as it changes, not only the header's last post.
    const auto showWords = [this] { ui->lYazi->setText(dataModule().documents().documentTotalInWords()); };
    // Three signals redraw the words, so edits, reloads and state changes of the totals all reach
    // them.
    for (auto signal : {&ds::DataSource::recordChanged, &ds::DataSource::dataSetChanged})
        connect(dataModule().documents().Ds_QryAltToplam(), signal, this, showWords);
    connect(dataModule().documents().Ds_QryAltToplam(), &ds::DataSource::stateChanged, this, showWords);
    showWords();

    ui::Grid *g = ui->gHareket;
    const QString quantity = QString::fromLatin1(side.quantityField);
    g->setDataSource(dataModule().documents().Ds_Q_Stok_Hareket());
    // Of this order only the first 15 columns, through SN, can show. For an exit side whose
    // quantity is CIKAN, the swap puts CIKAN at index 5 and GIREN at index 23, where it is hidden.
    // When the quantity is GIREN, both indexes are 5 and nothing moves.
    QStringList columns{"STOK_KODU", "STOK_ADI",    "BIRIM",    "GRUBU",     "BARKOD",        "GIREN",
                        "FIYAT",     "TUTAR",       "KDV",      "ISKONTO",   "ARA_TUTAR",     "KDV_TUTAR",
                        "GENEL_TUTAR", "ACIKLAMA",  "SN",       "TARIH",     "FIS_NO",        "FRM_ID",
                        "ALIS_FIYATI", "BASLIK_ID", "TURU",     "STOK_ID",   "TURU_ID",       "CIKAN",
                        "ISKONTO_TUTAR", "KDV_ID",  "KDV_TURU", "FATURA_FIYAT", "FATURA_TUTAR", "CARI_ID",
                        "CARI_KODU", "CARI_ADI"};
    // The side's quantity takes the place of GIREN; the other one goes among the hidden columns.
    columns.swapItemsAt(columns.indexOf(QStringLiteral("GIREN")), columns.indexOf(quantity));
    g->setColumns(columns);
    const struct {
        const char *field;
        int width;
    } widths[] = {{"STOK_KODU", 86}, {"STOK_ADI", 253}, {"BIRIM", 55},     {"GRUBU", 44},
                  {"BARKOD", 64},    {"FIYAT", 71},     {"KDV", 40},       {"ISKONTO", 59},
                  {"ARA_TUTAR", 79}, {"KDV_TUTAR", 75}, {"GENEL_TUTAR", 89}};
    for (const auto &w : widths)
        g->column(QString::fromLatin1(w.field))->setWidth(w.width);
    g->column(quantity)->setCaption(QStringLiteral("MIKTAR"))->setWidth(side.quantityWidth);
    if (side.rateCaptions) {
        g->column(QStringLiteral("KDV"))->setCaption(QStringLiteral("KDV%"));
        g->column(QStringLiteral("ISKONTO"))->setCaption(QStringLiteral("ISKONTO %"));
    }
    // Hides TARIH and everything after it, plus GRUBU and BARKOD among the first 15.
    for (int i = 0; i < columns.size(); ++i)
        if (i >= 15 || columns[i] == QLatin1String("GRUBU") || columns[i] == QLatin1String("BARKOD"))
            g->column(columns[i])->setVisible(false);
    // The database writes every other column of a line from the stock card, the header and the
    // amounts, and would put back whatever is typed there: only these cells take typing. A line's
    // stock is chosen with "Stok Ekle-[F2]".
    const QStringList typed{quantity, "FIYAT", "KDV", "ISKONTO", "ACIKLAMA"};
    // Every column outside `typed` is read-only, the hidden ones included.
    for (const QString &c : columns)
        g->column(c)->setReadOnly(!typed.contains(c));
    g->setEnterMovesToNextCell(true);
    g->popupMenu()->setObjectName(QString::fromLatin1(side.popupName));
    // A change made in one cell reaches the database, which works the line out again, before
    // the next cell is edited.
    g->setBeforeEditHook([](int, const QString &) {
        // Posts the current line, editing it first if needed, before any cell edit starts.
        // Returning true lets that edit go ahead.
        TDM::postRow(dataModule().documents().Q_Stok_Hareket());
        return true;
    });
    g->setLayoutFile(platform::programDir() + QStringLiteral("/ini/%1.ini").arg(QString::fromLatin1(side.name)));
    // The first key after a pick clears `m_picked` whatever it is. Only an Escape pressed right
    // after a pick is marked accepted.
    connect(g, &ui::Grid::keyPressed, this, [this](int, QKeyEvent *event) {
        if (std::exchange(m_picked, false) && event->key() == Qt::Key_Escape)
            event->accept();
    });

    wire({{ui->bYeni, call(&DocumentForm::bYeniClick)},
          {ui->bKaydet, call(&DocumentForm::bKaydetClick), Qt::Key_F5},
          {ui->bVazgec, closes},
          {ui->Sil, call(&DocumentForm::SilClick)},
          {ui->bYazdir, call(&DocumentForm::bYazdirClick)},
          {ui->bDizayn, call(&DocumentForm::bDizaynClick)},
          {ui->bExit, closes},
          {ui->bStokEkle, call(&DocumentForm::bStokEkleClick), Qt::Key_F2},
          {ui->bSil, call(&DocumentForm::bSilClick)},
          {ui->bYeniStok, call(&DocumentForm::bYeniStokClick)},
          {ui->bStokDuzenle, call(&DocumentForm::bStokDuzenleClick), Qt::Key_F8},
          {ui->bStokListesi, call(&DocumentForm::bStokListesiClick)},
          {ui->bKdvYenile, call(&DocumentForm::bKdvYenileClick)},
          {ui->bYeniCari, call(&DocumentForm::bYeniCariClick)},
          {ui->bCariListe, call(&DocumentForm::bCariListeClick)}});

    // The carried layout gives way to the template file beside the program, a missing file to
    // an empty report.
    report()->loadFromFile(platform::templateFile(QStringLiteral("%1.fr3").arg(QString::fromLatin1(side.name))));
    // Runs after the columns, widths and layout file are set, so the saved layout is laid over the
    // finished grid.
    g->restoreLayout();
}

DocumentForm::~DocumentForm() = default;

rpt::Report *DocumentForm::report() const
{
    // A purchase side uses the purchase report; any other kind of new document uses the sales
    // report.
    return m_side.newKind == DocKind::Purchase ? dataModule().reports().F_Alis() : dataModule().reports().F_Satis();
}

void DocumentForm::requireLines()
{
    if (dataModule().documents().documentLineCount() <= 0)
        ui::Msg::stop(kEmpty);
}

void DocumentForm::bYeniClick()
{
    // A new document is refused while the current one is still unsaved.
    if (dataModule().documentState() == DocumentUnsaved)
        ui::Msg::stop(QStringLiteral("Önce fişi Kaydediniz"));
    dataModule().documents().newDocument(m_side.newKind);
    // Kept so that closing before a save can tell `leaveDocument` which new header to deal with.
    m_newBaslikId = dataModule().documents().Q_Stok_Baslik()->fieldByName(QStringLiteral("BASLIK_ID"))->asInteger();
}

bool DocumentForm::saveStep()
{
    // An empty document is not saved; the caller learns this from the false result, and
    // `bKaydetClick` ignores it.
    if (dataModule().documents().documentLineCount() < 1) {
        ui::Msg::info(kEmpty);
        return false;
    }
    dataModule().documents().saveDocument(QStringLiteral("Fiş Kaydediliyor..."));
    // Once saved, the document is no longer new, so closing passes 0 instead of its key.
    m_newBaslikId = 0;
    return true;
}

void DocumentForm::bKaydetClick()
{
    saveStep();
}

// Printing goes on after a refused save: an empty document still previews.
void DocumentForm::bYazdirClick()
{
    saveStep();
    // The report is prepared before its preview is shown, whether or not the save went ahead.
    report()->prepare();
    rpt::showPreview(*report(), this);
}

void DocumentForm::bDizaynClick()
{
    rpt::design(*report(), this);
}

void DocumentForm::SilClick()
{
    ui::Msg::confirm(QStringLiteral("Fiş hareketler ile beraber kalıcı olarak silinecek!\rOnaylıyor musunuz?"));
    // Runs only after the confirmation; the window then closes through `reject`, with
    // `m_newBaslikId` already 0.
    dataModule().documents().deleteDocument();
    m_newBaslikId = 0;
    reject();
}

void DocumentForm::bStokEkleClick()
{
    // The grid takes focus before the picker opens.
    ui->gHareket->view()->setFocus();
    // The picked line is current; its quantity is what the user types next.
    m_picked = TL_Stok::pick(this, m_side.picker);
    // After a pick, the cursor goes to the quantity cell of the new current line.
    if (m_picked)
        ui->gHareket->focusCell(QString::fromLatin1(m_side.quantityField));
}

void DocumentForm::bSilClick()
{
    // An empty document stops here, before the confirmation is asked.
    requireLines();
    ui::Msg::confirm(QStringLiteral("Stok hareketi silinecek!\rOnaylıyor musunuz?"));
    dataModule().documents().Q_Stok_Hareket()->remove();
}

void DocumentForm::bYeniStokClick()
{
    // The stock dataset is opened and given a new row before the card opens over it.
    dataModule().stock().Q_Stok()->open();
    dataModule().stock().Q_Stok()->append();
    ui::showModal<TF_Stok>(this, QStringLiteral("Yeni-Stok"));
}

void DocumentForm::bStokDuzenleClick()
{
    requireLines();
    dataModule().stock().Q_Stok()->open();
    // The card opens on the current line's stock; if that stock is not found in the stock list,
    // nothing opens.
    if (!dataModule().stock().Q_Stok()->locate(QStringLiteral("STOK_ID"), dataModule().documents().Q_Stok_Hareket()->fieldByName(QStringLiteral("STOK_ID"))->asInteger()))
        return;
    ui::showModal<TF_Stok>(this, QStringLiteral("Yeni-Stok"));
}

void DocumentForm::bStokListesiClick()
{
    ui::showModal<TL_Stok>(this, QStringLiteral("Stok Listesi"));
}

void DocumentForm::bKdvYenileClick()
{
    dataModule().documents().refreshVat();
}

// The new account is offered in the drop-down; the header keeps its account.
void DocumentForm::bYeniCariClick()
{
    TF_Cari::newAccount(this);
}

// Nothing is taken over from the list: the account is chosen in the drop-down.
void DocumentForm::bCariListeClick()
{
    ui::showModal<TL_Cari>(this, QStringLiteral("Cari Liste"));
}

void DocumentForm::closeRules()
{
    // `Nothing` leaves the window at once. `AskThenLeave` asks first, and any other kind leaves
    // the document without asking.
    const TDM::Closing closing = dataModule().documents().documentClosing();
    if (closing == TDM::Closing::Nothing)
        return;
    if (closing == TDM::Closing::AskThenLeave)
        ui::Msg::confirm(QStringLiteral("Fiş kaydedilmemiş... Değişiklikler iptal edilecek!\rOnaylıyor musunuz?"));
    // Passes the new header's key, or 0 when this window made no unsaved document.
    dataModule().documents().leaveDocument(m_newBaslikId);
    m_newBaslikId = 0;
}

void DocumentForm::done(int result)
{
    // The window closes only when `guarded` reports that the closing rules ran through.
    if (guarded([this] { closeRules(); }))
        ui::Window::done(result);
}
