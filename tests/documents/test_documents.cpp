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
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>

#include <algorithm>

namespace {

// Exercises the stock document, retail sale and account windows on a fresh database, driving them
// as a user would. The fixture reads values either through the shared transaction of `dm`, which
// sees pending rows, or through `committed`, which sees only committed ones; comparing the two is
// how each test tells pending work from stored work. CardOverPendingWork leaves a header and one
// stock line pending, opens a stock or account card over it, and checks what each side commits.
// Accounts drives the account card and its list, and Lists inserts committed headers, opens the
// entry and exit lists and records the document windows they open. ModalDriver callbacks act
// inside modal windows, and answers queued on `boxes` before a click reply to the message boxes
// that click raises.
class Documents : public DataModuleTest {
protected:
    // Pairs with `committed`: the same query run through both shows whether a row is only pending
    // in the shared transaction or already stored.
    QVariant scalar(const QString &sql, const QVariantMap &values = {})
    {
        return scalarIn(dm->transaction(), sql, values);
    }
    // What another program sees: only what was committed.
    QVariant committed(const QString &sql, const QVariantMap &values = {})
    {
        return runElsewhere(params, sql, values);
    }
    // Inserts a stock under firm 1, using the name as both its name and its code, and returns the
    // new STOK_ID taken from the RETURNING clause.
    int stock(const QString &name)
    {
        const int id = scalar("INSERT INTO T_STOK (FRM_ID, STOK_ADI, STOK_KODU, KDV, ALIS_FIYATI, SATIS_FIYATI) "
                              "VALUES (1, :A, :A, 8, 10, 15) RETURNING STOK_ID",
                              {{"A", name}})
                           .toInt();
        // Committing here lets `committed` see the stock, while the shared transaction stays open
        // for the windows that use it next.
        dm->transaction().commitRetaining();
        return id;
    }
    // Finds the button under `parent` by its object name and clicks it with the left mouse button.
    static void click(QWidget *parent, const char *name)
    {
        QTest::mouseClick(child<QAbstractButton>(parent, name), Qt::LeftButton);
    }
    void setAyar(const char *column, const QVariant &value)
    {
        // The column name is spliced into the SQL text because it is an identifier, while the
        // value is bound as parameter V; the update has no WHERE clause, so it covers the whole
        // settings table.
        scalar(QStringLiteral("UPDATE T_AYAR SET %1 = :V").arg(QString::fromLatin1(column)), {{"V", value}});
        dm->transaction().commitRetaining();
        // Re-reads the settings dataset so the windows see the new value instead of the one loaded
        // earlier.
        dm->settings().T_Ayar()->refresh();
    }
};

// ---------------------------------------------------------------- cards over pending work

// Where the pending work sits: an entry document or a retail sale, each with a line of the stock.
enum class Pending { Document, Sale };
// The card opened over it.
enum class Card { NewStock, StockOfTheLine, NewAccount };

// Builds every pairing of pending work with a card, then checks separately what the card commits
// and what the work behind it commits.
class CardOverPendingWork : public Documents {
protected:
    // Header and one line of `s`, pending in the shared transaction, as the windows leave them.
    void pendingWork(Pending p, int s)
    {
        // Document path: opens the entry-side lists, starts a purchase header, positions the stock
        // list on `s` and adds it as a line in entry-document mode.
        if (p == Pending::Document) {
            dm->documents().openDocumentList(TDM::DocumentSide::Entry);
            dm->documents().newDocument(DocKind::Purchase);
            dm->stock().Q_Stok()->open();
            // ASSERT_TRUE inside a void helper returns from this helper only, so the calling test
            // keeps running after a failure here.
            ASSERT_TRUE(dm->stock().Q_Stok()->locate("STOK_ID", s));
            dm->stock().addStockLine(PickerMode::EntryDocument, dm->stock().Q_Stok());
        } else {
            // Sale path: appends a retail header with KDV_ID 2 and posts it before the stock line
            // is added in retail-sale mode.
            dm->sale().Q_Perakende_Baslik()->open();
            dm->sale().Q_Perakende_Baslik()->append();
            f(dm->sale().Q_Perakende_Baslik(), "KDV_ID")->setAsInteger(2);
            dm->sale().Q_Perakende_Baslik()->post();
            dm->stock().Q_Stok()->open();
            ASSERT_TRUE(dm->stock().Q_Stok()->locate("STOK_ID", s));
            dm->stock().addStockLine(PickerMode::RetailSale, dm->stock().Q_Stok());
        }
    }
    // Returns the current header's key as parameter K, taken from BASLIK_ID for a document and
    // PER_ID for a sale, so it fits the queries in committedLines and committedHeaders.
    QVariantMap where(Pending p)
    {
        const QString key = p == Pending::Document ? "BASLIK_ID" : "PER_ID";
        ds::DataSet *h = p == Pending::Document ? dm->documents().Q_Stok_Baslik() : dm->sale().Q_Perakende_Baslik();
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
        // Account path: the driver's callback runs inside the card window that newAccount opens,
        // and done() confirms that the callback actually ran.
        if (card == Card::NewAccount) {
            ModalDriver driver([&](QWidget *modal) {
                EXPECT_EQ(modal->windowTitle(), "[Yeni]-Cari Kart");
                typeText(child<QLineEdit>(modal, "eCariAdi"), mark);
                if (save)
                    click(modal, "bKaydet");
                click(modal, "bCikis");
            });
            TF_Cari::newAccount(nullptr);
            EXPECT_TRUE(driver.done());
            return;
        }
        // A new stock card appends a row to the stock list before the card opens; the card for the
        // line's stock instead edits the located record of `s`.
        if (card == Card::NewStock)
            dm->stock().Q_Stok()->append();
        else
            ASSERT_TRUE(dm->stock().Q_Stok()->locate("STOK_ID", s));
        TF_Stok w;
        w.show();
        if (card == Card::NewStock) {
            // bKodVer draws a code for the new stock from the settings counter before the name is
            // typed.
            click(&w, "bKodVer");
            typeText(child<QLineEdit>(&w, "eStokAdi"), mark);
        } else {
            auto *barkod = child<QLineEdit>(&w, "eBarkod");
            // Selecting the existing barcode first makes the typed mark replace it rather than add
            // to it.
            barkod->selectAll();
            typeText(barkod, mark);
        }
        if (save)
            click(&w, "bKaydet");
        else
            boxes.answer(QMessageBox::Yes);
        click(&w, "bCikis");
        // Whether the card was saved or not, closing it must hide the window.
        EXPECT_FALSE(w.isVisible());
    }
    int committedCards(Card card, const QString &mark)
    {
        // Each card kind is matched on the column that `useCard` typed the mark into: the stock
        // name, the barcode, or the account name.
        switch (card) {
        case Card::NewStock: return committed("SELECT COUNT(*) FROM T_STOK WHERE STOK_ADI = :M", {{"M", mark}}).toInt();
        case Card::StockOfTheLine:
            return committed("SELECT COUNT(*) FROM T_STOK WHERE BARKOD = :M", {{"M", mark}}).toInt();
        case Card::NewAccount:
            return committed("SELECT COUNT(*) FROM T_CARI WHERE CARI_ADI = :M", {{"M", mark}}).toInt();
        }
        // Every enumerator returns inside the switch, so this value is reached only for an
        // out-of-range Card.
        return -1;
    }
};

// A card saved over pending work stores the card alone; abandoned, it undoes the card alone; the
// work behind it is then saved or discarded by its own window, and the saved card stays either way.
// The stock of the pending line is edited and saved without waiting on the line's writes.
TEST_F(CardOverPendingWork, SavesAndAbandonsOnlyTheCard)
{
    const int s = stock(QStringLiteral("ÇAY"));
    // Sets a code prefix so the new-stock cards can draw codes in the rounds below.
    setAyar("M_STOK_KODU", QStringLiteral("STK"));
    int n = 0;
    // Covers 2 × 3 × 2 × 2 = 24 rounds; each gets its own mark, KART 1 to KART 24, so its counts
    // never include rows left by earlier rounds.
    for (Pending p : {Pending::Document, Pending::Sale})
        for (Card card : {Card::NewStock, Card::StockOfTheLine, Card::NewAccount})
            for (bool saveCard : {true, false})
                for (bool saveWork : {true, false}) {
                    const QString mark = QStringLiteral("KART %1").arg(++n);
                    SCOPED_TRACE(mark.toStdString());
                    // The counter is read again at the start of each round, because earlier rounds
                    // may already have moved it.
                    const int counter = committed("SELECT N_STOK_KODU FROM T_AYAR").toInt();
                    pendingWork(p, s);
                    const QVariantMap k = where(p);
                    ASSERT_EQ(dm->documentState(), DocumentUnsaved);

                    useCard(card, s, mark, saveCard);
                    EXPECT_EQ(committedCards(card, mark), saveCard ? 1 : 0);
                    // Straight after the card closes, neither the pending line nor its header has
                    // been committed, whatever the card did.
                    EXPECT_EQ(committedLines(p, k), 0);
                    EXPECT_EQ(committedHeaders(p, k), 0);
                    // A code drawn is spent, whether the card is saved or not and whatever becomes
                    // of the work behind it (checked below). The settings row shows it at once, or,
                    // while a sale of this till holds the row, when the sale is saved.
                    const bool code = card == Card::NewStock;
                    // Only a new stock card over a document shows its code in the counter at once;
                    // for example, NewStock over Document expects counter + 1, while NewStock over
                    // Sale expects no change yet.
                    const int withCard = code && p == Pending::Document ? 1 : 0;
                    EXPECT_EQ(committed("SELECT N_STOK_KODU FROM T_AYAR").toInt(), counter + withCard);
                    // The pending work is still there for its window.
                    EXPECT_EQ(scalar(p == Pending::Document ? "SELECT COUNT(*) FROM T_STOK_HAREKET WHERE BASLIK_ID = :K"
                                                            : "SELECT COUNT(*) FROM T_STOK_HAREKET WHERE PER_ID = :K",
                                     k)
                                  .toInt(),
                              1);
                    EXPECT_EQ(dm->documentState(), DocumentUnsaved);

                    // Each round ends by saving or abandoning the pending work, so the next round
                    // starts with nothing pending.
                    if (saveWork)
                        dm->save(p == Pending::Document ? dm->documents().Q_Stok_Baslik() : dm->sale().Q_Perakende_Baslik());
                    else
                        dm->abandon(p == Pending::Document ? dm->documents().Q_Stok_Baslik() : dm->sale().Q_Perakende_Baslik());
                    EXPECT_EQ(committedLines(p, k), saveWork ? 1 : 0);
                    EXPECT_EQ(committedHeaders(p, k), saveWork ? 1 : 0);
                    EXPECT_EQ(committedCards(card, mark), saveCard ? 1 : 0);
                    // For a saved sale the count is only required to rise above its starting
                    // value, not to reach an exact number.
                    if (code && saveWork && p == Pending::Sale)
                        EXPECT_GT(committed("SELECT N_STOK_KODU FROM T_AYAR").toInt(), counter);
                    else
                        EXPECT_EQ(committed("SELECT N_STOK_KODU FROM T_AYAR").toInt(), counter + withCard);
                    // Once the card has closed, no card transaction may remain open in any round.
                    EXPECT_FALSE(dm->cardTransactionActive());
                }
    // Eight new cards drew eight codes, and no saved card shares one.
    EXPECT_EQ(committed("SELECT DEGER FROM X_KASA_SAYAC WHERE KASA = ''").toInt(), 8);
    // COUNT minus COUNT DISTINCT is zero only when no two stocks share a STOK_KODU, and this also
    // covers the ÇAY stock whose code is its own name.
    EXPECT_EQ(committed("SELECT COUNT(*) - COUNT(DISTINCT STOK_KODU) FROM T_STOK").toInt(), 0);
}

// A card saved twice over a document, then changed and abandoned, keeps what its saves stored.
TEST_F(CardOverPendingWork, AbandonAfterSaveKeepsTheSavedCard)
{
    const int s = stock(QStringLiteral("ÇAY"));
    pendingWork(Pending::Document, s);
    const QVariantMap k = where(Pending::Document);
    // Positions the stock list on the line's stock so the card below opens on that record.
    ASSERT_TRUE(dm->stock().Q_Stok()->locate("STOK_ID", s));
    {
        TF_Stok w;
        w.show();
        // The first save stores barcode "1" and the second adds description "A"; the barcode typed
        // after that is abandoned, so the expected result is "1/A".
        typeText(child<QLineEdit>(&w, "eBarkod"), "1");
        click(&w, "bKaydet");
        typeText(child<QLineEdit>(&w, "eAciklama"), "A");
        click(&w, "bKaydet");
        typeText(child<QLineEdit>(&w, "eBarkod"), "2");
        // Vazgeç asks a question because changes are unsaved, and Yes is queued as the answer
        // before the click.
        boxes.answer(QMessageBox::Yes);
        click(&w, "bVazgec");
    }
    EXPECT_EQ(committed("SELECT BARKOD || '/' || ACIKLAMA FROM T_STOK WHERE STOK_ID = :S", {{"S", s}}).toString(), "1/A");
    EXPECT_EQ(committedLines(Pending::Document, k), 0);
    // The stock list and the card read the saved card after the card's transaction ended.
    EXPECT_EQ(f(dm->stock().Q_Stok(), "BARKOD")->asString(), "1");
    // The document behind the card is then abandoned, and its header must not be committed.
    dm->abandon(dm->documents().Q_Stok_Baslik());
    EXPECT_EQ(committedHeaders(Pending::Document, k), 0);
}

// With one till, a sale in progress holds the settings row with its own number: a code drawn on a
// card over it still comes out of the counter, and the card is saved on its own.
TEST_F(CardOverPendingWork, CodeOverASaleOfOneTill)
{
    setAyar("M_STOK_KODU", QStringLiteral("STK"));
    // With prefix STK and the counter at 41, the code drawn is the prefix followed by 41 + 1,
    // which gives STK42.
    setAyar("N_STOK_KODU", 41);
    const int s = stock(QStringLiteral("ÇAY"));
    pendingWork(Pending::Sale, s);
    useCard(Card::NewStock, s, QStringLiteral("SİMİT"), true);
    // The card is committed with its code while the sale is still pending.
    EXPECT_EQ(committed("SELECT STOK_KODU FROM T_STOK WHERE STOK_ADI = 'SİMİT'").toString(), "STK42");
    dm->save(dm->sale().Q_Perakende_Baslik());
    // The other connection sees the counter at 42 only after the sale itself is saved.
    EXPECT_EQ(committed("SELECT N_STOK_KODU FROM T_AYAR").toInt(), 42);
}

} // namespace

