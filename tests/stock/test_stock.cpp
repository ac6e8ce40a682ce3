// The stock windows on a fresh database: the list with its search and picker, the card with
// its codes and its saving on its own, groups and units, opening balances and movements.

#include "ModalDriver.h"
#include "TestDatabase.h"
#include "DataModuleTest.h"
#include "Typing.h"

#include "data/Schema.h"
#include "data/U_DB.h"
#include "platform/db/Query.h"
#include "platform/ui/CoalescedCall.h"
#include "platform/ui/DBLabel.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridColumn.h"
#include "platform/ProgramDir.h"
#include "platform/ui/Navigator.h"
#include "stock/U_F_Stok.h"
#include "stock/U_F_Stok_Devir.h"
#include "stock/U_L_Birim.h"
#include "stock/U_L_Grubu.h"
#include "stock/U_L_Stok.h"
#include "stock/U_L_StokHareket.h"

#include <QClipboard>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>

namespace {

using Btn = QMessageBox::StandardButton;

// Fixture for the stock windows. It writes rows and settings straight through the shared
// transaction, runs pending searches at once, and sets up the sale and entry documents that the
// picker modes write into.
class Stock : public DataModuleTest {
protected:
    // A statement of the test's own in the shared transaction, committed.
    void exec(const QString &sql, const QVariantMap &values = {})
    {
        // scalarIn's result is dropped. The commitRetaining makes the row visible to other
        // connections and keeps the transaction open for the datasets.
        scalarIn(dm->transaction(), sql, values);
        dm->transaction().commitRetaining();
    }
    // Runs in the same transaction as the windows and is not committed, so it sees their pending
    // rows.
    QVariant scalar(const QString &sql, const QVariantMap &values = {})
    {
        return scalarIn(dm->transaction(), sql, values);
    }
    // Every card gets KDV 8 and purchase price 12.5, and a null alisKdv is bound as NULL. The
    // opening balance test reads these two values back.
    int stock(const QString &name, const QString &code = {}, const QString &group = {}, const QString &barcode = {},
              const QString &alisKdv = QStringLiteral("True"))
    {
        const int id = scalar("SELECT GEN_ID(T_STOK_STOK_ID_GEN, 1) FROM RDB$DATABASE").toInt();
        exec("INSERT INTO T_STOK (STOK_ID, FRM_ID, STOK_ADI, STOK_KODU, GRUBU, BARKOD, ALIS_KDV, KDV, ALIS_FIYATI) "
             "VALUES (:I, 1, :A, :K, :G, :B, :V, 8, 12.5)",
             {{"I", id}, {"A", name}, {"K", code}, {"G", group}, {"B", barcode},
              {"V", alisKdv.isNull() ? QVariant() : QVariant(alisKdv)}});
        return id;
    }
    // Edits, sets and posts the settings row that T_Ayar is on, then commits, so a window opened
    // afterwards reads the new value.
    void setAyar(const char *column, const QVariant &value)
    {
        dm->settings().T_Ayar()->edit();
        f(dm->settings().T_Ayar(), column)->setValue(value);
        dm->settings().T_Ayar()->post();
        dm->transaction().commitRetaining();
    }
    // The searches typing asked for run once the event loop gets to them; here, at once.
    static void flushSearches()
    {
        // Goes through every top-level window, so searches waiting in any open window run.
        for (QWidget *top : QApplication::topLevelWidgets())
            for (auto *search : top->findChildren<ui::CoalescedCall *>())
                search->flush();
    }
    // Sorted by QString's code-unit order, so names starting with Ç come after the ASCII letters.
    // That is why ÇAY SİYAH ends each expected list.
    QStringList names()
    {
        flushSearches();
        QStringList out;
        ds::DataSet *q = dm->stock().Q_Stok();
        for (q->first(); !q->eof(); q->next())
            out << f(q, "STOK_ADI")->asString();
        out.sort();
        return out;
    }
    static void click(QWidget *parent, const char *name)
    {
        QTest::mouseClick(child<QAbstractButton>(parent, name), Qt::LeftButton);
    }
    static void activate(QWidget *w)
    {
        w->show();
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    // A new retail sale waiting for lines, as the sale screen leaves it before "Stok Ekle".
    void openRetailSale()
    {
        // The header is posted but not committed, so the sale stays open in the shared
        // transaction.
        dm->sale().Q_Perakende_Baslik()->open();
        dm->sale().Q_Perakende_Baslik()->append();
        f(dm->sale().Q_Perakende_Baslik(), "KDV_ID")->setAsInteger(2);
        dm->sale().Q_Perakende_Baslik()->post();
    }
    // A pending entry document with one line, as the entry window leaves it before saving.
    void pendingEntryDocument(int stockId)
    {
        // The header (TURU_ID 1, "Alış") and its line of 3 in are posted but not committed, so the
        // document is pending in the shared transaction.
        dm->documents().Q_Stok_Baslik()->open();
        dm->documents().Q_Stok_Baslik()->append();
        f(dm->documents().Q_Stok_Baslik(), "TURU_ID")->setAsInteger(1);
        f(dm->documents().Q_Stok_Baslik(), "TURU")->setAsString(QStringLiteral("Alış"));
        f(dm->documents().Q_Stok_Baslik(), "KDV_ID")->setAsInteger(1);
        f(dm->documents().Q_Stok_Baslik(), "TARIH")->setAsDate(QDate(2026, 12, 13));
        dm->documents().Q_Stok_Baslik()->post();
        dm->documents().Q_Stok_Hareket()->append();
        f(dm->documents().Q_Stok_Hareket(), "STOK_ID")->setAsInteger(stockId);
        f(dm->documents().Q_Stok_Hareket(), "GIREN")->setAsFloat(3);
        dm->documents().Q_Stok_Hareket()->post();
    }
};

// ---------------------------------------------------------------- stock list: search

TEST_F(Stock, SearchByEveryFieldAndOption)
{
    stock("IŞIK LAMBA", "STK1", "ELEKTRİK", "8690001");
    stock("ÇAY SİYAH", "STK2", "GIDA", "8690002");
    stock("O'NEIL BİSKÜVİ", "AB3", "GIDA", "8691003");
    stock("SİMİT", "STK10", "FIRIN", "7000004");
    const QStringList all = {"IŞIK LAMBA", "O'NEIL BİSKÜVİ", "SİMİT", "ÇAY SİYAH"};

    // field is rFilter's index (0 name, 1 code, 2 group, 3 barcode, as the cases show), and option
    // is rOpsiyon's (0 starts with, 1 contains). shown is the box's text after typing, in Turkish
    // capitals, so "ı" becomes "I" and "i" becomes "İ".
    struct Case {
        int field, option;
        const char *typed, *shown;
        QStringList expected;
    } cases[] = {
        {0, 0, "ışık", "IŞIK", {"IŞIK LAMBA"}},
        {0, 1, "si", "Sİ", {"SİMİT", "ÇAY SİYAH"}},
        {0, 0, "si", "Sİ", {"SİMİT"}},
        {0, 0, "o'n", "O'N", {"O'NEIL BİSKÜVİ"}},
        {0, 0, "%lamba", "%LAMBA", {"IŞIK LAMBA"}},   // the user's own wildcard
        {0, 0, "s_m", "S_M", {"SİMİT"}},
        {1, 0, "stk1", "STK1", {"IŞIK LAMBA", "SİMİT"}},
        {1, 1, "3", "3", {"O'NEIL BİSKÜVİ"}},
        {2, 1, "ıda", "IDA", {"O'NEIL BİSKÜVİ", "ÇAY SİYAH"}},
        {2, 0, "elektri", "ELEKTRİ", {"IŞIK LAMBA"}},
        {3, 0, "869", "869", {"IŞIK LAMBA", "O'NEIL BİSKÜVİ", "ÇAY SİYAH"}},
        {3, 1, "000", "000", {"IŞIK LAMBA", "SİMİT", "ÇAY SİYAH"}},
        {0, 1, "zzz", "ZZZ", {}},
        {0, 1, "ıt", "IT", {}},  // SİMİT holds İT, not IT, by Turkish rules
        {0, 1, "%ı_", "%I_", {"IŞIK LAMBA", "O'NEIL BİSKÜVİ"}},  // wildcards in a contains search
    };
    TL_Stok w;
    auto *search = child<QLineEdit>(&w, "eArama");
    EXPECT_EQ(names(), all);  // opens unfiltered
    for (const Case &c : cases) {
        child<ui::DBRadioGroup>(&w, "rFilter")->setItemIndex(c.field);
        child<ui::DBRadioGroup>(&w, "rOpsiyon")->setItemIndex(c.option);
        // Cleared first so that each case types into an empty box.
        search->clear();
        typeText(search, QString::fromUtf8(c.typed));
        EXPECT_EQ(search->text(), QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_EQ(names(), c.expected) << c.typed << " field " << c.field << " option " << c.option;
        // What was typed travels as a parameter, never as statement text.
        EXPECT_FALSE(dm->stock().Q_Stok()->sql().join(' ').contains(QString::fromUtf8(c.shown))) << c.typed;
    }
    // A text as long as the column itself is searched, not refused.
    search->setText(QString(75, QLatin1Char('X')));
    EXPECT_EQ(names(), QStringList{});
    EXPECT_TRUE(boxes.boxes().empty());
    // Emptying the box runs the unfiltered search again and brings back all four cards.
    search->clear();
    EXPECT_EQ(names(), all);
    // Closing the window closes Q_Stok and puts back its unfiltered statement, so no filter
    // outlives the window.
    w.reject();
    EXPECT_FALSE(dm->stock().Q_Stok()->isActive());
    EXPECT_EQ(dm->stock().Q_Stok()->sql(), QStringList{"SELECT * FROM T_STOK WHERE FRM_ID = :FRM_ID"});
}

// A barcode scanner types its keys faster than a search runs: the burst costs one search, of
// the whole code, and the Enter that ends it picks that code's stock, not the row the list
// showed before. A window closed with a search still waiting stays closed.
TEST_F(Stock, ScannerBurstRunsOneSearchAndEnterPicksTheWholeCode)
{
    stock("SİMİT", "STK1", "FIRIN", "8690001");
    const int wanted = stock("AYRAN", "STK2", "SÜT", "8690002");
    openRetailSale();

    TL_Stok w;
    w.setPickerMode(PickerMode::RetailSale);
    // Barcode field with starts-with. The whole code "8690002" matches only AYRAN, while a part
    // such as "869" would still match both cards.
    child<ui::DBRadioGroup>(&w, "rFilter")->setItemIndex(3);
    child<ui::DBRadioGroup>(&w, "rOpsiyon")->setItemIndex(0);
    // Lets work queued at opening run before the counter is connected, so that it counts only
    // searches caused by typing.
    QCoreApplication::processEvents();
    int searches = 0;
    // Each return of Q_Stok to Browse is counted as one search run.
    QObject::connect(dm->stock().Q_Stok(), &ds::DataSet::stateChanged, &w, [&](ds::DataSet::State s) {
        searches += s == ds::DataSet::Browse;
    });
    auto *search = child<QLineEdit>(&w, "eArama");
    typeText(search, "8690002");
    QTest::keyClick(search, Qt::Key_Return);
    // Seven keys and an Enter gave a single search.
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    ASSERT_EQ(dm->sale().Q_PH()->recordCount(), 1);
    // The line is the scanned card's, not the other card's.
    EXPECT_EQ(f(dm->sale().Q_PH(), "STOK_ID")->asInteger(), wanted);

    TL_Stok closing;
    typeText(child<QLineEdit>(&closing, "eArama"), "86");
    closing.reject();
    QTest::qWait(100);  // longer than any burst the search waits for
    // No search ran after the window closed, so the dataset stayed closed with its plain
    // statement.
    EXPECT_FALSE(dm->stock().Q_Stok()->isActive());
    EXPECT_EQ(dm->stock().Q_Stok()->sql(), QStringList{"SELECT * FROM T_STOK WHERE FRM_ID = :FRM_ID"});
}

TEST_F(Stock, StoredChoicesThatMatchNoCaption)
{
    stock("IŞIK LAMBA");
    stock("ÇAY SİYAH");
    stock("KAYISI");
    // "Kod" matches no caption, so like an empty field it filters nothing. No name starts with
    // "ay", so starts-with finds none.
    struct Case {
        const char *ara, *opsiyon, *typed;
        QStringList expected;
    } cases[] = {
        {"", "Başlar", "ka", {"IŞIK LAMBA", "KAYISI", "ÇAY SİYAH"}},       // no field: nothing filtered
        {"Kod", "Başlar", "ka", {"IŞIK LAMBA", "KAYISI", "ÇAY SİYAH"}},
        {"Stok Adı", "", "ay", {"KAYISI", "ÇAY SİYAH"}},                   // no option: contains
        {"Stok Adı", "Başlar", "ay", {}},
    };
    for (const Case &c : cases) {
        setAyar("STOK_ARA", QString::fromUtf8(c.ara));
        setAyar("STOK_ARA_OPSIYON", QString::fromUtf8(c.opsiyon));
        TL_Stok w;
        typeText(child<QLineEdit>(&w, "eArama"), QString::fromUtf8(c.typed));
        EXPECT_EQ(names(), c.expected) << c.ara << "/" << c.opsiyon;
        w.reject();
    }
}

TEST_F(Stock, FilterKaydetStoresTheChoicesAsCaptions)
{
    TL_Stok w;
    child<ui::DBRadioGroup>(&w, "rFilter")->setItemIndex(3);
    child<ui::DBRadioGroup>(&w, "rOpsiyon")->setItemIndex(0);
    // Index 3 is stored as "Barkod" and index 0 as "Başlar", the captions and not the numbers. The
    // settings row is posted back to Browse.
    click(&w, "bFiltreKaydet");
    EXPECT_EQ(dm->settings().T_Ayar()->state(), ds::DataSet::Browse);
    dm->transaction().commitRetaining();
    EXPECT_EQ(scalar("SELECT STOK_ARA FROM T_AYAR").toString(), "Barkod");
    EXPECT_EQ(scalar("SELECT STOK_ARA_OPSIYON FROM T_AYAR").toString(), "Başlar");
    w.reject();
}

TEST_F(Stock, GridLayoutIsKeptInIniLStok)
{
    stock("ÇAY");
    {
        TL_Stok w;
        auto *grid = child<ui::Grid>(&w, "gStok");
        // The layout file lives under the fixture's directory, in ini/L_Stok.ini.
        EXPECT_EQ(grid->layoutFile(), dir.path() + "/ini/L_Stok.ini");
        EXPECT_EQ(grid->column("GIREN")->caption(), "GIREN [+]");
        grid->column("BARKOD")->setVisible(false);
        // Hiding BARKOD and saving writes the file. The second window reads it and keeps BARKOD
        // hidden.
        grid->saveLayout();
        w.reject();
    }
    ASSERT_TRUE(QFile::exists(dir.path() + "/ini/L_Stok.ini"));
    TL_Stok w;
    EXPECT_FALSE(child<ui::Grid>(&w, "gStok")->column("BARKOD")->isVisible());
    w.reject();
}

// ---------------------------------------------------------------- stock list: picker

TEST_F(Stock, PickerModesWriteTheCallersLines)
{
    const int s = stock("ÇAY", "STK1");

    // Mode 1 writes into a header of type 1 and puts the quantity in GIREN. Mode 2 writes into
    // type 3 with the quantity in CIKAN and the card's unit cost.
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        dm->documents().Q_Stok_Baslik()->open();
        dm->documents().Q_Stok_Baslik()->append();
        f(dm->documents().Q_Stok_Baslik(), "TURU_ID")->setAsInteger(mode == 1 ? 1 : 3);
        f(dm->documents().Q_Stok_Baslik(), "KDV_ID")->setAsInteger(2);
        // The header is saved first, so the document starts saved and the pick is what makes it
        // unsaved.
        dm->documents().saveDocument();
        ASSERT_EQ(dm->documentState(), DocumentSaved);
        // The unit cost is the database's own figure for the card (after mode 1's purchase line).
        const double cost = scalar("SELECT BIRIM_MALIYET FROM T_STOK WHERE STOK_ID = :S", {{"S", s}}).toDouble();
        TL_Stok w;
        w.setPickerMode(static_cast<PickerMode>(mode));
        // Enter in the empty search box picks the focused row, which is the only card.
        QTest::keyClick(child<QLineEdit>(&w, "eArama"), Qt::Key_Return);
        EXPECT_EQ(w.result(), QDialog::Accepted);
        // Picking closes the list's dataset. The line is posted, stays in Browse, and carries the
        // header's id, type and KDV_ID.
        EXPECT_FALSE(dm->stock().Q_Stok()->isActive());
        ds::DataSet *h = dm->documents().Q_Stok_Hareket();
        ASSERT_EQ(h->recordCount(), 1);
        EXPECT_EQ(h->state(), ds::DataSet::Browse);
        EXPECT_EQ(f(h, "STOK_ID")->asInteger(), s);
        EXPECT_EQ(f(h, "BASLIK_ID")->asInteger(), f(dm->documents().Q_Stok_Baslik(), "BASLIK_ID")->asInteger());
        EXPECT_EQ(f(h, "TURU_ID")->asInteger(), mode == 1 ? 1 : 3);
        EXPECT_EQ(f(h, "KDV_ID")->asInteger(), 2);
        EXPECT_EQ(f(h, "STOK_ADI")->asString(), "ÇAY");  // filled by the database
        EXPECT_EQ(f(h, mode == 1 ? "GIREN" : "CIKAN")->asFloat(), 1.0);
        EXPECT_TRUE(f(h, mode == 1 ? "CIKAN" : "GIREN")->isNull());
        if (mode == 2) {
            EXPECT_DOUBLE_EQ(f(h, "BIRIM_MALIYET")->asFloat(), cost);
        }
        EXPECT_EQ(dm->documentState(), DocumentUnsaved);
        // Closed so that the next mode starts on a new header.
        dm->documents().Q_Stok_Baslik()->close();
    }
}

TEST_F(Stock, RetailPickerAddsANewLineEachTime)
{
    const int s = stock("SİMİT", "STK1");
    openRetailSale();
    for (int pick = 1; pick <= 2; ++pick) {
        // reviewSale leaves the sale saved before each pick, so each pick is seen turning it
        // unsaved again.
        dm->sale().reviewSale();
        ASSERT_EQ(dm->documentState(), DocumentSaved);
        TL_Stok w;
        w.setPickerMode(PickerMode::RetailSale);
        if (pick == 1) {
            QTest::keyClick(child<QLineEdit>(&w, "eArama"), Qt::Key_Return);
        } else {
            // A character typed in the grid picks as well.
            auto *view = child<ui::Grid>(&w, "gStok")->view();
            // Pressing "A" in the grid picks the row, as Enter did in the first round.
            QTest::keyClick(view, Qt::Key_A, Qt::NoModifier);
        }
        EXPECT_EQ(w.result(), QDialog::Accepted);
        EXPECT_EQ(dm->documentState(), DocumentUnsaved);
        EXPECT_EQ(dm->sale().Q_PH()->recordCount(), pick);
        EXPECT_EQ(dm->sale().Q_PH()->state(), ds::DataSet::Browse);
    }
    // There are two TURU_ID 5 movements of the card tied to this sale's PER_ID, one for each pick.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM T_STOK_HAREKET WHERE STOK_ID = :S AND TURU_ID = 5 AND PER_ID = :P",
                     {{"S", s}, {"P", f(dm->sale().Q_Perakende_Baslik(), "PER_ID")->asInteger()}})
                  .toInt(),
              2);
}

