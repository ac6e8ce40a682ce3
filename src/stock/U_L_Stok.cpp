#include "stock/U_L_Stok.h"
#include "ui_U_L_Stok.h"

#include "data/U_DB.h"
#include "platform/ui/CoalescedCall.h"
#include "platform/ui/GridColumn.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ProgramDir.h"
#include "platform/ui/TurkishUpperCase.h"
#include "stock/U_F_Stok.h"
#include "stock/U_L_StokHareket.h"

#include <QKeyEvent>
#include <QTableView>

namespace {

const QString kSelect = QStringLiteral("SELECT * FROM T_STOK WHERE FRM_ID = :FRM_ID");
const QString kMoney = QStringLiteral("###,###,##0.00");
constexpr int kMaxSearch = 255;  // longer than any searched column

// The searched column by the index of rFilter.
const char *const kSearchColumns[] = {"STOK_ADI", "STOK_KODU", "GRUBU", "BARKOD"};

// The part of a pattern before its first wildcard: a "starts with" search can then narrow the
// rows through an index before LIKE decides.
QString literalPrefix(const QString &pattern)
{
    int end = 0;
    while (end < pattern.size() && pattern[end] != QLatin1Char('%') && pattern[end] != QLatin1Char('_'))
        ++end;
    return pattern.left(end);
}

} // namespace

TL_Stok::TL_Stok(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::L_Stok>())
{
    ui->setupUi(this);
    ui->StokSevk->setVisible(false);
    ui::TurkishUpperCase::install(ui->eArama);
    ui->eArama->setMaxLength(kMaxSearch);
    ui->eArama->installEventFilter(this);

    ui->rFilter->setItems({QStringLiteral("Stok Adı"), QStringLiteral("Stok Kodu"), QStringLiteral("Grubu"),
                           QStringLiteral("Barkod")});
    ui->rFilter->setColumns(4);
    ui->rFilter->bind(DM->Ds_T_Ayar, QStringLiteral("STOK_ARA"));
    ui->rOpsiyon->setItems({QStringLiteral("Başlar"), QStringLiteral("İçerir")});
    ui->rOpsiyon->setColumns(2);
    ui->rOpsiyon->bind(DM->Ds_T_Ayar, QStringLiteral("STOK_ARA_OPSIYON"));

    ui::Grid *g = ui->cxGrid1;
    g->setDataSource(DM->Ds_Q_Stok);
    g->setReadOnly(true);
    g->setColumns({"STOK_ID", "BARKOD", "STOK_KODU", "STOK_ADI", "BIRIM", "GIREN", "CIKAN", "BAKIYE", "GRUBU", "KDV",
                   "ISKONTO", "SON_ALIS", "SON_SATIS", "ALIS_FIYATI", "SATIS_FIYATI", "ACIKLAMA", "FRM_ID", "DEVIR"});
    g->column("GIREN")->setCaption(QStringLiteral("GIREN [+]"));
    g->column("CIKAN")->setCaption(QStringLiteral("CIKAN [-]"));
    g->column("STOK_ADI")->setWidth(250)->setSummary(ui::GridColumn::Summary::Count);
    for (const char *f : {"GIREN", "CIKAN", "BAKIYE"})
        g->column(QString::fromLatin1(f))->setSummary(ui::GridColumn::Summary::Sum, kMoney);
    g->setFooterVisible(true);
    g->setRowColors(QColor(Qt::lightGray), QColor(Qt::white));
    g->setLayoutFile(ui::programDir() + QStringLiteral("/ini/L_Stok.ini"));
    g->view()->installEventFilter(this);
    connect(g, &ui::Grid::cellDoubleClicked, this, [this](int, const QString &) { Aktar(); });
    connect(g, &ui::Grid::keyPressed, this, &TL_Stok::gridKeyPressed);

    // A search still running when the next key comes is replaced, not queued behind.
    m_search = new ui::CoalescedCall([this] { eAramaChange(); }, this);
    m_search->setBurstGap(30);
    connect(ui->eArama, &QLineEdit::textChanged, m_search, &ui::CoalescedCall::request);
    connect(ui->bYeniStok, &QPushButton::clicked, this, &TL_Stok::bYeniStokClick);
    connect(ui->bStokDuzenle, &QPushButton::clicked, this, &TL_Stok::bStokDuzenleClick);
    connect(ui->bStokSil, &QPushButton::clicked, this, &TL_Stok::bStokSilClick);
    connect(ui->bYenile, &QPushButton::clicked, this, &TL_Stok::bYenileClick);
    connect(ui->bStokDetay, &QPushButton::clicked, this, &TL_Stok::bStokDetayClick);
    connect(ui->bIlkKayit, &QPushButton::clicked, this, &TL_Stok::bIlkKayitClick);
    connect(ui->bSonKayit, &QPushButton::clicked, this, &TL_Stok::bSonKayitClick);
    connect(ui->bFiltreKaydet, &QPushButton::clicked, this, &TL_Stok::bFiltreKaydetClick);
    connect(ui->bCikis, &QPushButton::clicked, this, &TL_Stok::bCikisClick);
    FormCreate();
}