namespace {

// ---------------------------------------------------------------- accounts

using Accounts = Documents;

TEST_F(Accounts, CardRefusesOnlyAnEmptyNameAndStoresWhatIsTypedInUpperCase)
{
    // Each case gives what is typed into the name, whether saving is refused, and the name the
    // database is expected to hold.
    struct Case {
        QString typed;
        bool refused;
        QString stored;
    } cases[] = {
        {"", true, ""},
        {"   ", false, "   "},
        {"çay evi ılık", false, "ÇAY EVİ ILIK"},
    };
    // Only the empty name is refused; three spaces are stored as they stand; and lower-case
    // Turkish text is stored in upper case with the dotted and dotless i kept apart, so "ılık"
    // becomes "ILIK".
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Clearing the recorded boxes makes back() refer to this case's message.
        boxes.clear();
        ModalDriver driver([&](QWidget *modal) {
            auto *name = child<QLineEdit>(modal, "eCariAdi");
            typeText(name, c.typed);
            // Focus is moved off the name before saving, so the refused case shows that the card
            // puts the focus back on the name.
            child<QLineEdit>(modal, "eAciklama")->setFocus();
            click(modal, "bKaydet");
            if (c.refused) {
                EXPECT_EQ(boxes.boxes().back(), (ui::MsgBox{"Cari Adı zorunlu alandır", ""}));
                EXPECT_EQ(modal->focusWidget(), name);
                // A refused save leaves the account record still being inserted, not posted.
                EXPECT_EQ(dm->documents().Q_Cari()->state(), ds::DataSet::Insert);
            }
            click(modal, "bCikis");
        });
        TF_Cari::newAccount(nullptr);
        ASSERT_TRUE(driver.done());
        EXPECT_EQ(committed("SELECT COUNT(*) FROM T_CARI WHERE CARI_ADI = :N", {{"N", c.stored}}).toInt(),
                  c.refused ? 0 : 1);
    }
}

