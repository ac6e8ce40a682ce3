// The entry and exit document windows on a fresh database: their close rules, new documents,
// saving, cancelling, deleting, VAT refresh, the picker's line and the printed pages.

#include "DataModuleTest.h"
#include "ModalDriver.h"
#include "TestDatabase.h"
#include "Typing.h"

#include "data/TutarYazi.h"
#include "data/U_DB.h"
#include "documents/U_F_Stok_Cikis.h"
#include "documents/U_F_Stok_Giris.h"
#include "documents/U_L_Cari.h"
#include "platform/report/Report.h"
#include "platform/ui/DBLabel.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridColumn.h"
#include "stock/U_F_Stok.h"
#include "stock/U_L_Stok.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QLocale>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using Btn = QMessageBox::StandardButton;
const QString kTemplates = QStringLiteral(DORVIKA_TEMPLATE_DIR);
const QString kEmpty = QStringLiteral("Fiş Boş ! Hiç hareket yok");
const QString kUnsaved = QStringLiteral("Fiş kaydedilmemiş... Değişiklikler iptal edilecek!\rOnaylıyor musunuz?");

// Purchase and sales return count as entries, which use the GIREN column and the entry window.
// Every other kind gets CIKAN and the exit window.
bool isEntry(DocKind kind)
{
    return kind == DocKind::Purchase || kind == DocKind::SalesReturn;
}

class DocForm : public DataModuleTest {
protected:
    // The two document templates are copied into rapor/ under the program folder. If a copy fails,
    // the ASSERT leaves this void override early.
    void prepareProgramDir() override
    {
        QDir(dir.path()).mkdir(QStringLiteral("rapor"));
        for (const char *name : {"F_Alis.fr3", "F_Satis.fr3"})
            ASSERT_TRUE(QFile::copy(kTemplates + "/" + name, dir.filePath(QStringLiteral("rapor/") + name)));
    }

    // scalar runs in the data module's own transaction, so it sees the window's uncommitted work.
    // committed sees only what has been saved. Many checks tell pending work from saved work by
    // comparing the two.
    QVariant scalar(const QString &sql, const QVariantMap &values = {}) { return scalarIn(dm->transaction(), sql, values); }
    // What is committed, as another run of the program sees it.
    QVariant committed(const QString &sql, const QVariantMap &values = {}) { return runElsewhere(params, sql, values); }

    // Makes a card whose code and name are both the given name, with one price for purchase and
    // sale. It is committed with commitRetaining so that other connections see it, and the
    // generated STOK_ID comes back from RETURNING.
    int stock(const QString &name, double price = 100, double kdv = 18)
    {
        const int id = scalar("INSERT INTO T_STOK (FRM_ID, STOK_KODU, STOK_ADI, BIRIM, KDV, ALIS_FIYATI, SATIS_FIYATI) "
                              "VALUES (1, :K, :A, 'ADET', :V, :P, :P) RETURNING STOK_ID",
                              {{"K", name}, {"A", name}, {"V", kdv}, {"P", price}})
                           .toInt();
        dm->transaction().commitRetaining();
        return id;
    }

    // A committed document of the kind with a line of each stock, quantity 2; the list's
    // dataset open on it.
    int document(DocKind kind, const std::vector<int> &stocks)
    {
        // The kind code and kind text come from code(kind) and TDM::kindText, the same sources the
        // windows use.
        const int id = scalar("INSERT INTO T_STOK_BASLIK (FRM_ID, TURU_ID, TURU, TARIH) VALUES (1, :T, :U, CURRENT_DATE) "
                              "RETURNING BASLIK_ID",
                              {{"T", code(kind)}, {"U", TDM::kindText(kind)}})
                           .toInt();
        const QString qty = isEntry(kind) ? "GIREN" : "CIKAN";
        // An empty stocks vector leaves a header with no lines. The empty-document cases rely on
        // this.
        for (int s : stocks)
            scalar(QString("INSERT INTO T_STOK_HAREKET (BASLIK_ID, STOK_ID, TURU_ID, %1) VALUES (:B, :S, :T, 2) "
                           "RETURNING SN").arg(qty),
                   {{"B", id}, {"S", s}, {"T", code(kind)}});
        dm->transaction().commitRetaining();
        // Reopening after the commit lets locate find the new header. The window reads the row the
        // list dataset stands on.
        openOn(id);
        return id;
    }

    ds::DataSet *stockRow(int stockId)
    {
        // The open dataset, positioned on the card, is what addStockLine takes as the picked row.
        dm->stock().Q_Stok()->open();
        EXPECT_TRUE(dm->stock().Q_Stok()->locate("STOK_ID", stockId));
        return dm->stock().Q_Stok();
    }

    void openOn(int baslikId)
    {
        // Closing and opening re-reads the dataset, so rows inserted since the last open can be
        // located.
        dm->documents().Q_Stok_Baslik()->close();
        dm->documents().Q_Stok_Baslik()->open();
        ASSERT_TRUE(dm->documents().Q_Stok_Baslik()->locate("BASLIK_ID", baslikId));
    }

    static std::unique_ptr<DocumentForm> window(DocKind kind)
    {
        std::unique_ptr<DocumentForm> w;
        if (isEntry(kind))
            w = std::make_unique<TF_Stok_Giris>();
        else
            w = std::make_unique<TF_Stok_Cikis>();
        // The window is shown before it is returned, so isVisible() afterwards tells whether a
        // close went through.
        w->show();
        return w;
    }

    static void click(QWidget *w, const char *name) { QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton); }

    // Touches the header as typing into it does, which leaves the document with unsaved work.
    void touchHeader()
    {
        dm->documents().Q_Stok_Baslik()->edit();
        dm->documents().Q_Stok_Baslik()->post();
    }

    void setAciklama(const QString &text)
    {
        dm->documents().Q_Stok_Baslik()->edit();
        // The text goes through the header dataset. aciklama() reads it back in the same
        // transaction, so a discarded edit shows up as the old text.
        f(dm->documents().Q_Stok_Baslik(), "ACIKLAMA")->setAsString(text);
        dm->documents().Q_Stok_Baslik()->post();
    }

    QString aciklama(int baslikId)
    {
        return scalar("SELECT ACIKLAMA FROM T_STOK_BASLIK WHERE BASLIK_ID = :B", {{"B", baslikId}}).toString();
    }

    int lines(int baslikId, bool committedOnly = false)
    {
        const QString sql = "SELECT COUNT(*) FROM T_STOK_HAREKET WHERE BASLIK_ID = :B";
        // committedOnly chooses between lines as the window's own transaction holds them and lines
        // as saved.
        return (committedOnly ? committed(sql, {{"B", baslikId}}) : scalar(sql, {{"B", baslikId}})).toInt();
    }

    static void closePreview(QWidget *modal)
    {
        EXPECT_EQ(modal->objectName(), QStringLiteral("frxPreview"));
        // ModalDriver uses this handler to close the preview with its own button, so the print
        // click can return.
        QTest::mouseClick(child<QToolButton>(modal, "bClose"), Qt::LeftButton);
    }
};

} // namespace