TL_Stok::~TL_Stok()
{
    ui->eArama->removeEventFilter(this);
    ui->cxGrid1->view()->removeEventFilter(this);
}

void TL_Stok::setPickerMode(int mode)
{
    ui->StokSevk->setText(QString::number(mode));
}

int TL_Stok::pickerMode() const
{
    return ui->StokSevk->text().toInt();
}

void TL_Stok::FormCreate()
{
    ui->cxGrid1->restoreLayout();
    DM->Q_Stok->open();
    ui->eArama->setFocus();
}

// The typed text goes to the server as a parameter; only the column searched is chosen here.
void TL_Stok::eAramaChange()
{
    const QString text = ui->eArama->text();
    const bool startsWith = ui->rOpsiyon->itemIndex() == 0;
    const QString pattern = startsWith ? text + QLatin1Char('%') : QLatin1Char('%') + text + QLatin1Char('%');
    const int column = ui->rFilter->itemIndex();

    ds::DataSet *q = DM->Q_Stok;
    q->close();
    q->sql().clear();
    q->sql() << kSelect;
    if (!text.isEmpty() && column >= 0 && column < 4) {
        const QString c = QString::fromLatin1(kSearchColumns[column]);
        // Typed as wide as the box allows, not as the column: a text as long as the column
        // plus the two wildcards must still be a valid pattern.
        q->sql() << QStringLiteral("AND UPPER(%1) LIKE  UPPER(CAST(:D_ARA AS VARCHAR(%2))) ").arg(c).arg(kMaxSearch + 2);
        q->setParam(QStringLiteral("D_ARA"), pattern);
        if (startsWith) {
            q->sql() << QStringLiteral("AND UPPER(%1) STARTING WITH UPPER(CAST(:D_ONEK AS VARCHAR(%2))) ")
                            .arg(c)
                            .arg(kMaxSearch);
            q->setParam(QStringLiteral("D_ONEK"), literalPrefix(text));
        }
    }
    q->open();
}

bool TL_Stok::hasFocusedRow() const
{
    m_search->flush();  // the row of the text typed so far
    return DM->Q_Stok->isActive() && !DM->Q_Stok->isEmpty() && DM->Q_Stok->recNo() > 0;
}

void TL_Stok::bYeniStokClick()
{
    DM->Q_Stok->append();
    TF_Stok F_Stok(this);
    F_Stok.setWindowTitle(QStringLiteral("Yeni-Stok"));
    F_Stok.exec();
}

void TL_Stok::bStokDuzenleClick()
{
    if (!hasFocusedRow())
        return;
    TF_Stok F_Stok(this);
    F_Stok.setWindowTitle(QStringLiteral("[Düzenle]-Stok"));
    F_Stok.focusToolBar();
    F_Stok.exec();
}

void TL_Stok::bStokSilClick()
{
    if (!hasFocusedRow())
        return;
    ui::Msg::confirm(QStringLiteral("Stok silinecek!\rOnaylıyor musunuz?"));
    ui::Msg::confirm(QStringLiteral("Stok hareketler ile silinecek!\rOnaylıyor musunuz?"));
    DM->Q_Stok->remove();
    DM->Isle.commitRetaining();
}

