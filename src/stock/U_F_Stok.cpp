#include "stock/U_F_Stok.h"
#include "ui_U_F_Stok.h"

#include "data/U_DB.h"
#include "platform/ui/Msg.h"
#include "stock/U_F_Stok_Devir.h"
#include "stock/U_L_Birim.h"
#include "stock/U_L_Grubu.h"

#include <QApplication>
#include <QKeyEvent>

TF_Stok::TF_Stok(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::F_Stok>())
{
    ui->setupUi(this);
    ds::DataSource *s = DM->Ds_Q_Stok;
    ui->eStokKodu->bind(s, QStringLiteral("STOK_KODU"));
    ui->eStokAdi->bind(s, QStringLiteral("STOK_ADI"));
    ui->eStokAdi->setTurkishUpperCase(true);
    ui->cBirim->bind(s, QStringLiteral("BIRIM"));
    ui->cBirim->setListSource(DM->Ds_T_Birim, QStringLiteral("BIRIM"));
    ui->cGrubu->bind(s, QStringLiteral("GRUBU"));
    ui->cGrubu->setListSource(DM->Ds_T_Grubu, QStringLiteral("GRUBU"));
    ui->eKdv->bind(s, QStringLiteral("KDV"));
    ui->eIskonto->bind(s, QStringLiteral("ISKONTO"));
    ui->eAlisFiyati->bind(s, QStringLiteral("ALIS_FIYATI"));
    ui->eSatisFiyati->bind(s, QStringLiteral("SATIS_FIYATI"));
    ui->eAciklama->bind(s, QStringLiteral("ACIKLAMA"));
    ui->eBarkod->bind(s, QStringLiteral("BARKOD"));
    ui->lSonAlis->bind(s, QStringLiteral("SON_ALIS"));
    ui->lSonSatis->bind(s, QStringLiteral("SON_SATIS"));
    ui->lBirimMaliyet->bind(s, QStringLiteral("BIRIM_MALIYET"));
    ui->lBakiye->bind(s, QStringLiteral("BAKIYE"));
    ui->cAlisKdv->bind(s, QStringLiteral("ALIS_KDV"));
    ui->cSatisKdv->bind(s, QStringLiteral("SATIS_KDV"));

    m_fields = {ui->eStokKodu, ui->eStokAdi, ui->cBirim, ui->cGrubu, ui->eKdv,
                ui->eIskonto, ui->eAlisFiyati, ui->eSatisFiyati, ui->eAciklama, ui->eBarkod};
    for (QWidget *w : m_fields)
        w->installEventFilter(this);

    connect(ui->bKodVer, &QPushButton::clicked, this, &TF_Stok::bKodVerClick);
    connect(ui->bKaydet, &QPushButton::clicked, this, &TF_Stok::bKaydetClick);
    connect(ui->bYeniStok, &QPushButton::clicked, this, &TF_Stok::bYeniStokClick);
    connect(ui->bDevirFisi, &QPushButton::clicked, this, &TF_Stok::bDevirFisiClick);
    connect(ui->bVazgec, &QPushButton::clicked, this, &TF_Stok::bVazgecClick);
    connect(ui->bCikis, &QPushButton::clicked, this, &TF_Stok::bCikisClick);
    connect(ui->bBirimListe, &QPushButton::clicked, this, &TF_Stok::bBirimListeClick);
    connect(ui->bGrupListe, &QPushButton::clicked, this, &TF_Stok::bGrupListeClick);

    guardPendingWork();
}

TF_Stok::~TF_Stok()
{
    for (QWidget *w : m_fields)
        w->removeEventFilter(this);
    if (m_guarding) {
        DM->StokKartiSavepoint.clear();
        try {
            DM->Isle.releaseSavepoint(savepointName());
        } catch (...) {
            // A commit since the last guard has already ended the savepoint.
        }
    }
}

const QString &TF_Stok::savepointName()
{
    static const QString name = QStringLiteral("STOK_KARTI");
    return name;
}