TEST_F(DocForm, CloseRulesFollowTheStateTheLinesAndTheAnswer)
{
    const int s = stock("ÇAY");
    struct Case {
        int state;
        bool withLines;
        std::optional<Btn> answer;  // set when the question comes
        bool closes;
        bool keepsEdit;  // the pending header edit is still there afterwards
    };
    // A saved document closes silently and keeps its edit. An unsaved document without lines
    // closes silently and drops the edit. An unsaved document with lines asks: Yes closes and
    // discards, No keeps the window and the edit.
    const Case cases[] = {
        {DocumentSaved, false, {}, true, true},          {DocumentSaved, true, {}, true, true},
        {DocumentUnsaved, false, {}, true, false},       {DocumentUnsaved, true, Btn::Yes, true, false},
        {DocumentUnsaved, true, Btn::No, false, true},
    };
    for (DocKind kind : {DocKind::Purchase, DocKind::Sale}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "kind " << code(kind) << " state " << c.state << " lines " << c.withLines
                                            << " answer " << (c.answer ? int(*c.answer) : 0));
            const int id = document(kind, c.withLines ? std::vector<int>{s} : std::vector<int>{});
            auto w = window(kind);
            setAciklama("DEĞİŞTİ");  // unsaved work
            // Saving turns the pending ACIKLAMA change into committed work. That is why the saved
            // cases keep the edit.
            if (c.state == DocumentSaved)
                dm->documents().saveDocument();
            boxes.clear();
            if (c.answer)
                boxes.answer(*c.answer);
            w->reject();
            // The question is expected exactly in the cases that script an answer.
            EXPECT_EQ(boxes.texts(), c.answer ? QStringList{kUnsaved} : QStringList{});
            EXPECT_EQ(w->isVisible(), !c.closes);
            EXPECT_EQ(aciklama(id) == "DEĞİŞTİ", c.keepsEdit);
            // Any close returns the module to the saved state. Only a refused close leaves it
            // unsaved.
            EXPECT_EQ(dm->documentState(), c.closes ? int(DocumentSaved) : int(DocumentUnsaved));
            // The list's dataset shows what the database holds.
            if (c.closes && !c.keepsEdit)
                EXPECT_TRUE(dm->documents().Q_Stok_Baslik()->isActive());
            // The window is destroyed before rollbackRetaining, so what the No case left pending
            // does not reach the next case.
            w.reset();
            dm->transaction().rollbackRetaining();
        }
    }
}

TEST_F(DocForm, EveryWayOfClosingRunsTheSameRules)
{
    const int s = stock("ÇAY");
    document(DocKind::Purchase, {s});
    auto w = window(DocKind::Purchase);
    // There are five routes to closing: Esc in the grid, Esc in a header editor, the two buttons,
    // and close(). Each must ask the same question.
    const std::function<void()> ways[] = {
        [&] { QTest::keyClick(child<ui::Grid>(w.get(), "gHareket")->view(), Qt::Key_Escape); },
        [&] { QTest::keyClick(child<QLineEdit>(w.get(), "eFisNo"), Qt::Key_Escape); },
        [&] { click(w.get(), "bVazgec"); },
        [&] { click(w.get(), "bExit"); },
        [&] { w->close(); },
    };
    for (const auto &way : ways) {
        // The header is touched again before each route, and answering No keeps the same window
        // for the next route.
        touchHeader();
        boxes.clear();
        boxes.answer(Btn::No);
        way();
        EXPECT_EQ(boxes.texts(), QStringList{kUnsaved});
        EXPECT_TRUE(w->isVisible());
    }
}

// open() starts a new document of the given kind. bYeni is refused until the document is saved.
// After that it makes a purchase from the entry window or a sale from the exit window, whatever
// kind was opened.
TEST_F(DocForm, NewIsRefusedWhileDirtyAndAlwaysMakesThePurchaseOrTheSale)
{
    const int s = stock("ÇAY");
    struct Case {
        DocKind opened, made;
    };
    for (const Case c : {Case{DocKind::SalesReturn, DocKind::Purchase}, Case{DocKind::PurchaseReturn, DocKind::Sale},
                         Case{DocKind::Purchase, DocKind::Purchase}}) {
        SCOPED_TRACE(code(c.opened));
        dm->documents().Q_Stok_Baslik()->open();
        boxes.clear();
        // ModalDriver runs the callback when the modal window comes up inside open(). done()
        // confirms that the callback ran.
        ModalDriver driver([&](QWidget *modal) {
            auto *w = static_cast<DocumentForm *>(modal);
            EXPECT_EQ(f(dm->documents().Q_Stok_Baslik(), "TURU_ID")->asInteger(), code(c.opened));
            EXPECT_EQ(dm->documentState(), DocumentUnsaved);
            // Straight after the list made the document: refused.
            click(w, "bYeni");
            EXPECT_EQ(boxes.texts(), QStringList{"Önce fişi Kaydediniz"});
            // A line is added as the picker would add it, and F5 from the grid saves the document.
            dm->stock().addStockLine(isEntry(c.opened) ? PickerMode::EntryDocument : PickerMode::ExitDocument, stockRow(s));
            QTest::keyClick(child<ui::Grid>(w, "gHareket")->view(), Qt::Key_F5);
            EXPECT_EQ(dm->documentState(), DocumentSaved);
            const int saved = f(dm->documents().Q_Stok_Baslik(), "BASLIK_ID")->asInteger();
            click(w, "bYeni");
            // A different BASLIK_ID means a new header row; the saved document stays as it was.
            EXPECT_NE(f(dm->documents().Q_Stok_Baslik(), "BASLIK_ID")->asInteger(), saved);
            EXPECT_EQ(f(dm->documents().Q_Stok_Baslik(), "TURU_ID")->asInteger(), code(c.made));
            EXPECT_EQ(f(dm->documents().Q_Stok_Baslik(), "TURU")->asString(), TDM::kindText(c.made));
            EXPECT_EQ(f(dm->documents().Q_Stok_Baslik(), "TARIH")->asDate(), QDate::currentDate());
            EXPECT_EQ(dm->documentState(), DocumentUnsaved);
            // The new document has no lines, so closing it asks nothing and keeps nothing.
            w->reject();
        });
        if (isEntry(c.opened))
            TF_Stok_Giris::open(nullptr, c.opened);
        else
            TF_Stok_Cikis::open(nullptr, c.opened);
        EXPECT_TRUE(driver.done());
        // The saved document stays; the new one closed without lines leaves nothing.
        EXPECT_EQ(committed("SELECT COUNT(*) FROM T_STOK_BASLIK WHERE TURU_ID = :T", {{"T", code(c.opened)}}).toInt(), 1);
        // No header may be left without lines, so the empty document made by bYeni was never
        // committed.
        EXPECT_EQ(committed("SELECT COUNT(*) FROM T_STOK_BASLIK B WHERE NOT EXISTS "
                            "(SELECT 1 FROM T_STOK_HAREKET H WHERE H.BASLIK_ID = B.BASLIK_ID)")
                      .toInt(),
                  0);
        // Emptying the headers lets the next case's per-kind count start from zero.
        scalar("DELETE FROM T_STOK_BASLIK");
        dm->transaction().commitRetaining();
    }
}