TEST_F(Stock, PlainListEnterOpensTheCardForEditing)
{
    stock("ÇAY", "STK1");
    TL_Stok w;
    QString title;
    // The handler takes the card window that Enter opens, records its title and leaves by
    // "bCikis".
    ModalDriver driver([&](QWidget *modal) {
        title = modal->windowTitle();
        click(modal, "bCikis");
    });
    QTest::keyClick(child<QLineEdit>(&w, "eArama"), Qt::Key_Return);
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(title, "[Düzenle]-Stok");
    // Without a picker mode, Enter does not accept the list, and the stock row is left in Browse.
    EXPECT_TRUE(w.result() != QDialog::Accepted);
    EXPECT_EQ(dm->stock().Q_Stok()->state(), ds::DataSet::Browse);
    w.reject();
}

TEST_F(Stock, NoFocusedRowDoesNothing)
{
    stock("ÇAY", "STK1");
    dm->documents().Q_Stok_Baslik()->open();
    dm->documents().Q_Stok_Baslik()->append();
    f(dm->documents().Q_Stok_Baslik(), "TURU_ID")->setAsInteger(1);
    dm->documents().Q_Stok_Baslik()->post();
    TL_Stok w;
    w.setPickerMode(PickerMode::EntryDocument);
    // "yok" matches no card, so after the flush the list is empty and no row has focus.
    typeText(child<QLineEdit>(&w, "eArama"), "yok");
    flushSearches();
    ASSERT_TRUE(dm->stock().Q_Stok()->isEmpty());
    QTest::keyClick(child<QLineEdit>(&w, "eArama"), Qt::Key_Return);
    // Edit, delete and detail each do nothing without a row: no box appears, no movement line is
    // added and no card is removed.
    for (const char *b : {"bStokDuzenle", "bStokSil", "bStokDetay"})
        click(&w, b);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_TRUE(dm->documents().Q_Stok_Hareket()->isEmpty());
    // 0 is QDialog::Rejected's value, so the list was not accepted.
    EXPECT_EQ(w.result(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM T_STOK").toInt(), 1);
    w.reject();
}

TEST_F(Stock, DeleteAsksTwiceAndTakesTheMovements)
{
    struct Case {
        // answers are queued in order for the boxes that delete shows. deleted says whether the
        // card and its movement are gone.
        std::vector<Btn> answers;
        bool deleted;
    } cases[] = {
        {{QMessageBox::No}, false},
        {{QMessageBox::Yes, QMessageBox::No}, false},
        {{QMessageBox::Yes, QMessageBox::Yes}, true},
    };
    const int s = stock("ÇAY", "STK1");
    // One opening-balance movement on the card, which brings up the second question about
    // movements.
    exec("INSERT INTO T_STOK_HAREKET (STOK_ID, FRM_ID, TURU_ID, TURU, GIREN) VALUES (:S, 1, 6, 'Devir', 4)", {{"S", s}});
    for (const Case &c : cases) {
        boxes.clear();
        for (Btn a : c.answers)
            boxes.answer(a);
        TL_Stok w;
        click(&w, "bStokSil");
        // The number of boxes shown equals the answers given, so a first No stops before the
        // second question.
        ASSERT_EQ(boxes.boxes().size(), c.answers.size());
        EXPECT_EQ(boxes.boxes()[0], (ui::MsgBox{"Stok silinecek!\rOnaylıyor musunuz?", "Soru", QMessageBox::Warning,
                                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No}));
        if (c.answers.size() > 1) {
            EXPECT_EQ(boxes.boxes()[1].text, "Stok hareketler ile silinecek!\rOnaylıyor musunuz?");
        }
        // Checked from a connection of its own: only what was committed counts.
        db::Connection other;
        other.open(params);
        db::Transaction t(other);
        t.start();
        db::Query q(t);
        q.prepare("SELECT (SELECT COUNT(*) FROM T_STOK) + (SELECT COUNT(*) FROM T_STOK_HAREKET) FROM RDB$DATABASE");
        q.open();
        ASSERT_TRUE(q.next());
        // 2 is the card plus its movement; both cases that stop keep them, and the double Yes
        // leaves 0.
        EXPECT_EQ(q.value(0).toInt(), c.deleted ? 0 : 2);
        t.commit();
        w.reject();
    }
}

// ---------------------------------------------------------------- stock card

TEST_F(Stock, EnterHandsOutACodeAndMovesOn)
{
    // The counter is at 41, so the next code handed out is STK42.
    setAyar("N_STOK_KODU", 41);
    dm->stock().Q_Stok()->open();
    dm->stock().Q_Stok()->append();
    TF_Stok card;
    activate(&card);
    auto *code = child<QLineEdit>(&card, "eStokKodu");
    code->setFocus();
    // Enter in an empty code field hands out a code, moves the counter on in the settings row, and
    // moves focus to the unit box.
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(code->text(), "STK42");
    EXPECT_EQ(f(dm->settings().T_Ayar(), "N_STOK_KODU")->asInteger(), 42);
    EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(&card, "cBirim"));

    // With a code, Enter moves on and hands out nothing; the Turkish capitals are typed.
    auto *name = child<QLineEdit>(&card, "eStokAdi");
    name->setFocus();
    // Small letters come out as Turkish capitals: "ç" as "Ç", "i" as "İ" and "ı" as "I".
    typeText(name, "çiğ ıspanak");
    EXPECT_EQ(name->text(), "ÇİĞ ISPANAK");
    auto *note = child<QLineEdit>(&card, "eAciklama");
    note->setFocus();
    typeText(note, "ılık su");
    EXPECT_EQ(note->text(), "IlIk su");  // no other letter changes
    // Enter in the note moves on to the barcode field.
    QTest::keyClick(note, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(&card, "eBarkod"));
    // With a code already in place, "bKodVer" leaves both the code and the counter as they are.
    click(&card, "bKodVer");
    EXPECT_EQ(code->text(), "STK42");
    EXPECT_EQ(f(dm->settings().T_Ayar(), "N_STOK_KODU")->asInteger(), 42);

    // Saved with no message. The row holds the code and the capitalised name.
    click(&card, "bKaydet");
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(scalar("SELECT STOK_KODU FROM T_STOK").toString(), "STK42");
    EXPECT_EQ(scalar("SELECT STOK_ADI FROM T_STOK").toString(), "ÇİĞ ISPANAK");

    // Enter in "Kdv %" of a card without a code ends on "Birim " as well.
    click(&card, "bYeniStok");
    auto *kdv = child<QLineEdit>(&card, "eKdv");
    kdv->setFocus();
    QTest::keyClick(kdv, Qt::Key_Return);
    // The counter goes on from 42 to 43.
    EXPECT_EQ(code->text(), "STK43");
    EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(&card, "cBirim"));
    // Yes answers the abandon question for the new card, which is still being inserted.
    boxes.answer(QMessageBox::Yes);
    card.reject();
}