// Closing the card drops what "Kaydet" did not store: a new account, or later changes.
TEST_F(Accounts, ClosingKeepsOnlyWhatWasSaved)
{
    // Opens a new or existing account card, with the matching title expected; selecting the name
    // first makes the typed name replace the current one.
    const auto card = [&](bool isNew, const QString &name, bool save) {
        ModalDriver driver([&](QWidget *modal) {
            EXPECT_EQ(modal->windowTitle(), isNew ? "[Yeni]-Cari Kart" : "[D]-Cari Kart");
            auto *e = child<QLineEdit>(modal, "eCariAdi");
            e->selectAll();
            typeText(e, name);
            if (save)
                click(modal, "bKaydet");
            click(modal, "bVazgec");
        });
        isNew ? TF_Cari::newAccount(nullptr) : TF_Cari::editAccount(nullptr);
        EXPECT_TRUE(driver.done());
    };
    card(true, "ESKİ", false);
    // An unsaved new account leaves no row either in the database or in the account dataset.
    EXPECT_EQ(committed("SELECT COUNT(*) FROM T_CARI").toInt(), 0);
    EXPECT_TRUE(dm->documents().Q_Cari()->isEmpty());

    card(true, "ALİ", true);
    // Closing an edit without saving keeps the committed name and also puts the dataset back to
    // ALİ.
    card(false, "VELİ", false);
    EXPECT_EQ(committed("SELECT LIST(CARI_ADI) FROM T_CARI").toString(), "ALİ");
    EXPECT_EQ(f(dm->documents().Q_Cari(), "CARI_ADI")->asString(), "ALİ");
    card(false, "VELİ", true);
    EXPECT_EQ(committed("SELECT LIST(CARI_ADI) FROM T_CARI").toString(), "VELİ");
    // After a saved edit and close, the account dataset is left browsing rather than editing.
    EXPECT_EQ(dm->documents().Q_Cari()->state(), ds::DataSet::Browse);
}