TEST_F(DocForm, EmptyDocumentIsNotSavedAndLeavesNoHeaderEvenAfterACardWasSavedFromIt)
{
    for (DocKind kind : {DocKind::Purchase, DocKind::Sale}) {
        SCOPED_TRACE(code(kind));
        dm->documents().Q_Stok_Baslik()->open();
        boxes.clear();
        int id = 0;
        ModalDriver driver([&](QWidget *modal) {
            // The header is made by open(), so its id can only be read inside the callback.
            id = f(dm->documents().Q_Stok_Baslik(), "BASLIK_ID")->asInteger();
            click(modal, "bKaydet");
            EXPECT_EQ(boxes.texts(), QStringList{kEmpty});
            EXPECT_EQ(dm->documentState(), DocumentUnsaved);
            // A stock card made from the document is saved; whatever that commits, the document
            // closed without lines must not stay.
            ModalDriver card([&](QWidget *F_Stok) {
                EXPECT_EQ(F_Stok->windowTitle(), "Yeni-Stok");
                click(F_Stok, "bKodVer");
                child<QLineEdit>(F_Stok, "eStokAdi")->setText(QStringLiteral("YENİ KART"));
                f(dm->stock().Q_Stok(), "STOK_ADI")->setAsString(QStringLiteral("YENİ KART"));
                click(F_Stok, "bKaydet");
                click(F_Stok, "bCikis");
            });
            click(modal, "bYeniStok");
            EXPECT_TRUE(card.done());
            boxes.clear();
            // With no lines, closing asks no question. The check that follows relies on this.
            static_cast<QDialog *>(modal)->reject();
            EXPECT_TRUE(boxes.boxes().empty());  // no lines: no question
        });
        if (isEntry(kind))
            TF_Stok_Giris::open(nullptr, kind);
        else
            TF_Stok_Cikis::open(nullptr, kind);
        EXPECT_TRUE(driver.done());
        // The empty header must be gone from the committed data, from the module's own transaction
        // and from the list dataset.
        EXPECT_EQ(committed("SELECT COUNT(*) FROM T_STOK_BASLIK WHERE BASLIK_ID = :B", {{"B", id}}).toInt(), 0);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM T_STOK_BASLIK").toInt(), 0);
        EXPECT_FALSE(dm->documents().Q_Stok_Baslik()->locate("BASLIK_ID", id));
        // The card saved from inside the document survives, although the document's header does
        // not.
        EXPECT_EQ(committed("SELECT COUNT(*) FROM T_STOK WHERE STOK_ADI = 'YENİ KART'").toInt(), 1);
        EXPECT_EQ(dm->documentState(), DocumentSaved);
        // Deleting the card keeps the next kind's count of the mark at one.
        scalar("DELETE FROM T_STOK");
        dm->transaction().commitRetaining();
    }
}

// The card costs 10 with 0% VAT, and two picks of it make a total of 20.
TEST_F(DocForm, SavingCommitsTheLinesAndTheHeaderTotalsAndWords)
{
    const int s = stock("ÇAY", 10, 0);
    const int id = document(DocKind::Sale, {});
    auto w = window(DocKind::Sale);
    dm->stock().addStockLine(PickerMode::ExitDocument, stockRow(s));
    dm->stock().addStockLine(PickerMode::ExitDocument, stockRow(s));
    // F5 from a header editor.
    QTest::keyClick(child<QLineEdit>(w.get(), "eAciklama"), Qt::Key_F5);
    EXPECT_EQ(dm->documentState(), DocumentSaved);
    EXPECT_EQ(lines(id, true), 2);
    // The saved header total must match the footer dataset's sum and the two lines worked out
    // above.
    const double total = committed("SELECT GENEL_TUTAR FROM T_STOK_BASLIK WHERE BASLIK_ID = :B", {{"B", id}}).toDouble();
    EXPECT_DOUBLE_EQ(total, f(dm->documents().QryAltToplam(), "T_GENEL_TUTAR")->asFloat());
    EXPECT_DOUBLE_EQ(total, 20);
    // The stored amount in words is the same TutarYazi call the window's label uses.
    EXPECT_EQ(committed("SELECT YAZI FROM T_STOK_BASLIK WHERE BASLIK_ID = :B", {{"B", id}}).toString(),
              TutarYazi("TL", " Krş", 2, total));
    // Closing straight after a save asks nothing and discards nothing.
    boxes.clear();
    w->reject();
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(lines(id), 2);
}

// An invoice keeps the account data it was saved with: the account deleted in the account list,
// the invoice saved again from its window still carries the tax number and the address.
TEST_F(DocForm, InvoiceKeepsItsAccountDataAfterTheAccountIsDeleted)
{
    // Only CARI_ADI is written to the header below. The other four fields in the committed row
    // therefore come from the account of that name.
    scalar("INSERT INTO T_CARI (FRM_ID, CARI_ADI, VERGI_NO, VERGI_DAIRESI, ADRES, ADRES2) "
           "VALUES (1, 'ALİ VELİ', '1234567890', 'KADIKÖY', 'MODA CAD. 1', 'İSTANBUL')");
    const int s = stock("ÇAY", 10, 0);
    const int id = document(DocKind::Sale, {s});
    scalar("UPDATE T_STOK_BASLIK SET CARI_ADI = 'ALİ VELİ' WHERE BASLIK_ID = :B", {{"B", id}});
    dm->transaction().commitRetaining();
    const QString details = "SELECT VERGI_NO || '|' || VARGI_DAIRESI || '|' || ADRES || '|' || ADRES2 "
                            "FROM T_STOK_BASLIK WHERE BASLIK_ID = :B";
    const QString saved = committed(details, {{"B", id}}).toString();
    EXPECT_EQ(saved, QStringLiteral("1234567890|KADIKÖY|MODA CAD. 1|İSTANBUL"));

    // The account list reads Q_Cari, so it is reopened to include the new account.
    dm->documents().Q_Cari()->close();
    dm->documents().Q_Cari()->open();
    {
        TL_Cari list;
        list.show();
        // The question raised by bYenile is answered Yes, and dm->save() commits. Afterwards no
        // account is left committed.
        boxes.answer(QMessageBox::Yes);
        click(&list, "bYenile");
        dm->save();
    }
    EXPECT_EQ(committed("SELECT COUNT(*) FROM T_CARI").toInt(), 0);

    // The header is read again. Typing into it and pressing F5 saves it once more, and the copied
    // details must not be emptied by the missing account.
    openOn(id);
    auto w = window(DocKind::Sale);
    typeText(child<QLineEdit>(w.get(), "eAciklama"), "yeniden");
    QTest::keyClick(child<QLineEdit>(w.get(), "eAciklama"), Qt::Key_F5);
    EXPECT_EQ(committed("SELECT ACIKLAMA FROM T_STOK_BASLIK WHERE BASLIK_ID = :B", {{"B", id}}).toString(), "yeniden");
    EXPECT_EQ(committed(details, {{"B", id}}).toString(), saved);
    EXPECT_EQ(committed("SELECT CARI_ADI FROM T_STOK_BASLIK WHERE BASLIK_ID = :B", {{"B", id}}).toString(),
              QStringLiteral("ALİ VELİ"));
    w->reject();
}