TEST_F(Stock, CodeFromEmptyPrefixOrCounter)
{
    struct Case {
        // prefix and counter are stored as M_STOK_KODU and N_STOK_KODU, and a null QVariant stores
        // NULL. "A-" with no counter starts at 1, and no prefix with counter 7 gives the bare
        // number 8.
        QVariant prefix, counter;
        const char *code;
    } cases[] = {
        {"A-", QVariant(), "A-1"},
        {QVariant(), 7, "8"},
        // Emptied again, the counter does not start over: codes 1 to 8 have been given.
        {"B-", QVariant(), "B-9"},
    };
    // Each case appends a new card, takes a code with "bKodVer" and abandons the card with Yes.
    for (const Case &c : cases) {
        setAyar("M_STOK_KODU", c.prefix);
        setAyar("N_STOK_KODU", c.counter);
        dm->stock().Q_Stok()->open();
        dm->stock().Q_Stok()->append();
        TF_Stok card;
        click(&card, "bKodVer");
        EXPECT_EQ(child<QLineEdit>(&card, "eStokKodu")->text(), c.code);
        boxes.answer(QMessageBox::Yes);
        card.reject();
        dm->stock().Q_Stok()->close();
    }
}

TEST_F(Stock, SaveNeedsCodeAndName)
{
    struct Case {
        // Holds the code and name typed, the message expected, and the field that should then have
        // focus.
        const char *code, *name, *message, *focus;
    } cases[] = {
        {"", "ÇAY", "Stok Kodu zorunlu alandır", "eStokKodu"},
        {"K1", "", "Stok Adi zorunlu alandır", "eStokAdi"},
    };
    for (const Case &c : cases) {
        dm->stock().Q_Stok()->open();
        dm->stock().Q_Stok()->append();
        TF_Stok card;
        activate(&card);
        typeText(child<QLineEdit>(&card, "eStokKodu"), c.code);
        typeText(child<QLineEdit>(&card, "eStokAdi"), QString::fromUtf8(c.name));
        boxes.clear();
        click(&card, "bKaydet");
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(c.message)});
        // The message box has an empty caption.
        EXPECT_EQ(boxes.boxes()[0].caption, "");
        EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(&card, c.focus));
        // The save is refused, so the record stays in Insert with what was typed.
        EXPECT_EQ(dm->stock().Q_Stok()->state(), ds::DataSet::Insert);
        // "Devir Fişi" saves first, so it stops the same way and opens nothing.
        boxes.clear();
        click(&card, "bDevirFisi");
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(c.message)});
        boxes.answer(QMessageBox::Yes);
        card.reject();
        dm->stock().Q_Stok()->close();
    }
    // No case wrote a card.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM T_STOK").toInt(), 0);
}