TEST_F(Accounts, EnterMovesToTheNextField)
{
    // Opening and inserting before the card is built puts the card on a new record; cancel at the
    // end leaves nothing pending.
    dm->documents().Q_Cari()->open();
    dm->documents().Q_Cari()->insert();
    TF_Cari w;
    w.show();
    // Making the card the active window lets focusWidget report the field that has focus inside
    // it.
    QApplication::setActiveWindow(&w);
    const char *order[] = {"eCariAdi", "eVergiNo", "eVergiDairesi", "eAdres", "eAdres2", "eAciklama"};
    child<QLineEdit>(&w, order[0])->setFocus();
    // Five presses of Return walk from the first field to the sixth in order, and the empty
    // description afterwards shows that Return typed no text.
    for (int i = 1; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), order[i]);
    }
    EXPECT_EQ(child<QLineEdit>(&w, "eAciklama")->text(), "");
    dm->documents().Q_Cari()->cancel();
}

TEST_F(Accounts, ListEditsAndDeletesOnlyAnAccountThatIsThere)
{
    TL_Cari list;
    list.show();
    // An empty list: nothing to edit or delete, nothing asked.
    click(&list, "bDuzenle");
    click(&list, "bYenile");
    EXPECT_TRUE(boxes.boxes().empty());

    scalar("INSERT INTO T_CARI (FRM_ID, CARI_ADI) VALUES (1, 'ALİ')");
    dm->transaction().commitRetaining();
    // Closing and reopening the dataset makes it read the account that was just committed.
    dm->documents().Q_Cari()->close();
    dm->documents().Q_Cari()->open();
    // Answering No keeps the account; the later Yes deletes it from the dataset.
    boxes.answer(QMessageBox::No);
    click(&list, "bYenile");
    EXPECT_EQ(boxes.boxes().back(), (ui::MsgBox{"Cari Kart Silinecek !\rOnaylıyor musunuz?", "Soru",
                                                QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No}));
    EXPECT_FALSE(dm->documents().Q_Cari()->isEmpty());
    boxes.answer(QMessageBox::Yes);
    click(&list, "bYenile");
    EXPECT_TRUE(dm->documents().Q_Cari()->isEmpty());
    // Pending in the shared transaction until its next commit.
    EXPECT_EQ(committed("SELECT COUNT(*) FROM T_CARI").toInt(), 1);
    // save() with no dataset argument commits the deletion that was still pending.
    dm->save();
    EXPECT_EQ(committed("SELECT COUNT(*) FROM T_CARI").toInt(), 0);
}

