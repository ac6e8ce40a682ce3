// The document side on a fresh database: cards that save on their own over a pending document or
// sale, the accounts, and the document lists.

#include "DataModuleTest.h"
#include "ModalDriver.h"
#include "TestDatabase.h"
#include "Typing.h"

#include "data/U_DB.h"
#include "documents/U_F_Cari.h"
#include "documents/U_L_Cari.h"
#include "documents/U_L_Stok_Cikis.h"
#include "documents/U_L_Stok_Giris.h"
#include "platform/ui/Grid.h"
#include "stock/U_F_Stok.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDate>
#include <QFont>
#include <QLineEdit>
#include <QTest>

namespace {

class Documents : public DataModuleTest {
protected:
    QVariant scalar(const QString &sql, const QVariantMap &values = {})
    {
        return scalarIn(dm->Isle, sql, values);
    }
    // What another program sees: only what was committed.
    QVariant committed(const QString &sql, const QVariantMap &values = {})
    {
        return runElsewhere(params, sql, values);
    }
    int stock(const QString &name)
    {
        const int id = scalar("INSERT INTO T_STOK (FRM_ID, STOK_ADI, STOK_KODU, KDV, ALIS_FIYATI, SATIS_FIYATI) "
                              "VALUES (1, :A, :A, 8, 10, 15) RETURNING STOK_ID",
                              {{"A", name}})
                           .toInt();
        dm->Isle.commitRetaining();
        return id;
    }
    static void click(QWidget *parent, const char *name)
    {
        QTest::mouseClick(child<QAbstractButton>(parent, name), Qt::LeftButton);
    }
    void setAyar(const char *column, const QVariant &value)
    {
        scalar(QStringLiteral("UPDATE T_AYAR SET %1 = :V").arg(QString::fromLatin1(column)), {{"V", value}});
        dm->Isle.commitRetaining();
        dm->T_Ayar->refresh();
    }
};

// ---------------------------------------------------------------- cards over pending work

// Where the pending work sits: an entry document or a retail sale, each with a line of the stock.
enum class Pending { Document, Sale };
// The card opened over it.
enum class Card { NewStock, StockOfTheLine, NewAccount };

class CardOverPendingWork : public Documents {
protected:
    // Header and one line of `s`, pending in the shared transaction, as the windows leave them.
    void pendingWork(Pending p, int s)
    {
        if (p == Pending::Document) {
            dm->openDocumentList(TDM::DocumentSide::Entry);
            dm->newDocument(DocKind::Purchase);
            dm->Q_Stok->open();
            ASSERT_TRUE(dm->Q_Stok->locate("STOK_ID", s));
            dm->addStockLine(PickerMode::EntryDocument, dm->Q_Stok);
        } else {
            dm->Q_Perakende_Baslik->open();
            dm->Q_Perakende_Baslik->append();
            f(dm->Q_Perakende_Baslik, "KDV_ID")->setAsInteger(2);
            dm->Q_Perakende_Baslik->post();
            dm->Q_Stok->open();
            ASSERT_TRUE(dm->Q_Stok->locate("STOK_ID", s));
            dm->addStockLine(PickerMode::RetailSale, dm->Q_Stok);
        }
    }
    QVariantMap where(Pending p)
    {
        const QString key = p == Pending::Document ? "BASLIK_ID" : "PER_ID";
        ds::DataSet *h = p == Pending::Document ? dm->Q_Stok_Baslik : dm->Q_Perakende_Baslik;
        return {{"K", f(h, key.toLatin1().constData())->asInteger()}};
    }
    int committedLines(Pending p, const QVariantMap &k)
    {
        return committed(p == Pending::Document ? "SELECT COUNT(*) FROM T_STOK_HAREKET WHERE BASLIK_ID = :K"
                                                : "SELECT COUNT(*) FROM T_STOK_HAREKET WHERE PER_ID = :K",
                         k)
            .toInt();
    }
    int committedHeaders(Pending p, const QVariantMap &k)
    {
        return committed(p == Pending::Document ? "SELECT COUNT(*) FROM T_STOK_BASLIK WHERE BASLIK_ID = :K"
                                                : "SELECT COUNT(*) FROM T_PERAKENDE_BASLIK WHERE PER_ID = :K",
                         k)
            .toInt();
    }