TEST_F(Stock, SaveRefusesValuesNoShopMeans)
{
    struct Case {
        const char *editor, *text, *message;  // message nullptr: saved
    } cases[] = {
        {"eKdv", "-1", "KDV oranı 0 ile 100 arasında olmalıdır."},
        {"eKdv", "101", "KDV oranı 0 ile 100 arasında olmalıdır."},
        {"eIskonto", "100000000000000000000", "İskonto 0 ile 100 arasında olmalıdır."},
        {"eIskonto", "-0,5", "İskonto 0 ile 100 arasında olmalıdır."},
        {"eAlisFiyati", "-5", "Alış fiyatı eksi olamaz."},
        {"eSatisFiyati", "-0,01", "Satış fiyatı eksi olamaz."},
        {"eKdv", "100", nullptr},
        {"eIskonto", "0", nullptr},
        {"eSatisFiyati", "0", nullptr},
    };
    // Counts the cards saved so far. The code typed is K<saved+1>, so the next case types a
    // refused case's code again.
    int saved = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.editor) + " " + c.text);
        dm->stock().Q_Stok()->open();
        dm->stock().Q_Stok()->append();
        TF_Stok card;
        activate(&card);
        typeText(child<QLineEdit>(&card, "eStokKodu"), QStringLiteral("K%1").arg(saved + 1));
        typeText(child<QLineEdit>(&card, "eStokAdi"), QStringLiteral("ÇAY"));
        // The field under test gets its value after the code and name, so only its own rule can
        // refuse the save. A number far too large, 10^20 as the discount, gets the same range
        // message.
        typeText(child<QLineEdit>(&card, c.editor), QString::fromUtf8(c.text));
        boxes.clear();
        click(&card, "bKaydet");
        if (c.message) {
            EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(c.message)});
            // On refusal, focus goes back to the field at fault.
            EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(&card, c.editor));
            EXPECT_EQ(dm->stock().Q_Stok()->state(), ds::DataSet::Insert);
            boxes.answer(QMessageBox::Yes);
            card.reject();
        } else {
            EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join("|").toStdString();
            ++saved;
        }
        dm->stock().Q_Stok()->close();
        // Counted from another connection, so each saved card must have been committed.
        EXPECT_EQ(runElsewhere(dm->connection().params(), "SELECT COUNT(*) FROM T_STOK").toInt(), saved);
    }
}