// Both lines of a saved document are deleted. Then line deletion, card editing and saving are all
// refused. Closing asks nothing, and the deleted lines come back because the deletions were never
// committed.
TEST_F(DocForm, AllLinesDeletedFromASavedDocumentComeBackOnClose)
{
    const int s = stock("ÇAY");
    const int id = document(DocKind::Purchase, {s, s});
    auto w = window(DocKind::Purchase);
    // Saving first means the deletions are the only unsaved work.
    dm->documents().saveDocument();
    for (int i = 0; i < 2; ++i) {
        boxes.answer(Btn::Yes);
        click(w.get(), "bSil");
    }
    EXPECT_EQ(lines(id), 0);
    boxes.clear();
    // An empty document: deleting a line, editing its stock and saving are refused alike.
    for (const char *button : {"bSil", "bStokDuzenle", "bKaydet"})
        click(w.get(), button);
    EXPECT_EQ(boxes.texts(), (QStringList{kEmpty, kEmpty, kEmpty}));
    boxes.clear();
    w->reject();
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(lines(id), 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM T_STOK_BASLIK WHERE BASLIK_ID = :B", {{"B", id}}).toInt(), 1);
}

TEST_F(DocForm, CancelCommitsTheDocumentsEditsAndItsLinesLeaveTheBalances)
{
    const int s = stock("ÇAY"), t = stock("KEK");
    // Two come in from the purchase, and the sale's line takes two out, so the balance in the same
    // transaction is 0.
    document(DocKind::Purchase, {s});  // 2 in stock
    dm->documents().saveDocument();
    const int id = document(DocKind::Sale, {s, t});
    EXPECT_DOUBLE_EQ(scalar("SELECT BAKIYE FROM T_STOK WHERE STOK_ID = :S", {{"S", s}}).toDouble(), 0);
    {
        auto w = window(DocKind::Sale);
        // A pending quantity edit of the document's own.
        dm->documents().Q_Stok_Hareket()->first();
        dm->documents().Q_Stok_Hareket()->edit();
        f(dm->documents().Q_Stok_Hareket(), "CIKAN")->setAsFloat(5);
        boxes.answer(Btn::Yes);
        click(w.get(), "bFaturaIptal");
        EXPECT_EQ(boxes.texts(), QStringList{"Fiş İptal edilecek !!\rOnaylıyor musunuz?"});
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(dm->documentState(), DocumentSaved);
    }
    // Only the kind text and REC_ID change; the kind code 3 stays.
    EXPECT_EQ(committed("SELECT TURU || '/' || REC_ID || '/' || TURU_ID FROM T_STOK_BASLIK WHERE BASLIK_ID = :B",
                        {{"B", id}}).toString(),
              "İptal/2/3");
    EXPECT_EQ(committed("SELECT COUNT(*) FROM T_STOK_HAREKET WHERE BASLIK_ID = :B AND REC_ID = 2", {{"B", id}}).toInt(), 2);
    // The pending quantity edit of 5 is committed together with the cancellation, not dropped.
    EXPECT_EQ(committed("SELECT COUNT(*) FROM T_STOK_HAREKET WHERE BASLIK_ID = :B AND CIKAN = 5", {{"B", id}}).toInt(), 1);
    // Only the purchase counts now.
    EXPECT_DOUBLE_EQ(committed("SELECT BAKIYE FROM T_STOK WHERE STOK_ID = :S", {{"S", s}}).toDouble(), 2);
    // KEK's only line is cancelled. COALESCE makes a NULL balance read as 0.
    EXPECT_DOUBLE_EQ(committed("SELECT COALESCE(BAKIYE, 0) FROM T_STOK WHERE STOK_ID = :S", {{"S", t}}).toDouble(), 0);

    // Opened again: no second cancel, no line deleted, and edits close without a question and
    // stay pending.
    openOn(id);
    auto w = window(DocKind::Sale);
    boxes.clear();
    // A second cancel is refused. bSil asks its question, and the Yes is followed by the refusal
    // for a cancelled document. The expected texts keep this order.
    click(w.get(), "bFaturaIptal");
    boxes.answer(Btn::Yes);
    click(w.get(), "bSil");
    EXPECT_EQ(boxes.texts(), (QStringList{"Fiş zaten iptal edilmiş", "Stok hareketi silinecek!\rOnaylıyor musunuz?",
                                          "İptal faturası düzenlenemez ya da silinemez! "}));
    EXPECT_EQ(lines(id), 2);
    // On a cancelled document, edits close without a question and stay pending in the transaction,
    // so the state stays unsaved.
    setAciklama("SONRADAN");
    boxes.clear();
    w->reject();
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(aciklama(id), "SONRADAN");
    EXPECT_EQ(dm->documentState(), DocumentUnsaved);
}

TEST_F(DocForm, DeletingTheDocumentTakesItsLines)
{
    const int s = stock("ÇAY");
    for (DocKind kind : {DocKind::Purchase, DocKind::Sale}) {
        SCOPED_TRACE(code(kind));
        const int id = document(kind, {s, s});
        auto w = window(kind);
        boxes.clear();
        boxes.answer(Btn::No);
        // The button named "Sil" deletes the whole document, while "bSil" deletes a line. No keeps
        // the window open.
        click(w.get(), "Sil");
        EXPECT_TRUE(w->isVisible());
        boxes.answer(Btn::Yes);
        click(w.get(), "Sil");
        // last() is used because the earlier No also recorded the same question.
        EXPECT_EQ(boxes.texts().last(), "Fiş hareketler ile beraber kalıcı olarak silinecek!\rOnaylıyor musunuz?");
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(dm->documentState(), DocumentSaved);
        EXPECT_EQ(committed("SELECT COUNT(*) FROM T_STOK_BASLIK WHERE BASLIK_ID = :B", {{"B", id}}).toInt(), 0);
        EXPECT_EQ(lines(id, true), 0);
    }
}

TEST_F(DocForm, KdvYenileWorksTheLinesOutForTheChosenModeAndTheTotalsAndWordsFollow)
{
    const int s = stock("ÇAY", 100, 18);
    const int id = document(DocKind::Purchase, {s});
    auto w = window(DocKind::Purchase);
    // Button 0 is "Hariç" and button 1 is "Dahil". The choice is written to KDV_TURU, and
    // bKdvYenile turns it into KDV_ID 1 or 2 on the header and the line.
    auto *r = child<ui::DBRadioGroup>(w.get(), "rKdvTuru");
    auto *genel = child<ui::DBLabel>(w.get(), "lGenelTutar");
    auto *yazi = child<ui::DBLabel>(w.get(), "lYazi");
    QStringList shown;
    for (const char *mode : {"Hariç", "Dahil", "Hariç"}) {
        SCOPED_TRACE(mode);
        r->button(QString::fromUtf8(mode) == "Hariç" ? 0 : 1)->click();
        EXPECT_EQ(f(dm->documents().Q_Stok_Baslik(), "KDV_TURU")->asString(), QString::fromUtf8(mode));
        click(w.get(), "bKdvYenile");
        const int kdvId = QString::fromUtf8(mode) == "Hariç" ? 1 : 2;
        EXPECT_EQ(f(dm->documents().Q_Stok_Baslik(), "KDV_ID")->asInteger(), kdvId);
        EXPECT_EQ(scalar("SELECT KDV_ID FROM T_STOK_HAREKET WHERE BASLIK_ID = :B", {{"B", id}}).toInt(), kdvId);
        const double total = f(dm->documents().QryAltToplam(), "T_GENEL_TUTAR")->asFloat();
        // The document has one line, so the footer total must equal that line's amount.
        EXPECT_DOUBLE_EQ(total, scalar("SELECT GENEL_TUTAR FROM T_STOK_HAREKET WHERE BASLIK_ID = :B", {{"B", id}}).toDouble());
        EXPECT_DOUBLE_EQ(f(dm->documents().Q_Stok_Baslik(), "GENEL_TUTAR")->asFloat(), total);
        EXPECT_EQ(yazi->text(), TutarYazi("TL", " Krş", 2, total));
        // The label texts are kept for one comparison at the end, in the comma-decimal form they
        // are shown in.
        shown << genel->text();
    }
    // The line took its price in a document with VAT included: the card's 100 plus 18%, twice.
    // VAT added on top of that: 236 + 42,48.
    EXPECT_EQ(shown, (QStringList{"278,48", "236,00", "278,48"}));
}

// F2 opens the picker in the document's mode, and Return in the search field picks a stock. The
// new line's quantity cell gets the focus. A quantity typed before a second F2 is kept, so the
// lines read 7 and then 1.
TEST_F(DocForm, PickerAddsTheLineAndTheFocusGoesToItsQuantity)
{
    const int s = stock("ÇAY");
    for (DocKind kind : {DocKind::Purchase, DocKind::Sale}) {
        SCOPED_TRACE(code(kind));
        const int id = document(kind, {});
        auto w = window(kind);
        ModalDriver driver([&](QWidget *modal) {
            auto *list = qobject_cast<TL_Stok *>(modal);
            ASSERT_TRUE(list);
            EXPECT_EQ(list->windowTitle(), "Stok Listesi");
            EXPECT_EQ(list->pickerMode(), isEntry(kind) ? PickerMode::EntryDocument : PickerMode::ExitDocument);
            QTest::keyClick(child<QLineEdit>(list, "eArama"), Qt::Key_Return);
        });
        // F2 from a header editor.
        QTest::keyClick(child<QLineEdit>(w.get(), "eFisNo"), Qt::Key_F2);
        EXPECT_TRUE(driver.done());
        EXPECT_EQ(lines(id), 1);
        // T_KAYIT is the footer's line count.
        EXPECT_EQ(f(dm->documents().QryAltToplam(), "T_KAYIT")->asInteger(), 1);
        auto *g = child<ui::Grid>(w.get(), "gHareket");
        EXPECT_EQ(w->focusWidget(), g->view());
        EXPECT_EQ(g->fieldNameOf(g->view()->currentIndex()), isEntry(kind) ? "GIREN" : "CIKAN");
        EXPECT_EQ(g->rowOf(g->view()->currentIndex()), dm->documents().Q_Stok_Hareket()->currentRow());
        // The quantity column is captioned MIKTAR whichever field, GIREN or CIKAN, it shows.
        EXPECT_EQ(g->column(isEntry(kind) ? "GIREN" : "CIKAN")->caption(), "MIKTAR");
        // F2 again while a quantity is being typed: the quantity is kept, and a second line comes.
        g->view()->edit(g->view()->currentIndex());
        auto *editor = qobject_cast<QLineEdit *>(w->focusWidget());
        ASSERT_TRUE(editor);
        editor->setText("7");
        {
            ModalDriver again([](QWidget *modal) { QTest::keyClick(child<QLineEdit>(modal, "eArama"), Qt::Key_Return); });
            QTest::keyClick(editor, Qt::Key_F2);
            EXPECT_TRUE(again.done());
        }
        EXPECT_EQ(lines(id), 2);
        // The cast to INTEGER makes LIST give "7/1" in SN order, without decimal parts.
        EXPECT_EQ(scalar(QString("SELECT LIST(Q, '/') FROM (SELECT CAST(%1 AS INTEGER) AS Q FROM T_STOK_HAREKET WHERE BASLIK_ID = :B ORDER BY SN)")
                             .arg(isEntry(kind) ? "GIREN" : "CIKAN"),
                         {{"B", id}})
                      .toString(),
                  "7/1");
        // F8 from the grid opens the line's stock card.
        ModalDriver card([&](QWidget *F_Stok) {
            EXPECT_EQ(F_Stok->windowTitle(), "Yeni-Stok");
            EXPECT_EQ(f(dm->stock().Q_Stok(), "STOK_ID")->asInteger(), s);
            click(F_Stok, "bCikis");
        });
        // F8 in the grid opens the card of the current line, and the card must be positioned on
        // that stock.
        QTest::keyClick(g->view(), Qt::Key_F8);
        EXPECT_TRUE(card.done());
    }
}

TEST_F(DocForm, PrintSavesThenPreviewsEvenAnEmptyDocumentUnderTheWindowsTitle)
{
    const int s = stock("ÇAY", 12.5, 0);
    struct Case {
        DocKind kind;
        bool withLine;
        const char *title;
    };
    // The title follows the window, not the kind. A sales return opens the entry window and prints
    // the purchase title; a purchase return prints the sale title. The trailing space is part of
    // the text.
    const Case cases[] = {
        {DocKind::SalesReturn, true, "ALIŞ FATURASI "},
        {DocKind::PurchaseReturn, true, "SATIŞ FATURASI "},
        {DocKind::Purchase, false, "ALIŞ FATURASI "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(code(c.kind));
        document(c.kind, {});
        // The header is touched so each case starts unsaved. A document with a line ends up saved
        // by printing; an empty one gets kEmpty and stays unsaved.
        touchHeader();
        auto w = window(c.kind);
        if (c.withLine)
            dm->stock().addStockLine(isEntry(c.kind) ? PickerMode::EntryDocument : PickerMode::ExitDocument, stockRow(s));
        boxes.clear();
        {
            ModalDriver driver(closePreview);
            // The preview opens even for the empty document, and closePreview ends it.
            click(w.get(), "bYazdir");
            EXPECT_TRUE(driver.done());
        }
        EXPECT_EQ(boxes.texts(), c.withLine ? QStringList{} : QStringList{kEmpty});
        EXPECT_EQ(dm->documentState(), c.withLine ? DocumentSaved : DocumentUnsaved);
        // The window keeps the prepared report after the preview closes, so its single page can be
        // searched.
        rpt::Report *r = w->report();
        ASSERT_EQ(r->pageCount(), 1);
        const rpt::PreparedPage &p = r->page(0);
        EXPECT_EQ(p.find(QString::fromUtf8(c.title)).size(), 1u);
        EXPECT_EQ(p.find("ÇAY").size(), c.withLine ? 1u : 0u);
        const QString pdf = dir.filePath(QStringLiteral("fis.pdf"));
        // The same PDF path is written over in every case; the size check only requires it to be
        // non-empty.
        r->exportPdf(pdf);
        EXPECT_GT(QFile(pdf).size(), 0);
    }
}

TEST_F(DocForm, CardOpenedFromTheDocumentStandsOnItsOwn)
{
    const int s = stock("ÇAY");
    // Stock codes need a prefix to be handed out.
    dm->settings().T_Ayar()->edit();
    f(dm->settings().T_Ayar(), "M_STOK_KODU")->setAsString(QStringLiteral("STK"));
    dm->settings().T_Ayar()->post();
    dm->transaction().commitRetaining();
    // Three buttons, card saved or not, and document saved or not make twelve runs. Each run's
    // numbered mark keeps its count apart from the others.
    int n = 0;
    for (const char *button : {"bYeniStok", "bStokDuzenle", "bYeniCari"})
        for (bool saveCard : {true, false})
            for (bool saveDocument : {true, false}) {
                const QString mark = QStringLiteral("KART %1").arg(++n);
                SCOPED_TRACE(testing::Message() << button << " card saved " << saveCard << " document saved " << saveDocument);
                dm->documents().Q_Stok_Baslik()->open();
                int id = 0;
                ModalDriver driver([&](QWidget *modal) {
                    auto *w = static_cast<DocumentForm *>(modal);
                    id = f(dm->documents().Q_Stok_Baslik(), "BASLIK_ID")->asInteger();
                    dm->stock().addStockLine(PickerMode::ExitDocument, stockRow(s));
                    const bool account = QLatin1String(button) == "bYeniCari";
                    ModalDriver card([&](QWidget *c) {
                        // The account's name, the new card's name, or the existing card's barcode
                        // carries the mark.
                        auto *edit = child<QLineEdit>(c, account ? "eCariAdi" : QLatin1String(button) == "bYeniStok" ? "eStokAdi" : "eBarkod");
                        if (QLatin1String(button) == "bYeniStok")
                            click(c, "bKodVer");
                        edit->selectAll();
                        typeText(edit, mark);
                        if (saveCard)
                            click(c, account ? "bKaydet" : "bKaydet");
                        else if (!account)
                            boxes.answer(Btn::Yes);
                        click(c, account ? "bCikis" : "bCikis");
                    });
                    click(w, button);
                    EXPECT_TRUE(card.done());
                    // Only the card is stored; the document's work waits for its own window.
                    EXPECT_EQ(lines(id, true), 0);
                    EXPECT_EQ(dm->documentState(), DocumentUnsaved);
                    // Either the document is saved and then closed, or it is closed with Yes to
                    // discard its line.
                    if (saveDocument) {
                        click(w, "bKaydet");
                        w->reject();
                    } else {
                        boxes.answer(Btn::Yes);
                        w->reject();
                    }
                    EXPECT_FALSE(w->isVisible());
                });
                TF_Stok_Cikis::open(nullptr, DocKind::Sale);
                EXPECT_TRUE(driver.done());
                const QString cards = QLatin1String(button) == "bYeniCari"
                                          ? "SELECT COUNT(*) FROM T_CARI WHERE CARI_ADI = :M"
                                          : "SELECT COUNT(*) FROM T_STOK WHERE STOK_ADI = :M OR BARKOD = :M";
                // The card's fate and the document's fate are independent: each count follows only
                // its own flag.
                EXPECT_EQ(committed(cards, {{"M", mark}}).toInt(), saveCard ? 1 : 0);
                EXPECT_EQ(lines(id, true), saveDocument ? 1 : 0);
                EXPECT_EQ(committed("SELECT COUNT(*) FROM T_STOK_BASLIK WHERE BASLIK_ID = :B", {{"B", id}}).toInt(),
                          saveDocument ? 1 : 0);
            }
}

TEST_F(DocForm, HeaderAndLinesAgreeOnTheVatModeOnceSaved)
{
    const int s = stock("ÇAY", 1.5, 18);
    // The result is the header KDV_ID, then the distinct line KDV_IDs, then whether the header
    // total equals the sum of the lines. For example, "1/1/same".
    const auto agreement = [&](int id) {
        return committed("SELECT H.KDV_ID || '/' || LIST(DISTINCT L.KDV_ID) || '/' || IIF(H.GENEL_TUTAR = SUM(L.GENEL_TUTAR), 'same', 'diff') "
                         "FROM T_STOK_BASLIK H JOIN T_STOK_HAREKET L ON L.BASLIK_ID = H.BASLIK_ID "
                         "WHERE H.BASLIK_ID = :B GROUP BY H.KDV_ID, H.GENEL_TUTAR",
                         {{"B", id}})
            .toString();
    };
    // A saved document with VAT included, switched to excluded, then F5.
    const int saved = document(DocKind::Purchase, {s});
    // The header is set to Dahil and its line to KDV_ID 2, so the saved document is wholly in
    // included mode before it is switched.
    scalar("UPDATE T_STOK_BASLIK SET KDV_TURU = 'Dahil' WHERE BASLIK_ID = :B RETURNING KDV_ID", {{"B", saved}});
    scalar("UPDATE T_STOK_HAREKET SET KDV_ID = 2 WHERE BASLIK_ID = :B RETURNING SN", {{"B", saved}});
    dm->transaction().commitRetaining();
    openOn(saved);
    {
        auto w = window(DocKind::Purchase);
        // Button 0 selects Hariç, and F5 alone must bring the header, the line and the totals into
        // agreement.
        child<ui::DBRadioGroup>(w.get(), "rKdvTuru")->button(0)->click();
        QTest::keyClick(child<QLineEdit>(w.get(), "eAciklama"), Qt::Key_F5);
        EXPECT_EQ(agreement(saved), "1/1/same");
    }

    // A new document: the mode is chosen first, then the first line is picked; that line is
    // worked out for the chosen mode at once, before any "Kdv Yenile".
    for (int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        const int id = document(DocKind::Purchase, {});
        auto w = window(DocKind::Purchase);
        child<ui::DBRadioGroup>(w.get(), "rKdvTuru")->button(mode)->click();
        ModalDriver driver([](QWidget *list) { QTest::keyClick(child<QLineEdit>(list, "eArama"), Qt::Key_Return); });
        QTest::keyClick(child<QLineEdit>(w.get(), "eFisNo"), Qt::Key_F2);
        EXPECT_TRUE(driver.done());
        // Mode 0 gives KDV_ID 1 and mode 1 gives 2, decided when the line is picked.
        EXPECT_EQ(scalar("SELECT KDV_ID FROM T_STOK_HAREKET WHERE BASLIK_ID = :B", {{"B", id}}).toInt(), mode + 1);
        QTest::keyClick(child<QLineEdit>(w.get(), "eAciklama"), Qt::Key_F5);
        EXPECT_EQ(agreement(id), mode == 0 ? "1/1/same" : "2/2/same");
    }
}

TEST_F(DocForm, AmountInWordsFollowsTheTotalBeforeTheSave)
{
    // The price is 12.35 with 0% VAT. One picked line totals 12,35, and a quantity of 2 makes
    // 24.70; the words must follow both totals without a save.
    const int s = stock("ÇAY", 12.35, 0);
    document(DocKind::Sale, {});
    auto w = window(DocKind::Sale);
    auto *yazi = child<ui::DBLabel>(w.get(), "lYazi");
    EXPECT_EQ(yazi->text(), TutarYazi("TL", " Krş", 2, 0));
    ModalDriver driver([](QWidget *list) { QTest::keyClick(child<QLineEdit>(list, "eArama"), Qt::Key_Return); });
    QTest::keyClick(child<QLineEdit>(w.get(), "eFisNo"), Qt::Key_F2);
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(child<ui::DBLabel>(w.get(), "lGenelTutar")->text(), "12,35");
    EXPECT_EQ(yazi->text(), TutarYazi("TL", " Krş", 2, 12.35));
    // The quantity typed into the grid: the words follow the new total.
    auto *g = child<ui::Grid>(w.get(), "gHareket");
    ASSERT_EQ(g->fieldNameOf(g->view()->currentIndex()), "CIKAN");
    g->view()->edit(g->view()->currentIndex());
    auto *editor = qobject_cast<QLineEdit *>(w->focusWidget());
    ASSERT_TRUE(editor);
    // Selecting all first makes the typed 2 replace the picked quantity instead of being added to
    // it.
    editor->selectAll();
    typeText(editor, "2");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(yazi->text(), TutarYazi("TL", " Krş", 2, 24.70));
    Q_UNUSED(s);
}

TEST_F(DocForm, OnlyCellsTheDatabaseKeepsAsTypedTakeTyping)
{
    const int s = stock("ÇAY", 10, 0);
    stock("KAHVE", 20, 0);
    const int id = document(DocKind::Purchase, {s});
    auto w = window(DocKind::Purchase);
    auto *g = child<ui::Grid>(w.get(), "gHareket");
    QAbstractItemModel *m = g->view()->model();
    // The cell of a field is looked for in row 0. An absent field fails the test and gives an
    // invalid index.
    const auto cellOf = [&](const char *field) {
        for (int c = 0; c < m->columnCount(); ++c)
            if (g->fieldNameOf(m->index(0, c)) == QLatin1String(field))
                return m->index(0, c);
        ADD_FAILURE() << field;
        return QModelIndex();
    };
    // A code typed over the line's code would be put back by the database: the cell takes none.
    for (const char *field : {"STOK_KODU", "STOK_ADI", "BIRIM", "TUTAR", "GENEL_TUTAR"}) {
        SCOPED_TRACE(field);
        g->view()->setCurrentIndex(cellOf(field));
        g->view()->setFocus();
        typeText(g->view(), "KAHVE");
        // Typing into a read-only cell opens no editor, so the focus stays on the view.
        EXPECT_EQ(w->focusWidget(), g->view());  // no cell editor opened
    }
    // The line still points to ÇAY after every typing attempt.
    EXPECT_EQ(scalar("SELECT STOK_KODU || '/' || STOK_ADI || '/' || STOK_ID FROM T_STOK_HAREKET WHERE BASLIK_ID = :B", {{"B", id}}).toString(),
              QString("ÇAY/ÇAY/%1").arg(s));
    // The quantity does, and reaches the database.
    g->view()->setCurrentIndex(cellOf("GIREN"));
    g->view()->setFocus();
    typeText(g->view(), "5");
    auto *editor = qobject_cast<QLineEdit *>(w->focusWidget());
    ASSERT_TRUE(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    // The quantity cell opens an editor, and Return writes the value to the line in the
    // transaction.
    EXPECT_EQ(scalar("SELECT GIREN FROM T_STOK_HAREKET WHERE BASLIK_ID = :B", {{"B", id}}).toDouble(), 5);
}

TEST_F(DocForm, StockListShowsTheBalanceTheSavedDocumentLeft)
{
    const int s = stock("ÇAY", 10, 0);
    const int id = document(DocKind::Purchase, {s});
    {
        auto w = window(DocKind::Purchase);
        // The line's card is looked at first: the cards are read then, with 2 in stock.
        ModalDriver card([](QWidget *F_Stok) { click(F_Stok, "bCikis"); });
        // F8 from a header editor opens the line's card, so the stock dataset holds a balance of 2
        // before the quantity changes.
        QTest::keyClick(child<QLineEdit>(w.get(), "eAciklama"), Qt::Key_F8);
        EXPECT_TRUE(card.done());
        auto *g = child<ui::Grid>(w.get(), "gHareket");
        g->focusCell("GIREN");
        g->view()->edit(g->view()->currentIndex());
        auto *editor = qobject_cast<QLineEdit *>(w->focusWidget());
        ASSERT_TRUE(editor);
        editor->selectAll();
        // Selecting all replaces 2 with 7, so the saved balance is 7, not 9.
        typeText(editor, "7");
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClick(child<QLineEdit>(w.get(), "eAciklama"), Qt::Key_F5);
        w->reject();
    }
    EXPECT_EQ(committed("SELECT BAKIYE FROM T_STOK WHERE STOK_ID = :S", {{"S", s}}).toDouble(), 7);
    TL_Stok list;
    list.show();
    ASSERT_TRUE(dm->stock().Q_Stok()->locate("STOK_ID", s));
    // The list must show the new balance although the cards were read while the balance was 2.
    EXPECT_EQ(f(dm->stock().Q_Stok(), "BAKIYE")->asFloat(), 7);
    Q_UNUSED(id);
}

TEST_F(DocForm, PrintedPriceTimesQuantityIsThePrintedAmount)
{
    // Prices with VAT included, printed without it: 19,90 / 1,18 is 16,8644...
    // Shelf prices that include VAT.
    for (int s : {stock("ÇAY", 19.90, 18), stock("VİDA", 1.00, 18), stock("UN", 12.345, 8)})
        scalar("UPDATE T_STOK SET SATIS_KDV = 'True' WHERE STOK_ID = :S RETURNING STOK_ID", {{"S", s}});
    dm->transaction().commitRetaining();
    const int id = document(DocKind::Sale, {});
    // The header is set to Dahil before the lines are inserted, so all three lines are worked out
    // in included mode.
    scalar("UPDATE T_STOK_BASLIK SET KDV_TURU = 'Dahil' WHERE BASLIK_ID = :B RETURNING KDV_ID", {{"B", id}});
    for (const auto &[name, qty] : {std::pair{"ÇAY", 2.0}, std::pair{"VİDA", 1000.0}, std::pair{"UN", 1.255}})
        scalar("INSERT INTO T_STOK_HAREKET (BASLIK_ID, STOK_ID, TURU_ID, CIKAN) "
               "SELECT :B, STOK_ID, 3, :Q FROM T_STOK WHERE STOK_ADI = :N RETURNING SN",
               {{"B", id}, {"Q", qty}, {"N", QString::fromUtf8(name)}});
    dm->transaction().commitRetaining();
    openOn(id);
    auto w = window(DocKind::Sale);
    {
        ModalDriver driver(closePreview);
        click(w.get(), "bYazdir");
        EXPECT_TRUE(driver.done());
    }
    const rpt::PreparedPage &p = w->report()->page(0);
    // The Turkish locale reads "1.000,00" as one thousand, with comma decimals and dot grouping.
    const QLocale tr(QLocale::Turkish);
    int checked = 0;
    for (const char *name : {"ÇAY", "VİDA", "UN"}) {
        SCOPED_TRACE(name);
        const auto found = p.find(QString::fromUtf8(name));
        ASSERT_EQ(found.size(), 1u);
        // The line's numbers, left to right: quantity, price, amount.
        std::vector<const rpt::PlacedText *> row;
        // The line's numbers are the right-aligned texts on the name's baseline, sorted left to
        // right.
        for (const rpt::PlacedText &t : p.texts)
            if (qAbs(t.rect.y() - found[0]->rect.y()) < 0.01 && t.align == rpt::HAlign::Right)
                row.push_back(&t);
        std::sort(row.begin(), row.end(), [](auto *a, auto *b) { return a->rect.x() < b->rect.x(); });
        ASSERT_EQ(row.size(), 3u);
        bool ok[3];
        const double q = tr.toDouble(row[0]->text, &ok[0]);
        const double price = tr.toDouble(row[1]->text, &ok[1]);
        const double amount = tr.toDouble(row[2]->text, &ok[2]);
        ASSERT_TRUE(ok[0] && ok[1] && ok[2]) << row[0]->text.toStdString() << " " << row[1]->text.toStdString();
        // Comparing in rounded hundredths treats the printed two-decimal values as exact amounts
        // in kuruş.
        EXPECT_EQ(std::llround(q * price * 100), std::llround(amount * 100))
            << row[0]->text.toStdString() << " x " << row[1]->text.toStdString() << " = " << row[2]->text.toStdString();
        ++checked;
    }
    EXPECT_EQ(checked, 3);
}

TEST_F(DocForm, EveryCaptionOfTheTemplatesFitsItsBox)
{
    for (const char *name : {"F_Alis.fr3", "F_Satis.fr3", "r_Stok.fr3", "rSatisAnaliz.fr3"}) {
        rpt::Report r;
        // Four templates are checked, including two that are not copied into the program folder.
        ASSERT_TRUE(r.loadFromFile(kTemplates + "/" + name));
        for (const rpt::Band &band : r.reportTemplate().bands)
            for (const rpt::ReportObject &t : band.objects) {
                // Only left-aligned texts are cut at their box; a right-aligned one runs out to the left.
                if (t.kind != rpt::ReportObject::Text || t.align != rpt::HAlign::Left || t.text.contains('[')
                    || t.text.trimmed().isEmpty())
                    continue;
                // The font comes from the text itself, else from its band, else from the template.
                const rpt::TextStyle face = t.font ? *t.font : band.font ? *band.font : r.reportTemplate().font;
                QFont font(face.family);
                // Points become hundredths of a millimetre as size × 2540 / 72. A 10 pt face gives
                // 352.8, rounded to 353.
                font.setPixelSize(int(std::lround(face.size * 2540.0 / 72.0)));
                font.setBold(face.bold);
                // Without hinting, the measured width scales as the pages are drawn.
                font.setHintingPreference(QFont::PreferNoHinting);
                // Hundredths of a millimetre, as the pages are drawn; half a millimetre of padding each side.
                EXPECT_LE(QFontMetricsF(font).horizontalAdvance(t.text), (t.width - 1.0) * 100)
                    << name << ": " << t.text.toStdString();
            }
    }
}

// A hurried clerk picks a stock and presses Esc once too many, with the hands still on the grid:
// that Esc was for the stock list. The next one asks, and the Enter of a scan that follows keeps
// the document ("Hayır" is the default).
TEST_F(DocForm, EscRightAfterAPickKeepsTheDocument)
{
    stock("ÇAY");
    const int id = document(DocKind::Sale, {});
    touchHeader();
    auto w = window(DocKind::Sale);
    ModalDriver pick([](QWidget *modal) { QTest::keyClick(child<QLineEdit>(modal, "eArama"), Qt::Key_Return); });
    QTest::keyClick(child<QLineEdit>(w.get(), "eFisNo"), Qt::Key_F2);
    ASSERT_TRUE(pick.done());
    auto *g = child<ui::Grid>(w.get(), "gHareket");
    // This first Esc only ends the picker's key sequence; it must ask nothing and keep the window.
    QTest::keyClick(g->view(), Qt::Key_Escape);
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.texts().join(" | ").toStdString();
    EXPECT_TRUE(w->isVisible());

    // Removing the scripted responder lets a real message box come up. Return then takes its
    // default button, and the old responder is restored afterwards.
    ui::MsgResponder *scripted = ui::Msg::setResponder(nullptr);
    QString asked;
    ModalDriver enter([&](QWidget *box) {
        asked = static_cast<QMessageBox *>(box)->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    QTest::keyClick(g->view(), Qt::Key_Escape);
    EXPECT_TRUE(enter.done());
    ui::Msg::setResponder(scripted);
    EXPECT_TRUE(asked.startsWith("Fiş kaydedilmemiş")) << asked.toStdString();
    EXPECT_TRUE(w->isVisible());
    // One line still in the transaction shows that the Return kept the document.
    EXPECT_EQ(lines(id), 1);
}