// ---------------------------------------------------------------- document lists

class Lists : public Documents {
protected:
    // What a document window showed when it opened.
    struct Opened {
        QString caption;
        int baslikId;
    };
    // Filled by noteAndClose, in the order in which the document windows opened.
    std::vector<Opened> opened;
    // Notes the document window that comes next and closes it, as "Çıkış-[Esc]" would.
    ModalDriver::Action noteAndClose()
    {
        // Records the window title and the header key that is current when the window appears,
        // then rejects the dialog so the code that opened it carries on.
        return [this](QWidget *modal) {
            opened.push_back({modal->windowTitle(), f(dm->documents().Q_Stok_Baslik(), "BASLIK_ID")->asInteger()});
            static_cast<QDialog *>(modal)->reject();
        };
    }
    // A committed header of the kind; returns its key.
    int header(DocKind kind, double tutar = 0, int recId = 1)
    {
        // Takes the key from the header generator; REC_ID 2 also sets TURU to "İptal", and any
        // other REC_ID sets it to "X".
        const int id = scalar("INSERT INTO T_STOK_BASLIK (BASLIK_ID, FRM_ID, TURU_ID, TURU, TUTAR, REC_ID) "
                              "VALUES (GEN_ID(T_STOK_BASLIK_BASLIK_ID_GEN, 1), 1, :T, :L, :U, :R) RETURNING BASLIK_ID",
                              {{"T", code(kind)}, {"L", recId == 2 ? "İptal" : "X"}, {"U", tutar}, {"R", recId}})
                           .toInt();
        dm->transaction().commitRetaining();
        return id;
    }
    // Walks the header dataset from its first row to its end, then restores the previous row, so
    // callers keep their position.
    QList<int> listed()
    {
        QList<int> ids;
        ds::DataSet *h = dm->documents().Q_Stok_Baslik();
        const int at = h->recNo();
        for (h->first(); !h->eof(); h->next())
            ids << f(h, "BASLIK_ID")->asInteger();
        h->setRecNo(at);
        return ids;
    }
    static ui::Grid *grid(QWidget *list) { return child<ui::Grid>(list, "gFisler"); }
    // Returns the list through its base class so one loop can drive both the entry list and the
    // exit list.
    static std::unique_ptr<TL_Stok_Fis> makeList(bool entry)
    {
        if (entry)
            return std::make_unique<TL_Stok_Giris>();
        return std::make_unique<TL_Stok_Cikis>();
    }
};