TEST_F(Stock, NewCardDuringAnEditIsRefused)
{
    stock("ÇAY", "STK1");
    // Opened without append, so the card shows the existing ÇAY row, and typing a barcode puts it
    // in Edit.
    dm->stock().Q_Stok()->open();
    TF_Stok card;
    typeText(child<QLineEdit>(&card, "eBarkod"), "123");
    click(&card, "bYeniStok");
    // While the card is being edited, "bYeniStok" is refused and the typed barcode is kept.
    EXPECT_EQ(boxes.texts(), QStringList{"Önce Stok Kartını Kaydediniz"});
    EXPECT_EQ(dm->stock().Q_Stok()->state(), ds::DataSet::Edit);
    EXPECT_EQ(f(dm->stock().Q_Stok(), "BARKOD")->asString(), "123");
    // After the save, a new card can be started and the dataset goes to Insert.
    click(&card, "bKaydet");
    boxes.clear();
    click(&card, "bYeniStok");
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(dm->stock().Q_Stok()->state(), ds::DataSet::Insert);
    boxes.answer(QMessageBox::Yes);
    card.reject();
}

TEST_F(Stock, AbandoningAsksAndKeepsTheCodeUsed)
{
    // The counter is at 5, so the code handed out is STK6 and the counter becomes 6.
    setAyar("N_STOK_KODU", 5);
    dm->stock().Q_Stok()->open();
    dm->stock().Q_Stok()->append();
    TF_Stok card;
    card.show();
    click(&card, "bKodVer");
    EXPECT_EQ(f(dm->settings().T_Ayar(), "N_STOK_KODU")->asInteger(), 6);

    // No keeps the card open with its code.
    boxes.answer(QMessageBox::No);
    click(&card, "bVazgec");
    EXPECT_EQ(boxes.boxes().back(),
              (ui::MsgBox{" Ekleme ya da güncelleme iptal edilecek! \r Devam edilsin mi? ", "Soru",
                          QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No}));
    EXPECT_TRUE(card.isVisible());
    EXPECT_EQ(child<QLineEdit>(&card, "eStokKodu")->text(), "STK6");

    boxes.answer(QMessageBox::Yes);
    // With Yes the card closes. The counter is not put back, in the dataset or in the committed
    // row.
    click(&card, "bCikis");
    EXPECT_FALSE(card.isVisible());
    // The code handed out stays used: the next card gets another.
    EXPECT_EQ(f(dm->settings().T_Ayar(), "N_STOK_KODU")->asInteger(), 6);
    EXPECT_EQ(scalar("SELECT N_STOK_KODU FROM T_AYAR").toInt(), 6);

    // Nothing being edited: closes without a question.
    boxes.clear();
    TF_Stok again;
    again.show();
    // Cancelled beforehand, so nothing is being edited when "bCikis" is clicked.
    dm->stock().Q_Stok()->cancel();
    click(&again, "bCikis");
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_FALSE(again.isVisible());
}

