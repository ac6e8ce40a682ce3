#include "retail/U_F_Perakende.h"
#include "ui_U_F_Perakende.h"

#include "app/Pictures.h"
#include "data/U_DB.h"
#include "platform/ui/GridColumn.h"
#include "retail/FisYazici.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/Msg.h"
#include "retail/ScanBurst.h"
#include "retail/U_F_Per_Iskonto.h"
#include "retail/U_P_Kismi.h"
#include "retail/U_P_ParaUzeri.h"
#include "stock/U_F_Stok.h"
#include "stock/U_L_Stok.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTableView>

#include <utility>

TF_Perakende::TF_Perakende(QWidget *parent) : ui::Window(parent), ui(std::make_unique<Ui::F_Perakende>())
{
    ui->setupUi(this);
    Pictures::mark({{ui->bNakit, "TL", QColor(0x2c, 0xa0, 0x2c)},
                    {ui->bKart, "POS", QColor(0x1f, 0x77, 0xb4)},
                    {ui->bKismi, "½", QColor(0x94, 0x67, 0xbd)},
                    {ui->bParaUzeri, "±", QColor(0x17, 0xbe, 0xcf)},
                    {ui->bSatisBeklet, "II", QColor(0xff, 0x7f, 0x0e)},
                    {ui->bSil, "X", QColor(0xd6, 0x27, 0x28)},
                    {ui->bCikis, "ÇKŞ", QColor(0x40, 0x40, 0x40)},
                    {ui->bCekmece, "₺", QColor(0x8c, 0x56, 0x4b)}},
                   48);

    ds::DataSource *header = dataModule().sale().Ds_Q_Perakende_Baslik();
    bindFields(header, {{ui->lTarih, "TARIH"}, {ui->lSaat, "SAAT"}, {ui->lFisNo, "FIS_NO"},
                        {ui->cxDBTextEdit1, "ACIKLAMA"}});
    bindFields(dataModule().sale().Ds_QryPerAlt(), {{ui->lKayitSayisi, "T_KAYIT"}, {ui->lGenelTutar, "T_GENEL_TUTAR"}});

    ui::Grid *g = ui->gSatirlar;
    g->setDataSource(dataModule().sale().Ds_Q_PH());
    g->setColumns({"STOK_KODU", "STOK_ADI", "BIRIM", "CIKAN", "FIYAT", "TUTAR", "ISKONTO"});
    for (const char *f : {"STOK_KODU", "STOK_ADI", "BIRIM"})
        g->column(QString::fromLatin1(f))->setReadOnly(true);
    g->column("STOK_ADI")->setWidth(300);
    g->column("CIKAN")->setCaption(QStringLiteral("MIKTAR"));
    g->column("ISKONTO")->setCaption(QStringLiteral("ISKONTO %"));
    g->setEnterMovesToNextCell(true);
    // What was typed in one cell is stored before the next is edited, so the totals follow.
    g->setBeforeEditHook([](int, const QString &) {
        dataModule().sale().beginSaleLineEdit();
        return true;
    });

    // The note of a paid sale stays as it was paid.
    connect(header, &ds::DataSource::currentRowChanged, this, [this] { followSale(); });
    connect(header, &ds::DataSource::dataSetChanged, this, [this] { followSale(); });
    connect(header, &ds::DataSource::recordChanged, this, [this] { followSale(); });
    followSale();

    wire({{ui->bNakit, call(&TF_Perakende::bNakitClick)},
          {ui->bKart, call(&TF_Perakende::bKartClick)},
          {ui->bKismi, call(&TF_Perakende::bKismiClick)},
          {ui->bParaUzeri, call(&TF_Perakende::bParaUzeriClick)},
          {ui->bSatisBeklet, call(&TF_Perakende::bSatisBekletClick)},
          {ui->bSil, call(&TF_Perakende::bSilClick)},
          {ui->bCikis, call(&TF_Perakende::escapeClick)},
          {ui->bStokEkle, call(&TF_Perakende::bStokEkleClick)},
          {ui->bHareketSil, call(&TF_Perakende::bHareketSilClick)},
          {ui->bIptalEksiBir, call(&TF_Perakende::bIptalEksiBirClick)},
          {ui->bIskonto, call(&TF_Perakende::bIskontoClick)},
          {ui->bYeniStokKarti, call(&TF_Perakende::bYeniStokKartiClick)},
          {ui->bCekmece, call(&TF_Perakende::bCekmeceClick)},
          {ui->bFisYazdir, call(&TF_Perakende::bFisYazdirClick)},
          {ui->bMiktarArti, [this] { stepClick(1); }},
          {ui->bMiktarEksi, [this] { stepClick(-1); }}});
    QPushButton *const quantities[] = {ui->bMiktar2, ui->bMiktar3, ui->bMiktar4, ui->bMiktar5, ui->bMiktar6,
                                       ui->bMiktar7, ui->bMiktar8, ui->bMiktar9, ui->bMiktar10};
    for (QPushButton *b : quantities) {
        const double q = b->text().toDouble();
        connect(b, &QPushButton::clicked, this, guard([this, q] { quantityClick(q); }));
    }
    // A reader's code goes to the barcode field wherever the focus is; a code that came without
    // its Enter waits there for one.
    m_burst = new ScanBurst(
        this, [this](const QString &code) { guarded([&] { takeScan(code); }); },
        [this](const QString &code) {
            clearNotice();
            ui->eBarkod->setText(code);
        });
    connect(m_burst, &ScanBurst::input, this, [this](int key) {
        if (key != Qt::Key_Escape)
            m_picked = false;
    });
    // The screen's keys act whatever control has the focus and whatever shift keys are held.
    // Keys typed just before (a quantity, then F12 at once) reach their control first.
    const struct {
        Qt::Key key;
        QAbstractButton *button;
    } keys[] = {{Qt::Key_Delete, ui->bHareketSil},
                {Qt::Key_F12, ui->bNakit},
                {Qt::Key_F7, ui->bKart},
                {Qt::Key_F9, ui->bCekmece},
                {Qt::Key_Escape, ui->bCikis}};
    ui::KeyPreview *preview = ui::KeyPreview::install(this);
    for (const auto &k : keys)
        for (int m = 0; m < 8; ++m) {
            const auto mods = Qt::KeyboardModifiers((m & 1 ? Qt::ShiftModifier : Qt::NoModifier)
                                                    | (m & 2 ? Qt::ControlModifier : Qt::NoModifier)
                                                    | (m & 4 ? Qt::AltModifier : Qt::NoModifier));
            preview->add(QKeyCombination(mods, k.key), [this, button = k.button] {
                if (button->isEnabled() && button->isVisibleTo(this)) {
                    m_burst->release();
                    button->click();
                }
            });
        }
    onKey({ui->eBarkod}, Qt::Key_Return, call(&TF_Perakende::eBarkodEnter));
    // Every payment path ends in the data module's salePaid: the receipt and the drawer follow
    // it, off the screen's thread.
    connect(&dataModule(), &TDM::salePaid, this,
            [](int perId) { guarded([perId] { ReceiptPrinter::instance().salePaid(perId); }); });
    connect(&ReceiptPrinter::instance(), &ReceiptPrinter::failed, this, &TF_Perakende::receiptFailed);
    connect(&ReceiptPrinter::instance(), &ReceiptPrinter::printed, this, &TF_Perakende::receiptPrinted);
    connect(ui->eBarkod, &QLineEdit::textEdited, this, [this] { clearNotice(); });
    ui->eBarkod->setFocus();
}