// A document or sale open behind the card has pending lines of its own: abandoning the card
// must undo only what the card did, so the work behind it is kept behind a savepoint.
void TF_Stok::guardPendingWork()
{
    if (!DM->Q_Stok_Baslik->isActive() && !DM->Q_Perakende_Baslik->isActive())
        return;
    DM->Isle.savepoint(savepointName());
    DM->StokKartiSavepoint = savepointName();
    m_guarding = true;
}

// A rollback may have taken back groups or units added from the card; the lists follow.
void TF_Stok::reloadLookups()
{
    for (ds::DataSet *d : {DM->T_Grubu, DM->T_Birim}) {
        if (d->isActive()) {
            d->close();
            d->open();
        }
    }
}

void TF_Stok::focusToolBar()
{
    ui->bYeniStok->setFocus();
}

void TF_Stok::bKodVerClick()
{
    if (!ui->eStokKodu->text().isEmpty())
        return;
    const QString code = DM->nextStockCode();
    if (!DM->Q_Stok->isEditing())
        DM->Q_Stok->edit();
    DM->Q_Stok->fieldByName("STOK_KODU")->setAsString(code);
    ui->eStokAdi->setFocus();
}

void TF_Stok::bKaydetClick()
{
    if (ui->eStokKodu->text().isEmpty()) {
        ui::Msg::info(QStringLiteral("Stok Kodu zorunlu alandır"));
        ui->eStokKodu->setFocus();
        throw ds::Abort{};
    }
    if (ui->eStokAdi->text().isEmpty()) {
        ui::Msg::info(QStringLiteral("Stok Adi zorunlu alandır"));
        ui->eStokAdi->setFocus();
        throw ds::Abort{};
    }
    if (!DM->Q_Stok->isEditing())
        DM->Q_Stok->edit();
    DM->Q_Stok->post();
    DM->Isle.commitRetaining();
    // The commit ended the savepoint; the guard starts again from what is now saved.
    if (m_guarding)
        DM->Isle.savepoint(savepointName());
}

void TF_Stok::bYeniStokClick()
{
    if (DM->Q_Stok->isEditing())
        ui::Msg::stop(QStringLiteral("Önce Stok Kartını Kaydediniz"));
    DM->Q_Stok->append();
    ui->eStokKodu->setFocus();
}

void TF_Stok::bDevirFisiClick()
{
    bKaydetClick();
    StokDevirYeni();
    {
        TF_Stok_Devir F_Stok_Devir(this);
        F_Stok_Devir.setWindowTitle(QStringLiteral("Stok Devir[+]"));
        F_Stok_Devir.exec();
    }
    if (m_guarding)
        DM->Isle.savepoint(savepointName());
}

void TF_Stok::bVazgecClick()
{
    reject();
}

void TF_Stok::bCikisClick()
{
    reject();
}

void TF_Stok::bBirimListeClick()
{
    QWidget *owner = this;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("AnaMenu"))
            owner = w;
    TL_Birim L_Birim(owner);
    L_Birim.setWindowTitle(QStringLiteral("Stok Birim Tanımları"));
    L_Birim.exec();
}

void TF_Stok::bGrupListeClick()
{
    TL_Grubu L_Grubu(this);
    L_Grubu.exec();
}

// The ten fields share one key handler: Turkish capitals for i and ı, and Enter hands out a
// code to a card that has none, then moves on.
bool TF_Stok::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && m_fields.contains(static_cast<QWidget *>(watched))) {
        auto *k = static_cast<QKeyEvent *>(event);
        const QString text = k->text();
        if (text == QStringLiteral("i") || text == QStringLiteral("ı")) {
            QKeyEvent upper(QEvent::KeyPress, Qt::Key_I, k->modifiers() & ~Qt::ShiftModifier,
                            text == QStringLiteral("i") ? QStringLiteral("İ") : QStringLiteral("I"));
            QCoreApplication::sendEvent(watched, &upper);
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            bKodVerClick();
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_Stok::done(int result)
{
    if (DM->Q_Stok->isEditing()) {
        if (!ui::Msg::ask(QStringLiteral(" Ekleme ya da güncelleme iptal edilecek! \r Devam edilsin mi? ")))
            return;
        DM->Q_Stok->cancel();
        reloadLookups();
    }
    QDialog::done(result);
}