TEST_F(Stock, AbandonedCardKeepsTheDocumentBehindIt)
{
    const int s = stock("ÇAY", "STK1");
    pendingEntryDocument(s);
    // The pending document's header id, used below to check that its line survives.
    const int baslik = f(dm->documents().Q_Stok_Baslik(), "BASLIK_ID")->asInteger();
    dm->stock().Q_Stok()->open();
    dm->stock().Q_Stok()->append();
    {
        TF_Stok card;
        card.show();
        click(&card, "bKodVer");
        // A group added from the card goes with it.
        ModalDriver driver([&](QWidget *modal) {
            dm->stock().T_Grubu()->append();
            f(dm->stock().T_Grubu(), "GRUBU")->setAsString(QStringLiteral("YENİ GRUP"));
            dm->stock().T_Grubu()->post();
            // The group is posted from inside the group window, which is then closed.
            static_cast<QDialog *>(modal)->reject();
        });
        click(&card, "bGrupListe");
        EXPECT_TRUE(driver.done());
        boxes.answer(QMessageBox::Yes);
        click(&card, "bVazgec");
    }
    EXPECT_EQ(f(dm->settings().T_Ayar(), "N_STOK_KODU")->asInteger(), 1);  // the code stays used
    // The group posted from the card's window is gone from both the table and the dataset.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM P_STOK_GRUBU WHERE GRUBU = 'YENİ GRUP'").toInt(), 0);
    EXPECT_FALSE(dm->stock().T_Grubu()->locate("GRUBU", QStringLiteral("YENİ GRUP")));
    // The document's pending header and line are still there, uncommitted.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM T_STOK_HAREKET WHERE BASLIK_ID = :B", {{"B", baslik}}).toInt(), 1);
    // No card transaction is left running after the card is abandoned.
    EXPECT_FALSE(dm->cardTransactionActive());

    // A card saved over the document and then edited and abandoned keeps what was saved.
    {
        TF_Stok card;
        card.show();
        // ŞEKER gets a code and is saved; the barcode typed afterwards is then dropped by
        // abandoning.
        dm->stock().Q_Stok()->append();
        click(&card, "bKodVer");
        typeText(child<QLineEdit>(&card, "eStokAdi"), "ŞEKER");
        click(&card, "bKaydet");
        typeText(child<QLineEdit>(&card, "eBarkod"), "99");
        boxes.answer(QMessageBox::Yes);
        click(&card, "bVazgec");
    }
    // ŞEKER is saved with no barcode because the "99" typed after the save went with the abandoned
    // edit. The document's line is still there.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM T_STOK WHERE STOK_ADI = 'ŞEKER' AND BARKOD IS NULL").toInt(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM T_STOK_HAREKET WHERE BASLIK_ID = :B", {{"B", baslik}}).toInt(), 1);
}

// ---------------------------------------------------------------- opening balance and movements

TEST_F(Stock, NewOpeningBalanceTakesTheStocksValues)
{
    struct Case {
        // alisKdv is the card's ALIS_KDV, and kdvId and kdvTuru are what the balance takes from
        // it. "True" gives 2 "Dahil", "False" gives 1 "Hariç", and NULL is taken as "True".
        QString alisKdv;
        int kdvId;
        const char *kdvTuru;
    } cases[] = {
        {"True", 2, "Dahil"},
        {"False", 1, "Hariç"},
        {QString(), 2, "Dahil"},
    };
    for (const Case &c : cases) {
        const int s = stock("ÇAY " + c.alisKdv, "K", {}, {}, c.alisKdv);
        dm->stock().Q_Stok()->open();
        ASSERT_TRUE(dm->stock().Q_Stok()->locate("STOK_ID", s));
        // Opens Q_SH on an inserted line for the located card, with type 6 "Devir", today's date,
        // and the card's KDV 8 and purchase price 12.5.
        dm->stock().newOpeningBalance();
        ds::DataSet *sh = dm->stock().Q_SH();
        EXPECT_EQ(sh->state(), ds::DataSet::Insert);
        EXPECT_EQ(f(sh, "KDV_ID")->asInteger(), c.kdvId) << c.alisKdv.toStdString();
        EXPECT_EQ(f(sh, "KDV_TURU")->asString(), QString::fromUtf8(c.kdvTuru));
        EXPECT_EQ(f(sh, "TURU_ID")->asInteger(), 6);
        EXPECT_EQ(f(sh, "TURU")->asString(), "Devir");
        EXPECT_EQ(f(sh, "FIS_NO")->asString(), "Devir");
        EXPECT_EQ(f(sh, "TARIH")->asDate(), QDate::currentDate());
        EXPECT_EQ(f(sh, "KDV")->asFloat(), 8.0);
        EXPECT_EQ(f(sh, "FIYAT")->asFloat(), 12.5);
        // Cancelled so that no line is written and the next case starts clean.
        sh->cancel();
        dm->stock().Q_Stok()->close();
    }
}

TEST_F(Stock, OpeningBalanceSaveTwiceDeleteAndDiscard)
{
    const int s = stock("ÇAY", "STK1");
    dm->stock().Q_Stok()->open();
    dm->stock().newOpeningBalance();
    TF_Stok_Devir w;
    auto *qty = child<QLineEdit>(&w, "eDevir");
    auto *balance = child<ui::DBLabel>(&w, "lBakiye");

    // Saving with no quantity is refused, and the line stays in Insert.
    click(&w, "bKaydet");
    EXPECT_EQ(boxes.texts(), QStringList{"Devir fişinde Devir Miktarı zorunludur"});
    EXPECT_EQ(dm->stock().Q_SH()->state(), ds::DataSet::Insert);

    typeText(qty, "5");
    click(&w, "bKaydet");
    click(&w, "bKaydet");  // again: the same line, written again
    const auto count = [&] { return scalar("SELECT COUNT(*) FROM T_STOK_HAREKET WHERE STOK_ID = :S", {{"S", s}}).toInt(); };
    // The two saves wrote one row.
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(dm->stock().Q_SH()->state(), ds::DataSet::Browse);
    EXPECT_EQ(f(dm->stock().Q_SH(), "GIREN")->asFloat(), 5.0);
    // The balance shown is the database's, read back with the stock row.
    EXPECT_EQ(balance->text(), "5");
    EXPECT_EQ(f(dm->stock().Q_Stok(), "BAKIYE")->asFloat(), 5.0);
    qty->clear();
    // Changing the quantity to 7 and saving rewrites that row, so there is still one row and the
    // balance is 7.
    typeText(qty, "7");
    click(&w, "bKaydet");
    EXPECT_EQ(balance->text(), "7");
    EXPECT_EQ(count(), 1);

    boxes.clear();
    // No keeps the line. The second delete, with Yes, removes it and closes the window as
    // Accepted.
    boxes.answer(QMessageBox::No);
    click(&w, "bSil");
    EXPECT_EQ(boxes.boxes().at(0).text, "Stok hareketi silinecek!\rOnaylıyor musunuz?");
    EXPECT_EQ(count(), 1);
    boxes.answer(QMessageBox::Yes);
    click(&w, "bSil");
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(count(), 0);
    // With the line gone, the balance is 0 again.
    EXPECT_EQ(f(dm->stock().Q_Stok(), "BAKIYE")->asFloat(), 0.0);

    // "Vazgeç" drops a typed quantity without a question.
    boxes.clear();
    dm->stock().newOpeningBalance();
    TF_Stok_Devir again;
    typeText(child<QLineEdit>(&again, "eDevir"), "3");
    click(&again, "bVazgec");
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(dm->stock().Q_SH()->state(), ds::DataSet::Browse);
    EXPECT_EQ(count(), 0);
}