TF_Perakende::~TF_Perakende() = default;

void TF_Perakende::Barkod()
{
    ui->eBarkod->setFocus();
}

// The text is taken when Enter comes and only that much is removed after the line is in: keys
// of the next scan that came meanwhile stay. A code that adds nothing (unknown, a misread scale
// code) is told on the red line, not in a box that would swallow the next scan; it stays
// selected, so the next scan or key replaces it.
void TF_Perakende::eBarkodEnter()
{
    const QString barcode = ui->eBarkod->text();
    clearNotice();
    try {
        dataModule().sale().scanBarcode(barcode);
    } catch (const TDM::ScanRefused &refused) {
        showNotice(refused.text);
        ui->eBarkod->selectAll();
        return;
    }
    const QString now = ui->eBarkod->text();
    ui->eBarkod->setText(now.startsWith(barcode) ? now.mid(barcode.size()) : now);
}

// Whatever was typed where the focus was (a cell, the note) is stored first; only then does
// the focus move, so no editor is left to be written by the focus change.
void TF_Perakende::takeScan(const QString &code)
{
    clearNotice();
    ui->eBarkod->setText(code);
    dataModule().sale().settleSale();
    Barkod();
    eBarkodEnter();
}

QString TF_Perakende::notice() const
{
    return ui->lUyari->isVisible() ? ui->lUyari->text() : QString();
}

void TF_Perakende::showNotice(const QString &text)
{
    ui->lUyari->setText(text);
    ui->lUyari->show();
}

void TF_Perakende::clearNotice()
{
    ui->lUyari->hide();
    ui->lUyari->clear();
}

QString TF_Perakende::printerNotice() const
{
    return ui->pYazici->isVisible() ? ui->lYazici->text() : QString();
}