TEST_F(Lists, EachListShowsItsKindsInItsOrder)
{
    // The entry list should hold only the purchases and the sales return (a1, a2, a3), and the
    // exit list only the sale and the purchase return.
    const int a1 = header(DocKind::Purchase), s1 = header(DocKind::Sale), a2 = header(DocKind::SalesReturn),
              s2 = header(DocKind::PurchaseReturn), a3 = header(DocKind::Purchase);
    // A document left with unsaved work, as an edit of its header leaves it.
    const auto leaveUnsavedWork = [&] {
        dm->documents().Q_Stok_Baslik()->open();
        // An edit followed by a post with no change is enough to mark the document as unsaved.
        dm->documents().Q_Stok_Baslik()->edit();
        dm->documents().Q_Stok_Baslik()->post();
        ASSERT_EQ(dm->documentState(), DocumentUnsaved);
    };
    leaveUnsavedWork();
    {
        TL_Stok_Giris entry;
        // The entry list shows the highest key first, giving a3, a2, a1.
        EXPECT_EQ(listed(), (QList<int>{a3, a2, a1}));
        EXPECT_EQ(f(dm->documents().Q_Stok_Baslik(), "BASLIK_ID")->asInteger(), a3);  // on the newest
        // Opening the entry list leaves the document state at saved, while opening the exit list
        // below keeps it unsaved.
        EXPECT_EQ(dm->documentState(), DocumentSaved);
        EXPECT_EQ(entry.windowTitle(), "Stok Giriş Fiş Listesi");
        entry.reject();
    }
    // Closing the entry list closes the header dataset; after the exit list closes, the dataset
    // stays open.
    EXPECT_FALSE(dm->documents().Q_Stok_Baslik()->isActive());

    leaveUnsavedWork();
    {
        TL_Stok_Cikis exit;
        QList<int> ids = listed();
        EXPECT_EQ(f(dm->documents().Q_Stok_Baslik(), "BASLIK_ID")->asInteger(), ids.front());  // on the first row
        // The exit list's own order is not checked, so the keys are sorted before they are
        // compared.
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, (QList<int>{s1, s2}));
        EXPECT_EQ(dm->documentState(), DocumentUnsaved);
        exit.reject();
    }
    EXPECT_TRUE(dm->documents().Q_Stok_Baslik()->isActive());
}