TEST_F(Stock, CardsDevirFisiSavesAndOpensTheBalance)
{
    dm->stock().Q_Stok()->open();
    dm->stock().Q_Stok()->append();
    TF_Stok card;
    card.show();
    // The card takes STK1 as its code; the movement check below looks for that code.
    click(&card, "bKodVer");
    typeText(child<QLineEdit>(&card, "eStokAdi"), "UN");
    QString title;
    ModalDriver driver([&](QWidget *modal) {
        title = modal->windowTitle();
        typeText(child<QLineEdit>(modal, "eDevir"), "10");
        click(modal, "bKaydet");
        click(modal, "bCikis");
    });
    // "bDevirFisi" saves the card and then opens the balance window, where 10 is saved.
    click(&card, "bDevirFisi");
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(title, "Stok Devir[+]");
    EXPECT_EQ(scalar("SELECT BAKIYE FROM T_STOK WHERE STOK_ADI = 'UN'").toDouble(), 10.0);
    // The balance movement carries the card's code.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM T_STOK_HAREKET WHERE TURU_ID = 6 AND STOK_KODU = 'STK1'").toInt(), 1);
    card.reject();
}

// A card saved over an open sale keeps its code for good: abandoning the sale afterwards must not
// hand the same code to the next card.
TEST_F(Stock, CodeOfACardSavedOverAnAbandonedSaleIsNeverGivenAgain)
{
    openRetailSale();  // its number holds the settings row until the sale is saved
    dm->stock().Q_Stok()->open();
    dm->stock().Q_Stok()->append();
    {
        TF_Stok card;
        activate(&card);
        click(&card, "bKodVer");
        // This is the first code handed out.
        EXPECT_EQ(child<QLineEdit>(&card, "eStokKodu")->text(), "STK1");
        typeText(child<QLineEdit>(&card, "eStokAdi"), "UN");
        click(&card, "bKaydet");
        EXPECT_TRUE(boxes.boxes().empty()) << boxes.texts().join("|").toStdString();
        click(&card, "bCikis");
    }
    // The sale is abandoned after the card was saved. The card and its code stay, as another
    // connection sees.
    dm->sale().abandonSale();
    EXPECT_EQ(runElsewhere(dm->connection().params(), "SELECT STOK_KODU FROM T_STOK WHERE STOK_ADI = 'UN'").toString(), "STK1");

    dm->stock().Q_Stok()->append();
    TF_Stok next;
    activate(&next);
    click(&next, "bKodVer");
    // The next card gets STK2 and not STK1 again.
    EXPECT_EQ(child<QLineEdit>(&next, "eStokKodu")->text(), "STK2");
    // Abandoning that card does not give its code back either.
    boxes.answer(QMessageBox::Yes);
    click(&next, "bVazgec");
    dm->stock().Q_Stok()->append();
    TF_Stok third;
    click(&third, "bKodVer");
    // STK2 was abandoned, yet it is not given again.
    EXPECT_EQ(child<QLineEdit>(&third, "eStokKodu")->text(), "STK3");
    boxes.answer(QMessageBox::Yes);
    third.reject();
}

// An opening balance saved from a card opened over a document that holds an unsaved line of the
// same stock: both lines stand, each transaction with its own.
TEST_F(Stock, OpeningBalanceOfAStockTheOpenDocumentHasALineOf)
{
    const int s = stock("ÇAY", "STK1");
    // The document's pending line of 3 in, not committed.
    pendingEntryDocument(s);
    dm->stock().Q_Stok()->open();
    ASSERT_TRUE(dm->stock().Q_Stok()->locate("STOK_ID", s));
    {
        TF_Stok card;
        card.show();
        ModalDriver driver([&](QWidget *modal) {
            typeText(child<QLineEdit>(modal, "eDevir"), "10");
            click(modal, "bKaydet");
            click(modal, "bCikis");
        });
        click(&card, "bDevirFisi");
        EXPECT_TRUE(driver.done());
        EXPECT_TRUE(boxes.boxes().empty()) << boxes.texts().join("|").toStdString();
        // The balance of 10 is already committed while the document's line of 3 is still pending.
        EXPECT_EQ(runElsewhere(dm->connection().params(), "SELECT BAKIYE FROM T_STOK WHERE STOK_ID = :S", {{"S", s}}).toDouble(),
                  10.0);
        card.reject();
    }
    // The shared transaction sees both lines.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM T_STOK_HAREKET WHERE STOK_ID = :S", {{"S", s}}).toInt(), 2);
    dm->save(dm->documents().Q_Stok_Baslik());
    EXPECT_EQ(runElsewhere(dm->connection().params(), "SELECT COUNT(*) FROM T_STOK_HAREKET WHERE STOK_ID = :S", {{"S", s}}).toInt(), 2);
    // Once the document is saved, both lines are committed and the balance is 10 + 3 = 13.
    EXPECT_EQ(runElsewhere(dm->connection().params(), "SELECT BAKIYE FROM T_STOK WHERE STOK_ID = :S", {{"S", s}}).toDouble(), 13.0);
}