void TL_Stok::bYenileClick()
{
    DM->Isle.commitRetaining();
    DM->Q_Stok->close();
    DM->Q_Stok->open();
}

void TL_Stok::bStokDetayClick()
{
    if (!hasFocusedRow())
        return;
    TL_StokHareket L_StokHareket(this);
    L_StokHareket.exec();
}

void TL_Stok::bIlkKayitClick()
{
    if (DM->Q_Stok->isActive())
        DM->Q_Stok->first();
    ui->cxGrid1->view()->setFocus();
}

void TL_Stok::bSonKayitClick()
{
    if (DM->Q_Stok->isActive())
        DM->Q_Stok->last();
    ui->cxGrid1->view()->setFocus();
}

// Stores the two search choices in the settings row; the next commit makes them permanent.
void TL_Stok::bFiltreKaydetClick()
{
    if (!DM->T_Ayar->isEditing())
        DM->T_Ayar->edit();
    DM->T_Ayar->post();
}

void TL_Stok::bCikisClick()
{
    reject();
}

void TL_Stok::Aktar()
{
    if (!hasFocusedRow())
        return;
    ds::DataSet *stok = DM->Q_Stok;
    switch (pickerMode()) {
    case 1: {
        ds::DataSet *h = DM->Q_Stok_Hareket;
        h->append();
        h->fieldByName("STOK_ID")->setAsString(stok->fieldByName("STOK_ID")->asString());
        h->fieldByName("GIREN")->setAsFloat(1);
        h->post();
        accept();
        break;
    }
    case 2: {
        ds::DataSet *h = DM->Q_Stok_Hareket;
        h->append();
        h->fieldByName("STOK_ID")->setAsString(stok->fieldByName("STOK_ID")->asString());
        h->fieldByName("BIRIM_MALIYET")->setAsString(stok->fieldByName("BIRIM_MALIYET")->asString());
        h->fieldByName("CIKAN")->setAsFloat(1);
        h->post();
        accept();
        break;
    }
    case 3: {
        ds::DataSet *q = DM->qryinsert;
        q->close();
        q->sql().clear();
        q->sql() << QStringLiteral("INSERT INTO T_STOK_HAREKET (STOK_ID, PER_ID, TURU_ID, KDV_ID) ")
                 << QStringLiteral("VALUES (:D_STOK_ID, :D_PER_ID, :D_TURU_ID, :D_KDV_ID) ");
        q->setParam(QStringLiteral("D_STOK_ID"), stok->fieldByName("STOK_ID")->asInteger());
        q->setParam(QStringLiteral("D_KDV_ID"), DM->Q_Perakende_Baslik->fieldByName("KDV_ID")->asString());
        q->setParam(QStringLiteral("D_PER_ID"), DM->Q_Perakende_Baslik->fieldByName("PER_ID")->asString());
        q->setParam(QStringLiteral("D_TURU_ID"), QStringLiteral("5"));
        q->execSql();
        DM->Q_PH->close();
        DM->Q_PH->open();
        DM->Q_PH->last();
        DM->Q_PH->edit();
        DM->Q_PH->post();
        FisDurumu = 2;
        accept();
        break;
    }
    default:
        bStokDuzenleClick();
        break;
    }
}

void TL_Stok::gridKeyPressed(int, QKeyEvent *event)
{
    // Every key that types a character picks the row; navigation keys move as usual.
    const QString text = event->text();
    if (text.isEmpty() || event->key() == Qt::Key_Escape || event->key() == Qt::Key_Tab)
        return;
    event->accept();
    Aktar();
}

bool TL_Stok::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->eArama && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            Aktar();
            return true;
        }
        if (k->key() == Qt::Key_Down) {
            ui->cxGrid1->view()->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// However the list closes, Q_Stok is left closed and unfiltered for whoever opens it next.
void TL_Stok::done(int result)
{
    if (!m_closed) {
        m_closed = true;
        m_search->cancel();
        DM->Q_SH->setMasterSource(nullptr);
        DM->Q_Stok->close();
        DM->Q_Stok->sql().clear();
        DM->Q_Stok->sql() << kSelect;
    }
    QDialog::done(result);
}