// Each new-document button starts its kind, pending, and opens the window on it; closed without
// lines, the window leaves no row behind.
TEST_F(Lists, NewDocumentButtonsStartTheirKindPending)
{
    struct Case {
        bool entry;
        const char *button;
        DocKind kind;
        const char *turu, *caption;
    } cases[] = {
        {true, "bYeniAlisFisi", DocKind::Purchase, "Alış", "[YENİ]-STOK GİRİŞ FİŞİ"},
        {true, "bSatisIade", DocKind::SalesReturn, "Satış İade", "[YENİ]-STOK GİRİŞ FİŞİ --SATIŞ İADE"},
        {false, "bYeni", DocKind::Sale, "Satış", "[YENİ]-STOK ÇIKIŞ FİŞİ"},
        {false, "bAlisIade", DocKind::PurchaseReturn, "Alış İade", "[YENİ]-STOK ÇIKIŞ FİŞİ -- ALIŞ İADE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        const std::unique_ptr<TL_Stok_Fis> list = makeList(c.entry);
        int made = 0;
        // Runs inside the new document window, where the header must be posted with its kind's
        // code and text, today's date and no number, and be visible only inside the shared
        // transaction.
        ModalDriver driver([&](QWidget *modal) {
            EXPECT_EQ(modal->windowTitle(), QString::fromUtf8(c.caption));
            EXPECT_EQ(dm->documentState(), DocumentUnsaved);
            ds::DataSet *h = dm->documents().Q_Stok_Baslik();
            made = f(h, "BASLIK_ID")->asInteger();
            EXPECT_EQ(h->state(), ds::DataSet::Browse);
            EXPECT_EQ(f(h, "TURU_ID")->asInteger(), code(c.kind));
            EXPECT_EQ(f(h, "TURU")->asString(), QString::fromUtf8(c.turu));
            EXPECT_EQ(f(h, "TARIH")->asDate(), QDate::currentDate());
            EXPECT_TRUE(f(h, "FIS_NO")->isNull());
            EXPECT_EQ(scalar("SELECT TURU_ID FROM T_STOK_BASLIK WHERE BASLIK_ID = :B", {{"B", made}}).toInt(),
                      code(c.kind));
            EXPECT_EQ(committed("SELECT COUNT(*) FROM T_STOK_BASLIK").toInt(), 0);
            static_cast<QDialog *>(modal)->reject();
        });
        click(list.get(), c.button);
        ASSERT_TRUE(driver.done());
        EXPECT_FALSE(listed().contains(made));
        // Once the window is rejected without lines, the header is gone from the transaction as
        // well as from the list.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM T_STOK_BASLIK").toInt(), 0);
        list->reject();
    }
}

// An account saved from a new document is kept; the document closed without lines is not.
TEST_F(Lists, NewDocumentClosedWithoutLinesAfterANewAccount)
{
    TL_Stok_Giris list;
    // The outer driver handles the document window and the inner driver handles the account card
    // opened from within it, so the inner one exists only while the document is open.
    ModalDriver driver([&](QWidget *document) {
        ModalDriver card([&](QWidget *modal) {
            EXPECT_EQ(modal->windowTitle(), "[Yeni]-Cari Kart");
            typeText(child<QLineEdit>(modal, "eCariAdi"), QStringLiteral("YENİ TEDARİKÇİ"));
            click(modal, "bKaydet");
            click(modal, "bCikis");
        });
        click(document, "bYeniCari");
        EXPECT_TRUE(card.done());
        EXPECT_TRUE(dm->documents().Q_Cari()->locate("CARI_ADI", QStringLiteral("YENİ TEDARİKÇİ")));
        EXPECT_EQ(committed("SELECT COUNT(*) FROM T_STOK_BASLIK").toInt(), 0);
        static_cast<QDialog *>(document)->reject();
    });
    click(&list, "bYeniAlisFisi");
    ASSERT_TRUE(driver.done());
    EXPECT_EQ(committed("SELECT COUNT(*) FROM T_CARI WHERE CARI_ADI = 'YENİ TEDARİKÇİ'").toInt(), 1);
    EXPECT_EQ(committed("SELECT COUNT(*) FROM T_STOK_BASLIK").toInt(), 0);
    EXPECT_TRUE(listed().isEmpty());
}

// "Düzenle" and a double click open the current document; on an empty list they, "İlk Kayıt" and
// "Son Kayıt" do nothing.
TEST_F(Lists, EditOpensTheCurrentDocumentAndAnEmptyListDoesNothing)
{
    for (bool entry : {true, false}) {
        SCOPED_TRACE(entry ? "entry" : "exit");
        const std::unique_ptr<TL_Stok_Fis> list = makeList(entry);
        // A document window opening here would wait for a driver that never comes.
        for (const char *b : {"bDuzenle", "bFirst", "bLast"})
            click(list.get(), b);
        // The double-click signal is emitted directly for row 0, so an empty grid is tested
        // without needing any cell to click on.
        emit grid(list.get())->cellDoubleClicked(0, QStringLiteral("TARIH"));
        EXPECT_TRUE(boxes.boxes().empty());
        list->reject();
    }

    // With the list ordered a3, a2, a1, bLast puts the list on a1 and the second row is a2.
    const int a1 = header(DocKind::Purchase), a2 = header(DocKind::SalesReturn), a3 = header(DocKind::Purchase);
    TL_Stok_Giris list;
    {
        ModalDriver driver(noteAndClose());
        // then() adds a second action, so the two windows open by bDuzenle and the double click
        // are handled in turn.
        driver.then(noteAndClose());
        click(&list, "bLast");
        EXPECT_EQ(f(dm->documents().Q_Stok_Baslik(), "BASLIK_ID")->asInteger(), a1);
        click(&list, "bDuzenle");
        // Moves to the second row (a2) so the double click opens that document rather than the one
        // under the clicked cell.
        dm->documents().Q_Stok_Baslik()->setRecNo(2);
        emit grid(&list)->cellDoubleClicked(1, QStringLiteral("TARIH"));
        EXPECT_TRUE(driver.done());
    }
    click(&list, "bFirst");
    EXPECT_EQ(f(dm->documents().Q_Stok_Baslik(), "BASLIK_ID")->asInteger(), a3);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].caption, "[Düzenle/İncele]-STOK GİRİŞ FİŞİ");
    EXPECT_EQ(opened[0].baslikId, a1);
    EXPECT_EQ(opened[1].baslikId, a2);
    list.reject();

    opened.clear();
    TL_Stok_Cikis exit;
    // This header is added after the exit list has opened, and bYenile makes the list read it
    // before bDuzenle opens it.
    header(DocKind::Sale);
    click(&exit, "bYenile");
    {
        ModalDriver driver(noteAndClose());
        click(&exit, "bDuzenle");
        EXPECT_TRUE(driver.done());
    }
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].caption, "[Düzenle/İncele]-STOK ÇIKIŞ FİŞİ");
}