// A name pasted longer than its column is refused in Turkish, never cut; "1.500" typed as a
// price is one thousand five hundred, as the screen writes it.
TEST_F(Stock, LongNameIsRefusedAndTypedGroupingReadsAsGrouping)
{
    dm->stock().Q_Stok()->open();
    dm->stock().Q_Stok()->append();
    TF_Stok card;
    activate(&card);
    typeText(child<QLineEdit>(&card, "eStokKodu"), "K1");
    auto *name = child<QLineEdit>(&card, "eStokAdi");
    name->setFocus();
    // Pasted, so the editor takes all 80 letters; the refusal comes only when the text is checked.
    QApplication::clipboard()->setText(QString(80, QLatin1Char('A')));
    QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(name->text().size(), 80);
    // In the price, the dot of "1.500" groups thousands, as the screen writes numbers.
    typeText(child<QLineEdit>(&card, "eSatisFiyati"), "1.500");
    click(&card, "bKaydet");
    // Said when the box is left and again when the card is saved with it.
    ASSERT_FALSE(boxes.texts().isEmpty());
    for (const QString &text : boxes.texts())
        EXPECT_EQ(text, "Yazılan metin çok uzun: bu alan en çok 75 karakter alır, yazılan 80 karakter.");
    // Nothing was written while the name was too long.
    EXPECT_EQ(runElsewhere(dm->connection().params(), "SELECT COUNT(*) FROM T_STOK").toInt(), 0);

    boxes.clear();
    // With a short name in its place, the card saves and the price reads 1500.
    name->selectAll();
    typeText(name, "UN");
    click(&card, "bKaydet");
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.texts().join("|").toStdString();
    EXPECT_EQ(runElsewhere(dm->connection().params(), "SELECT SATIS_FIYATI FROM T_STOK WHERE STOK_ADI = 'UN'").toDouble(), 1500.0);
    card.reject();
}

TEST_F(Stock, MovementsListEditsOnlyOpeningBalances)
{
    // A purchase line (TURU_ID 1, 4 in) and an opening balance (TURU_ID 6, 2 in) on the same card.
    const int s = stock("ÇAY", "STK1");
    exec("INSERT INTO T_STOK_HAREKET (STOK_ID, FRM_ID, TURU_ID, TURU, GIREN, TARIH) "
         "VALUES (:S, 1, 1, 'Alış', 4, '2026-12-01')", {{"S", s}});
    exec("INSERT INTO T_STOK_HAREKET (STOK_ID, FRM_ID, TURU_ID, TURU, GIREN, TARIH) "
         "VALUES (:S, 1, 6, 'Devir', 2, '2026-12-02')", {{"S", s}});
    TL_Stok list;
    ModalDriver driver([&](QWidget *modal) {
        ASSERT_TRUE(dm->stock().Q_SH()->locate("TURU_ID", 1));
        click(modal, "bDevirDuzenle");  // a purchase line: nothing opens
        ASSERT_TRUE(dm->stock().Q_SH()->locate("TURU_ID", 6));
        ModalDriver inner([&](QWidget *devir) {
            auto *qty = child<QLineEdit>(devir, "eDevir");
            qty->clear();
            // Changing the balance line from 2 to 9 gives 4 + 9 = 13.
            typeText(qty, "9");
            click(devir, "bKaydet");
            click(devir, "bCikis");
        });
        click(modal, "bDevirDuzenle");
        EXPECT_TRUE(inner.done());
        EXPECT_EQ(child<ui::DBLabel>(modal, "lBakiye")->text(), "13");
        click(modal, "bCikis");
    });
    click(&list, "bStokDetay");
    EXPECT_TRUE(driver.done());
    // Closing the movements window closes Q_SH, and closing the list leaves Q_SH with no master
    // source.
    EXPECT_FALSE(dm->stock().Q_SH()->isActive());
    list.reject();
    EXPECT_EQ(dm->stock().Q_SH()->masterSource(), nullptr);
}

// ---------------------------------------------------------------- groups and units

TEST_F(Stock, GroupAndUnitListsEditTheirTables)
{
    TL_Grubu groups;
    auto *nav = child<ui::Navigator>(&groups, "DBNavigator1");
    click(nav, "navInsert");
    f(dm->stock().T_Grubu(), "GRUBU")->setAsString(QStringLiteral("GENEL"));  // the seed already has it
    click(nav, "navPost");
    // The duplicate key is reported in one "Hata" box whose detail names the key, and the row
    // stays in Insert so it can be corrected.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "Hata");
    EXPECT_EQ(boxes.boxes()[0].text, "Bu kayıt zaten var; aynı değer ikinci kez yazılamaz.");
    EXPECT_TRUE(boxes.boxes()[0].detail.contains("PK_P_STOK_GRUBU")) << boxes.boxes()[0].detail.toStdString();
    EXPECT_EQ(dm->stock().T_Grubu()->state(), ds::DataSet::Insert);
    // With a new name, the row then posts.
    f(dm->stock().T_Grubu(), "GRUBU")->setAsString(QStringLiteral("İÇECEK"));
    click(nav, "navPost");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM P_STOK_GRUBU WHERE GRUBU = 'İÇECEK'").toInt(), 1);

    boxes.clear();
    TL_Birim units;
    auto *unav = child<ui::Navigator>(&units, "DBNavigator1");
    ASSERT_TRUE(dm->stock().T_Birim()->locate("BIRIM", QStringLiteral("KOLİ")));
    // Cancel on the delete question keeps KOLİ, and Ok deletes it. The two boxes counted are those
    // two questions.
    boxes.answer(QMessageBox::Cancel);
    click(unav, "navDelete");
    EXPECT_TRUE(dm->stock().T_Birim()->locate("BIRIM", QStringLiteral("KOLİ")));
    boxes.answer(QMessageBox::Ok);
    click(unav, "navDelete");
    EXPECT_FALSE(dm->stock().T_Birim()->locate("BIRIM", QStringLiteral("KOLİ")));
    EXPECT_EQ(boxes.boxes().size(), 2u);
}

} // namespace

// A new card opens with the code field focused, so typed text goes there. Enter moves on to the
// name, and "şeker" is saved as "ŞEKER".
TEST_F(Stock, CardOpensWithTheFocusInItsFirstFieldSoTypingLandsThere)
{
    stock("ÇAY", "STK1");
    TL_Stok w;
    activate(&w);
    // A new card: the code is typed straight away, Enter goes on to the name.
    ModalDriver fresh([&](QWidget *modal) {
        EXPECT_EQ(modal->focusWidget(), child<QWidget>(modal, "eStokKodu"));
        typeText(modal->focusWidget(), "K-7");
        QTest::keyClick(modal->focusWidget(), Qt::Key_Return);
        typeText(modal->focusWidget(), "şeker");
        click(modal, "bKaydet");
        click(modal, "bCikis");
    });
    click(&w, "bYeniStok");
    EXPECT_TRUE(fresh.done());
    EXPECT_EQ(runElsewhere(params, "SELECT STOK_ADI FROM T_STOK WHERE STOK_KODU = 'K-7'").toString(), "ŞEKER");
    // A card opened for editing: the same field.
    ModalDriver edited([&](QWidget *modal) {
        EXPECT_EQ(modal->focusWidget(), child<QWidget>(modal, "eStokKodu"));
        click(modal, "bCikis");
    });
    click(&w, "bStokDuzenle");
    EXPECT_TRUE(edited.done());
}