void TF_Perakende::receiptFailed(int perId, const QString &text)
{
    m_unprinted = perId;
    ui->lYazici->setText(perId > 0 ? QStringLiteral("Fiş yazdırılamadı: %1 Satış kaydedildi; fişi yeniden "
                                                    "yazdırabilirsiniz.")
                                         .arg(text)
                                   : QStringLiteral("Çekmece açılamadı: %1").arg(text));
    ui->bFisYazdir->setVisible(perId > 0);
    ui->pYazici->show();
}

void TF_Perakende::receiptPrinted(int perId)
{
    if (perId == m_unprinted || m_unprinted == 0) {
        m_unprinted = 0;
        ui->pYazici->hide();
    }
}

void TF_Perakende::bFisYazdirClick()
{
    if (m_unprinted > 0)
        ReceiptPrinter::instance().printSale(m_unprinted, false);
}

void TF_Perakende::bCekmeceClick()
{
    ReceiptPrinter::instance().openDrawer();
}

void TF_Perakende::followSale()
{
    ui->cxDBTextEdit1->setReadOnly(dataModule().sale().saleClosed());
}

// An Esc right after a pick from the stock list was one too many for the list, not a wish to
// close the sale.
void TF_Perakende::escapeClick()
{
    if (std::exchange(m_picked, false))
        return;
    reject();
}

// The amount paid is the total once what was typed into the lines is stored.
void TF_Perakende::bNakitClick()
{
    dataModule().sale().paySale(TDM::PaymentWay::Cash);
    Barkod();
}

void TF_Perakende::bKartClick()
{
    dataModule().sale().paySale(TDM::PaymentWay::Card);
    Barkod();
}

// The dialogs refuse a sale without lines or already paid before they show.
void TF_Perakende::bKismiClick()
{
    ui::showModal<TP_Kismi>(this);
}

void TF_Perakende::bParaUzeriClick()
{
    ui::showModal<TP_ParaUzeri>(this);
}

void TF_Perakende::bIskontoClick()
{
    ui::showModal<TF_Per_Iskonto>(this);
}

void TF_Perakende::bSatisBekletClick()
{
    dataModule().sale().holdSale();
    reject();
}

void TF_Perakende::bSilClick()
{
    ui::Msg::confirm(QStringLiteral("Fiş hareketler ile beraber kalıcı olarak silinecek!\rOnaylıyor musunuz?"));
    dataModule().sale().deleteSale();
    reject();
}

void TF_Perakende::bStokEkleClick()
{
    dataModule().sale().refuseClosedSale();
    dataModule().sale().settleSale();
    ui->gSatirlar->view()->setFocus();
    const int lines = dataModule().sale().Q_PH()->isActive() ? dataModule().sale().Q_PH()->recordCount() : 0;
    TL_Stok::pick(this, PickerMode::RetailSale);
    m_picked = dataModule().sale().Q_PH()->isActive() && dataModule().sale().Q_PH()->recordCount() > lines;
    Barkod();
}

void TF_Perakende::bHareketSilClick()
{
    dataModule().sale().checkSaleLineDelete();
    ui::Msg::confirm(QStringLiteral("Stok hareketi silinecek!\rOnaylıyor musunuz?"));
    dataModule().sale().Q_PH()->remove();
}

void TF_Perakende::bIptalEksiBirClick()
{
    quantityClick(-1);
}

void TF_Perakende::bYeniStokKartiClick()
{
    dataModule().stock().Q_Stok()->open();
    dataModule().stock().Q_Stok()->append();
    ui::showModal<TF_Stok>(this, QStringLiteral("Yeni-Stok"));
}

void TF_Perakende::quantityClick(double quantity)
{
    dataModule().sale().setSaleQuantity(quantity);
}

void TF_Perakende::stepClick(int step)
{
    dataModule().sale().stepSaleQuantity(step);
}

bool TF_Perakende::FormCloseQuery()
{
    const TDM::Closing closing = dataModule().sale().saleClosing();
    if (closing == TDM::Closing::Nothing)
        return true;
    if (closing == TDM::Closing::AskThenLeave
        && !ui::Msg::askBeforeLoss(QStringLiteral("Fiş kaydedilmemiş... Değişiklikler iptal edilecek!\rOnaylıyor musunuz?")))
        return false;
    dataModule().sale().leaveSale();
    return true;
}

void TF_Perakende::done(int result)
{
    bool leave = false;
    guarded([&] { leave = FormCloseQuery(); });
    if (!leave)
        return;
    m_burst->release();
    dataModule().sale().releaseSale();
    ui::Window::done(result);
}

// Escape has already closed the window through the key preview; the dialog must not close it twice.
void TF_Perakende::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    ui::Window::keyPressEvent(event);
}