// The exit list's "Yenile" commits what is pending before it reads again; the entry list's does not.
TEST_F(Lists, OnlyTheExitListsRefreshCommits)
{
    for (bool entry : {true, false}) {
        SCOPED_TRACE(entry ? "entry" : "exit");
        const std::unique_ptr<TL_Stok_Fis> list = makeList(entry);
        const DocKind kind = entry ? DocKind::Purchase : DocKind::Sale;
        // The header is inserted without a commit, so the list cannot show it until bYenile reads
        // again.
        scalar("INSERT INTO T_STOK_BASLIK (BASLIK_ID, FRM_ID, TURU_ID) "
               "VALUES (GEN_ID(T_STOK_BASLIK_BASLIK_ID_GEN, 1), 1, :T)",
               {{"T", code(kind)}});
        EXPECT_TRUE(listed().isEmpty());
        click(list.get(), "bYenile");
        EXPECT_EQ(listed().size(), 1);
        EXPECT_EQ(committed("SELECT COUNT(*) FROM T_STOK_BASLIK WHERE TURU_ID = :T", {{"T", code(kind)}}).toInt(),
                  entry ? 0 : 1);
        list->reject();
    }
}

struct DelegateProbe : QStyledItemDelegate {
    // The font a grid's delegate draws a cell with.
    static QFont fontOf(QAbstractItemDelegate *d, const QModelIndex &index)
    {
        QStyleOptionViewItem option;
        (static_cast<QStyledItemDelegate *>(d)->*(&DelegateProbe::initStyleOption))(&option, index);
        return option.font;
    }
};

TEST_F(Lists, CancelledExitDocumentsAreStruckThroughInEveryCell)
{
    // One active sale, one cancelled sale with REC_ID 2, and one purchase return.
    const int active = header(DocKind::Sale), cancelled = header(DocKind::Sale, 0, 2),
              back = header(DocKind::PurchaseReturn);
    TL_Stok_Cikis list;
    list.show();
    QTableView *view = grid(&list)->view();
    // The bold italic view font lets the test show that cancelled rows drop those attributes while
    // all other rows keep them.
    view->setFont([] { QFont b = QApplication::font(); b.setBold(true); b.setItalic(true); return b; }());
    QAbstractItemModel *model = view->model();
    // Fetches all rows so that rowCount includes every header.
    while (model->canFetchMore({}))
        model->fetchMore({});
    ASSERT_EQ(model->rowCount(), 3);
    for (int r = 0; r < model->rowCount(); ++r) {
        ds::DataSet *h = dm->documents().Q_Stok_Baslik();
        // Dataset rows are numbered from 1 and model rows from 0, so model row r is matched to
        // dataset row r + 1.
        h->setRecNo(r + 1);
        const int id = f(h, "BASLIK_ID")->asInteger();
        ASSERT_TRUE(id == active || id == cancelled || id == back);
        for (int c = 0; c < model->columnCount(); ++c) {
            const QFont font = DelegateProbe::fontOf(view->itemDelegate(), model->index(r, c));
            EXPECT_EQ(font.strikeOut(), id == cancelled) << id << " " << c;
            if (id == cancelled)
                EXPECT_FALSE(font.bold() || font.italic() || font.underline());
        }
    }
    EXPECT_EQ(scalar("SELECT TURU FROM T_STOK_BASLIK WHERE BASLIK_ID = :B", {{"B", cancelled}}).toString(), "İptal");
}

TEST_F(Lists, FooterSumsTheAmountsOfTheListedDocuments)
{
    // The entry list sums only the purchase and the sales return: 1000.5 + 234.06 = 1234.56, shown
    // as "1.234,56"; the sale's 99 is not in this list.
    header(DocKind::Purchase, 1000.5);
    header(DocKind::SalesReturn, 234.06);
    header(DocKind::Sale, 99);
    TL_Stok_Giris list;
    list.show();
    ui::Grid *g = grid(&list);
    // The footer total is computed after the list appears, so the test waits up to 20000 ms for
    // it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !g->isFooterPending(); }, 20000));
    EXPECT_EQ(g->footerText("TUTAR"), "1.234,56");
}

} // namespace

TEST_F(Accounts, CardOpensWithTheFocusInTheNameSoTypingLandsThere)
{
    TL_Cari list;
    list.show();
    // bYeni stores "Ş" from the typed "ş"; bDuzenle then reopens that same account, and the second
    // "ş" is added to its name.
    for (const char *button : {"bYeni", "bDuzenle"}) {
        SCOPED_TRACE(button);
        ModalDriver driver([&](QWidget *modal) {
            EXPECT_EQ(modal->focusWidget(), child<QWidget>(modal, "eCariAdi"));
            typeText(modal->focusWidget(), "ş");
            click(modal, "bKaydet");
            click(modal, "bCikis");
        });
        click(&list, button);
        EXPECT_TRUE(driver.done());
    }
    // The expected result is a single account named ŞŞ, which shows the edit added to the existing
    // name instead of replacing it.
    EXPECT_EQ(committed("SELECT LIST(CARI_ADI) FROM T_CARI").toString(), "ŞŞ");
}