    // Opens the card, fills it with `mark` and saves it or not, then closes it (Yes to the question).
    void useCard(Card card, int s, const QString &mark, bool save)
    {
        if (card == Card::NewAccount) {
            ModalDriver driver([&](QWidget *modal) {
                EXPECT_EQ(modal->windowTitle(), "[Yeni]-Cari Kart");
                typeText(child<QLineEdit>(modal, "eCariAdi"), mark);
                if (save)
                    click(modal, "BitBtn1");
                click(modal, "BitBtn3");
            });
            TF_Cari::newAccount(nullptr);
            EXPECT_TRUE(driver.done());
            return;
        }
        if (card == Card::NewStock)
            dm->Q_Stok->append();
        else
            ASSERT_TRUE(dm->Q_Stok->locate("STOK_ID", s));
        TF_Stok w;
        w.show();
        if (card == Card::NewStock) {
            click(&w, "bKodVer");
            typeText(child<QLineEdit>(&w, "eStokAdi"), mark);
        } else {
            typeText(child<QLineEdit>(&w, "eBarkod"), mark);
        }
        if (save)
            click(&w, "bKaydet");
        boxes.answer(QMessageBox::Yes);
        click(&w, "bCikis");
        EXPECT_FALSE(w.isVisible());
    }
    int committedCards(Card card, const QString &mark)
    {
        switch (card) {
        case Card::NewStock: return committed("SELECT COUNT(*) FROM T_STOK WHERE STOK_ADI = :M", {{"M", mark}}).toInt();
        case Card::StockOfTheLine:
            return committed("SELECT COUNT(*) FROM T_STOK WHERE BARKOD = :M", {{"M", mark}}).toInt();
        case Card::NewAccount:
            return committed("SELECT COUNT(*) FROM T_CARI WHERE CARI_ADI = :M", {{"M", mark}}).toInt();
        }
        return -1;
    }
};

// A card saved over pending work stores the card alone; abandoned, it undoes the card alone; the
// work behind it is then saved or discarded by its own window, and the saved card stays either way.
// The stock of the pending line is edited and saved without waiting on the line's writes.
TEST_F(CardOverPendingWork, SavesAndAbandonsOnlyTheCard)
{
    const int s = stock(QStringLiteral("ÇAY"));
    setAyar("M_STOK_KODU", QStringLiteral("STK"));
    int n = 0;
    for (Pending p : {Pending::Document, Pending::Sale})
        for (Card card : {Card::NewStock, Card::StockOfTheLine, Card::NewAccount})
            for (bool saveCard : {true, false})
                for (bool saveWork : {true, false}) {
                    const QString mark = QStringLiteral("KART %1").arg(++n);
                    SCOPED_TRACE(mark.toStdString());
                    const int counter = committed("SELECT N_STOK_KODU FROM T_AYAR").toInt();
                    pendingWork(p, s);
                    const QVariantMap k = where(p);
                    FisDurumu = DocumentUnsaved;

                    useCard(card, s, mark, saveCard);
                    EXPECT_EQ(committedCards(card, mark), saveCard ? 1 : 0);
                    EXPECT_EQ(committedLines(p, k), 0);
                    EXPECT_EQ(committedHeaders(p, k), 0);
                    // A code drawn for a saved card is spent; an abandoned card gives it back. With
                    // one till, a sale in progress holds the settings row: the code is drawn with
                    // the sale then, and kept when the sale is saved.
                    const bool code = card == Card::NewStock;
                    const int withCard = code && saveCard && p == Pending::Document ? 1 : 0;
                    EXPECT_EQ(committed("SELECT N_STOK_KODU FROM T_AYAR").toInt(), counter + withCard);
                    // The pending work is still there for its window.
                    EXPECT_EQ(scalar(p == Pending::Document ? "SELECT COUNT(*) FROM T_STOK_HAREKET WHERE BASLIK_ID = :K"
                                                            : "SELECT COUNT(*) FROM T_STOK_HAREKET WHERE PER_ID = :K",
                                     k)
                                  .toInt(),
                              1);
                    EXPECT_EQ(FisDurumu, DocumentUnsaved);

                    if (saveWork)
                        dm->save(p == Pending::Document ? dm->Q_Stok_Baslik : dm->Q_Perakende_Baslik);
                    else
                        dm->abandon(p == Pending::Document ? dm->Q_Stok_Baslik : dm->Q_Perakende_Baslik);
                    EXPECT_EQ(committedLines(p, k), saveWork ? 1 : 0);
                    EXPECT_EQ(committedHeaders(p, k), saveWork ? 1 : 0);
                    EXPECT_EQ(committedCards(card, mark), saveCard ? 1 : 0);
                    const int withSale = code && saveWork && p == Pending::Sale ? 1 : 0;
                    EXPECT_EQ(committed("SELECT N_STOK_KODU FROM T_AYAR").toInt(), counter + withCard + withSale);
                    EXPECT_FALSE(dm->Kart.isActive());
                }
}

// A card saved twice over a document, then changed and abandoned, keeps what its saves stored.
TEST_F(CardOverPendingWork, AbandonAfterSaveKeepsTheSavedCard)
{
    const int s = stock(QStringLiteral("ÇAY"));
    pendingWork(Pending::Document, s);
    const QVariantMap k = where(Pending::Document);
    ASSERT_TRUE(dm->Q_Stok->locate("STOK_ID", s));
    {
        TF_Stok w;
        w.show();
        typeText(child<QLineEdit>(&w, "eBarkod"), "1");
        click(&w, "bKaydet");
        typeText(child<QLineEdit>(&w, "eAciklama"), "A");
        click(&w, "bKaydet");
        typeText(child<QLineEdit>(&w, "eBarkod"), "2");
        boxes.answer(QMessageBox::Yes);
        click(&w, "bVazgec");
    }
    EXPECT_EQ(committed("SELECT BARKOD || '/' || ACIKLAMA FROM T_STOK WHERE STOK_ID = :S", {{"S", s}}).toString(), "1/A");
    EXPECT_EQ(committedLines(Pending::Document, k), 0);
    // The stock list and the card read the saved card after the card's transaction ended.
    EXPECT_EQ(f(dm->Q_Stok, "BARKOD")->asString(), "1");
    dm->abandon(dm->Q_Stok_Baslik);
    EXPECT_EQ(committedHeaders(Pending::Document, k), 0);
}

// With one till, a sale in progress holds the settings row with its own number: a code drawn on a
// card over it still comes out of the counter, and the card is saved on its own.
TEST_F(CardOverPendingWork, CodeOverASaleOfOneTill)
{
    setAyar("M_STOK_KODU", QStringLiteral("STK"));
    setAyar("N_STOK_KODU", 41);
    const int s = stock(QStringLiteral("ÇAY"));
    pendingWork(Pending::Sale, s);
    useCard(Card::NewStock, s, QStringLiteral("SİMİT"), true);
    EXPECT_EQ(committed("SELECT STOK_KODU FROM T_STOK WHERE STOK_ADI = 'SİMİT'").toString(), "STK42");
    dm->save(dm->Q_Perakende_Baslik);
    EXPECT_EQ(committed("SELECT N_STOK_KODU FROM T_AYAR").toInt(), 42);
}

} // namespace
