// The data module's record rules, driven through its datasets as the windows drive them.

#include "DataModuleTest.h"
#include "TestDatabase.h"

#include "app/U_FrmShow.h"
#include "data/BusyNotice.h"
#include "data/Schema.h"
#include "data/U_DB.h"
#include "platform/dataset/Totals.h"
#include "platform/ui/Grid.h"
#include "platform/ui/LogFile.h"
#include "platform/ui/Window.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <gtest/gtest.h>
#include <ibase.h>

#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>

#include <functional>

namespace {

class DataModule : public DataModuleTest {
protected:
    // A stock card made through Q_Stok, as the stock card window makes it.
    int newStock(const QString &name, double salePrice)
    {
        dm->stock().Q_Stok()->open();
        dm->stock().Q_Stok()->append();
        f(dm->stock().Q_Stok(), "STOK_ADI")->setAsString(name);
        f(dm->stock().Q_Stok(), "KDV")->setAsFloat(18);
        f(dm->stock().Q_Stok(), "ALIS_FIYATI")->setAsFloat(salePrice / 2);
        f(dm->stock().Q_Stok(), "SATIS_FIYATI")->setAsFloat(salePrice);
        dm->stock().Q_Stok()->post();
        return f(dm->stock().Q_Stok(), "STOK_ID")->asInteger();
    }

    void newHeader(int turuId)
    {
        dm->documents().Q_Stok_Baslik()->open();
        dm->documents().Q_Stok_Baslik()->append();
        f(dm->documents().Q_Stok_Baslik(), "TURU_ID")->setAsInteger(turuId);
        f(dm->documents().Q_Stok_Baslik(), "TURU")->setAsString(turuId == 1 ? QStringLiteral("Alış") : QStringLiteral("Satış"));
        f(dm->documents().Q_Stok_Baslik(), "TARIH")->setAsDate(QDate(2026, 12, 13));
        f(dm->documents().Q_Stok_Baslik(), "FIS_NO")->setAsString(QStringLiteral("A-1"));
        dm->documents().Q_Stok_Baslik()->post();
    }

    void addLine(int stockId, double quantity)
    {
        dm->documents().Q_Stok_Hareket()->append();
        f(dm->documents().Q_Stok_Hareket(), "STOK_ID")->setAsInteger(stockId);
        f(dm->documents().Q_Stok_Hareket(), "GIREN")->setAsFloat(quantity);
        dm->documents().Q_Stok_Hareket()->post();
    }
};

} // namespace

TEST_F(DataModule, NewStockCardTakesSettingsDefaultsAndCompany)
{
    dm->settings().T_Ayar()->edit();
    f(dm->settings().T_Ayar(), "SATIS_KDV_TF")->setAsString("False");
    f(dm->settings().T_Ayar(), "BIRIM")->setAsString("KG");
    dm->settings().T_Ayar()->post();

    newStock(QStringLiteral("ÇAY"), 50);
    EXPECT_TRUE(dm->stock().T_Grubu()->isActive());
    EXPECT_TRUE(dm->stock().T_Birim()->isActive());
    EXPECT_EQ(f(dm->stock().Q_Stok(), "ALIS_KDV")->asString(), "True");
    EXPECT_EQ(f(dm->stock().Q_Stok(), "SATIS_KDV")->asString(), "False");
    EXPECT_EQ(f(dm->stock().Q_Stok(), "BIRIM")->asString(), "KG");
    EXPECT_EQ(f(dm->stock().Q_Stok(), "FRM_ID")->asInteger(), 1);
    EXPECT_GT(f(dm->stock().Q_Stok(), "STOK_ID")->asInteger(), 0);
    EXPECT_FALSE(f(dm->stock().Q_Stok(), "BAKIYE")->isNull());  // read back after the post
}

TEST_F(DataModule, QuantityFormatTakesEffectOnTheNextOpen)
{
    dm->stock().Q_Stok()->open();
    EXPECT_EQ(f(dm->stock().Q_Stok(), "BAKIYE")->displayFormat(), "#,##0.###");
    dm->settings().T_Ayar()->edit();
    f(dm->settings().T_Ayar(), "FORMAT_MIKTAR")->setAsString("0.00");
    dm->settings().T_Ayar()->post();
    EXPECT_EQ(f(dm->stock().Q_Stok(), "BAKIYE")->displayFormat(), "#,##0.###");
    dm->stock().Q_Stok()->close();
    dm->stock().Q_Stok()->open();
    EXPECT_EQ(f(dm->stock().Q_Stok(), "BAKIYE")->displayFormat(), "0.00");
    EXPECT_EQ(f(dm->stock().Q_Stok(), "SATIS_FIYATI")->displayFormat(), "###,###,##0.00");
}

TEST_F(DataModule, DocumentHeaderAndLinesFollowTheRules)
{
    const int s = newStock(QStringLiteral("ŞEKER"), 20);
    newHeader(1);
    EXPECT_TRUE(dm->documents().Q_Stok_Hareket()->isActive());
    EXPECT_TRUE(dm->documents().Q_Cari()->isActive());
    EXPECT_TRUE(dm->documents().QryAltToplam()->isActive());
    // A header without lines: empty totals and zero lira in words.
    EXPECT_GT(f(dm->documents().Q_Stok_Baslik(), "BASLIK_ID")->asInteger(), 0);
    EXPECT_TRUE(f(dm->documents().Q_Stok_Baslik(), "GENEL_TUTAR")->isNull());
    EXPECT_EQ(f(dm->documents().Q_Stok_Baslik(), "YAZI")->asString(), QStringLiteral("SıfırTL"));
    EXPECT_EQ(f(dm->documents().Q_Stok_Baslik(), "FRM_ID")->asInteger(), 1);

    for (int i = 0; i < 3; ++i)
        addLine(s, 1);
    EXPECT_EQ(f(dm->documents().QryAltToplam(), "T_KAYIT")->asInteger(), 3);
    dm->documents().saveDocument();
    EXPECT_EQ(dm->documentState(), DocumentSaved);
    dm->documents().Q_Stok_Hareket()->append();
    EXPECT_EQ(dm->documentState(), DocumentUnsaved);
    EXPECT_EQ(f(dm->documents().QryAltToplam(), "T_KAYIT")->asInteger(), 0);  // the new line has no header key yet
    f(dm->documents().Q_Stok_Hareket(), "STOK_ID")->setAsInteger(s);
    f(dm->documents().Q_Stok_Hareket(), "GIREN")->setAsFloat(2);
    dm->documents().Q_Stok_Hareket()->post();
    EXPECT_EQ(f(dm->documents().QryAltToplam(), "T_KAYIT")->asInteger(), 4);
    // The line took the header's kind, VAT mode and key; the database filled the rest.
    EXPECT_EQ(f(dm->documents().Q_Stok_Hareket(), "TURU_ID")->asInteger(), 1);
    EXPECT_EQ(f(dm->documents().Q_Stok_Hareket(), "KDV_ID")->asInteger(), f(dm->documents().Q_Stok_Baslik(), "KDV_ID")->asInteger());
    EXPECT_EQ(f(dm->documents().Q_Stok_Hareket(), "STOK_ADI")->asString(), QStringLiteral("ŞEKER"));

    // The header post writes the totals of the lines over whatever the window put there.
    dm->documents().Q_Stok_Baslik()->edit();
    EXPECT_EQ(dm->documentState(), DocumentUnsaved);
    f(dm->documents().Q_Stok_Baslik(), "TUTAR")->setAsFloat(999);
    dm->documents().Q_Stok_Baslik()->post();
    const double total = f(dm->documents().QryAltToplam(), "T_GENEL_TUTAR")->asFloat();
    EXPECT_GT(total, 0);
    EXPECT_DOUBLE_EQ(f(dm->documents().Q_Stok_Baslik(), "GENEL_TUTAR")->asFloat(), total);
    EXPECT_DOUBLE_EQ(f(dm->documents().Q_Stok_Baslik(), "TUTAR")->asFloat(), f(dm->documents().QryAltToplam(), "T_TUTAR")->asFloat());
    EXPECT_FALSE(f(dm->documents().Q_Stok_Baslik(), "YAZI")->asString().startsWith(QStringLiteral("Sıfır")));

    // Every line deleted: the next header post empties the totals.
    while (!dm->documents().Q_Stok_Hareket()->isEmpty())
        dm->documents().Q_Stok_Hareket()->remove();
    EXPECT_EQ(f(dm->documents().QryAltToplam(), "T_KAYIT")->asInteger(), 0);
    dm->documents().Q_Stok_Baslik()->edit();
    dm->documents().Q_Stok_Baslik()->post();
    EXPECT_TRUE(f(dm->documents().Q_Stok_Baslik(), "GENEL_TUTAR")->isNull());
    EXPECT_EQ(f(dm->documents().Q_Stok_Baslik(), "YAZI")->asString(), QStringLiteral("SıfırTL"));
}

// The stock list's footer comes from its own aggregate (balances summed from their rows of sums);
// whatever the search, it equals what the listed cards themselves show.
// What closing the document's window needs follows what was done to the document: a question
// only for unsaved work with lines, nothing for a saved or a cancelled one.
TEST_F(DataModule, ClosingADocumentAsksOnlyForUnsavedLines)
{
    using C = TDM::Closing;
    const int s = newStock(QStringLiteral("ŞEKER"), 20);
    newHeader(1);
    EXPECT_EQ(dm->documents().documentClosing(), C::Leave);  // nothing written to it yet, no lines
    const struct Step {
        const char *what;
        std::function<void()> act;
        DocumentState state;
        C closing;
    } steps[] = {
        {"two lines", [&] { addLine(s, 1); addLine(s, 2); }, DocumentUnsaved, C::AskThenLeave},
        {"saved", [&] { dm->documents().saveDocument(); }, DocumentSaved, C::Nothing},
        {"header edited", [&] { dm->documents().Q_Stok_Baslik()->edit(); }, DocumentUnsaved, C::AskThenLeave},
        {"left", [&] { dm->documents().leaveDocument(0); }, DocumentSaved, C::Nothing},
        {"line deleted", [&] { dm->documents().Q_Stok_Hareket()->remove(); }, DocumentUnsaved, C::AskThenLeave},
        {"cancelled", [&] { dm->documents().cancelDocument(); }, DocumentSaved, C::Nothing},
        {"edited after its cancel", [&] { dm->documents().Q_Stok_Baslik()->edit(); }, DocumentUnsaved, C::Nothing},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(dm->documentState(), step.state);
        EXPECT_EQ(dm->documents().documentClosing(), step.closing);
    }
}

TEST_F(DataModule, StockListFooterEqualsTheListedCardsOwnCountAndBalances)
{
    const int un = newStock(QStringLiteral("UN"), 10);
    const int su = newStock(QStringLiteral("SU"), 2);
    const int tuz = newStock(QStringLiteral("TUZ"), 1);
    newStock(QStringLiteral("ŞEKER"), 5);  // no movements: no rows of sums
    newHeader(1);
    addLine(un, 5);
    addLine(su, 3);
    addLine(tuz, 2.5);
    newHeader(3);
    for (const auto &[stock, quantity] : {std::pair{un, 1.5}, std::pair{su, 4.0}}) {
        dm->documents().Q_Stok_Hareket()->append();
        f(dm->documents().Q_Stok_Hareket(), "STOK_ID")->setAsInteger(stock);
        f(dm->documents().Q_Stok_Hareket(), "CIKAN")->setAsFloat(quantity);
        dm->documents().Q_Stok_Hareket()->post();
    }
    newHeader(1);  // cancelled: its line stays but moves nothing
    addLine(tuz, 100);
    dm->documents().Q_Stok_Baslik()->edit();
    f(dm->documents().Q_Stok_Baslik(), "REC_ID")->setAsInteger(2);
    dm->documents().Q_Stok_Baslik()->post();
    // A card of another company and one of none, with sums of their own, are in no list.
    dm->transaction().executeImmediate(
        QStringLiteral("INSERT INTO T_FIRMA (FRM_ID, FIRMA_ADI) VALUES (GEN_ID(T_FIRMA_FRM_ID_GEN, 1), 'BAŞKA')"));
    for (const char *company : {"(SELECT MAX(FRM_ID) FROM T_FIRMA)", "NULL"})
        dm->transaction().executeImmediate(QStringLiteral("EXECUTE BLOCK AS DECLARE S INTEGER; BEGIN "
                                                 "INSERT INTO T_STOK (FRM_ID, STOK_ADI) VALUES (%1, 'UN BAŞKA') "
                                                 "RETURNING STOK_ID INTO :S; "
                                                 "INSERT INTO X_STOK_TOPLAM (STOK_ID, GIREN, CIKAN) VALUES (:S, 1000, 7); "
                                                 "END")
                                      .arg(QLatin1String(company)));

    using Kind = ds::Totals::Kind;
    ds::Totals totals(*dm->stock().Q_Stok());
    const QStringList balances{"GIREN", "CIKAN", "BAKIYE"};
    totals.setItems({{Kind::Count, {}}, {Kind::Sum, "GIREN"}, {Kind::Sum, "CIKAN"}, {Kind::Sum, "BAKIYE"}});
    struct Case {
        const char *text;
        TDM::StockColumn column;
        bool startsWith;
    } cases[] = {
        {"", TDM::StockColumn::Name, true},          {"U", TDM::StockColumn::Name, true},
        {"U", TDM::StockColumn::Name, false},        {"%U%", TDM::StockColumn::Name, true},
        {"ş", TDM::StockColumn::Name, false},        {"YOK", TDM::StockColumn::Name, false},
        {"GENEL", TDM::StockColumn::Group, false},
        {"8", TDM::StockColumn::Barcode, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        dm->stock().searchStock(QString::fromUtf8(c.text), c.column, c.startsWith);
        QDeadlineTimer until(20000);
        while (totals.isPending() && !until.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_TRUE(totals.isReady()) << totals.error().toStdString();
        ds::DataSet *q = dm->stock().Q_Stok();
        const int count = q->recordCount();
        EXPECT_EQ(totals.values()[0].toInt(), count);
        for (int i = 0; i < balances.size(); ++i) {
            double own = 0;
            for (int r = 0; r < count; ++r)
                own += q->rowValue(r, f(q, balances[i].toLatin1().constData())->index()).toDouble();
            EXPECT_NEAR(totals.values()[size_t(i) + 1].toDouble(), own, 1e-9) << balances[i].toStdString();
        }
    }
}

// A document's or a sale's lines are read again after every pick; walking every line's key in
// the primary index for its SN order made that cost grow with the whole shop's lines.
TEST_F(DataModule, LinesOfOneDocumentAreReadThroughTheirOwnIndex)
{
    const struct {
        ds::DataSet *lines;
        const char *index;
    } cases[] = {{dm->documents().Q_Stok_Hareket(), "IX_T_STOK_HAREKET_BASLIK_SN"}, {dm->sale().Q_PH(), "IX_T_STOK_HAREKET_PER_SN"}};
    for (const auto &c : cases) {
        db::Query q(dm->transaction());
        q.prepare(c.lines->sql().join(QLatin1Char(' ')));
        EXPECT_EQ(q.plan(), QStringLiteral("PLAN (T_STOK_HAREKET ORDER %1)").arg(QLatin1String(c.index)))
            << c.lines->objectName().toStdString();
    }
}

// T_STOK computes a card's balances when the card is read: a statement that joins it, or picks one
// card, must reach that card through its key, never compute the balances of every card first.
TEST_F(DataModule, OneCardIsReachedThroughItsKey)
{
    for (const char *sql : {"SELECT S.BAKIYE FROM T_STOK_HAREKET H JOIN T_STOK S ON S.STOK_ID = H.STOK_ID WHERE H.SN = :SN",
                            "SELECT * FROM T_STOK WHERE STOK_ID = :STOK_ID"}) {
        db::Query q(dm->transaction());
        q.prepare(QString::fromLatin1(sql));
        EXPECT_TRUE(q.plan().contains(QStringLiteral("K INDEX (PK_X_STOK_KART)"))) << sql << "\n" << q.plan().toStdString();
    }
}

TEST_F(DataModule, LinesOfCancelledDocumentsAndClosedSalesStay)
{
    const int s = newStock(QStringLiteral("UN"), 10);
    newHeader(3);
    addLine(s, 1);
    dm->documents().Q_Stok_Baslik()->edit();
    f(dm->documents().Q_Stok_Baslik(), "REC_ID")->setAsInteger(2);
    dm->documents().Q_Stok_Baslik()->post();
    EXPECT_FALSE(ui::Window::guarded([&] { dm->documents().Q_Stok_Hareket()->remove(); }));
    EXPECT_EQ(dm->documents().Q_Stok_Hareket()->recordCount(), 1);

    dm->sale().Q_Perakende_Baslik()->open();
    dm->sale().Q_Perakende_Baslik()->append();
    dm->sale().Q_Perakende_Baslik()->post();
    dm->sale().Q_PH()->append();
    f(dm->sale().Q_PH(), "STOK_ID")->setAsInteger(s);
    f(dm->sale().Q_PH(), "TURU_ID")->setAsInteger(5);
    f(dm->sale().Q_PH(), "PER_ID")->setAsInteger(f(dm->sale().Q_Perakende_Baslik(), "PER_ID")->asInteger());
    dm->sale().Q_PH()->post();
    dm->sale().Q_Perakende_Baslik()->edit();
    f(dm->sale().Q_Perakende_Baslik(), "TAHSILAT_TURU_ID")->setAsInteger(1);
    dm->sale().Q_Perakende_Baslik()->post();
    EXPECT_FALSE(ui::Window::guarded([&] { dm->sale().Q_PH()->remove(); }));
    EXPECT_EQ(dm->sale().Q_PH()->recordCount(), 1);

    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0], (ui::MsgBox{QStringLiteral("İptal faturası düzenlenemez ya da silinemez! "), QString(),
                                            QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::NoButton}));
    EXPECT_EQ(boxes.boxes()[1].caption, "UYARI");
    EXPECT_EQ(boxes.boxes()[1].text, QStringLiteral("Kapalı perakende fişi satır bazında teker teker silinemez!\r"
                                                     "Lütfen başlık düğmesiniden SİLİNİZ!!"));
}

TEST_F(DataModule, RetailSaleNumberingAndTotal)
{
    dm->settings().T_Ayar()->edit();
    f(dm->settings().T_Ayar(), "M_PERAKENDE")->setAsString("P-");
    f(dm->settings().T_Ayar(), "N_PERAKENDE")->setAsInteger(41);
    dm->settings().T_Ayar()->post();
    const int s = newStock(QStringLiteral("SU"), 5);

    dm->sale().Q_Perakende_Baslik()->open();
    EXPECT_TRUE(dm->sale().Q_PH()->isActive());
    EXPECT_TRUE(dm->sale().QryPerAlt()->isActive());
    EXPECT_EQ(f(dm->sale().Q_PH(), "CIKAN")->displayFormat(), "#,##0.###");
    dm->sale().Q_Perakende_Baslik()->append();
    EXPECT_EQ(f(dm->sale().Q_Perakende_Baslik(), "FIS_NO")->asString(), "P-42");
    EXPECT_EQ(f(dm->settings().T_Ayar(), "N_PERAKENDE")->asInteger(), 42);
    EXPECT_EQ(f(dm->sale().Q_Perakende_Baslik(), "TARIH")->asDate(), QDate::currentDate());
    EXPECT_EQ(f(dm->sale().Q_Perakende_Baslik(), "TURU")->asString(), "Perakende");
    EXPECT_EQ(f(dm->sale().Q_Perakende_Baslik(), "TURU_ID")->asInteger(), 5);
    EXPECT_GT(f(dm->sale().Q_Perakende_Baslik(), "PER_ID")->asInteger(), 0);
    dm->sale().Q_Perakende_Baslik()->post();

    // A line as the sale screen writes it, by plain SQL; the totals query follows on reopen.
    execIn(dm->transaction(), "INSERT INTO T_STOK_HAREKET (STOK_ID, PER_ID, TURU_ID, KDV_ID) "
                              "VALUES (:D_STOK_ID, :D_PER_ID, 5, 2)",
           {{"D_STOK_ID", s}, {"D_PER_ID", f(dm->sale().Q_Perakende_Baslik(), "PER_ID")->asInteger()}});
    dm->sale().Q_PH()->close();
    dm->sale().Q_PH()->open();
    EXPECT_DOUBLE_EQ(f(dm->sale().QryPerAlt(), "T_GENEL_TUTAR")->asFloat(), 5.0);

    // Cash plus card written by a window is replaced by the sum of the lines.
    dm->sale().Q_Perakende_Baslik()->edit();
    f(dm->sale().Q_Perakende_Baslik(), "TUTAR")->setAsFloat(7.5);
    dm->sale().Q_Perakende_Baslik()->post();
    EXPECT_DOUBLE_EQ(f(dm->sale().Q_Perakende_Baslik(), "TUTAR")->asFloat(), 5.0);
}

TEST_F(DataModule, OpeningBalanceLineThroughQShTakesTheStockColumns)
{
    const int s = newStock(QStringLiteral("PİRİNÇ"), 30);
    dm->stock().Q_SH()->setMasterSource(dm->stock().Ds_Q_Stok());
    dm->stock().Q_SH()->open();
    EXPECT_EQ(dm->stock().Q_SH()->findField("BIRIM_MALIYET"), nullptr);
    dm->stock().Q_SH()->append();
    f(dm->stock().Q_SH(), "TURU_ID")->setAsInteger(6);
    f(dm->stock().Q_SH(), "GIREN")->setAsFloat(12);
    f(dm->stock().Q_SH(), "FIS_NO")->setAsString("Devir");
    dm->stock().Q_SH()->post();
    EXPECT_EQ(f(dm->stock().Q_SH(), "STOK_ID")->asInteger(), s);
    EXPECT_EQ(f(dm->stock().Q_SH(), "STOK_ADI")->asString(), QStringLiteral("PİRİNÇ"));
    EXPECT_EQ(f(dm->stock().Q_SH(), "FRM_ID")->asInteger(), 1);
    dm->stock().Q_Stok()->refresh();
    EXPECT_DOUBLE_EQ(f(dm->stock().Q_Stok(), "DEVIR")->asFloat(), 12.0);
}

TEST_F(DataModule, CancellingAStockCardRollsBackTheRaisedCounter)
{
    dm->settings().T_Ayar()->edit();
    f(dm->settings().T_Ayar(), "N_STOK_KODU")->setAsInteger(9);
    dm->settings().T_Ayar()->post();
    dm->transaction().commitRetaining();

    dm->stock().Q_Stok()->open();
    dm->stock().Q_Stok()->append();
    dm->settings().T_Ayar()->edit();  // what "Kod Ver" does: raise the counter, take the code
    f(dm->settings().T_Ayar(), "N_STOK_KODU")->setAsInteger(10);
    dm->settings().T_Ayar()->post();
    f(dm->stock().Q_Stok(), "STOK_KODU")->setAsString("STK10");
    dm->stock().Q_Stok()->cancel();
    EXPECT_EQ(f(dm->settings().T_Ayar(), "N_STOK_KODU")->asInteger(), 9);
}

TEST_F(DataModule, SaveCommitsBehindTheBusyNoticeAndHidesItHoweverItEnds)
{
    TFrmShow notice;
    dorvika::busyNoticeFunction() = [&notice](const QString &text) { notice.showBusy(text); };
    const QString busy = QStringLiteral("Fiş Kaydediliyor...");
    QString shownDuringPost;
    dm->settings().T_Ayar()->beforePost = [&](ds::DataSet &) {
        shownDuringPost = notice.isVisible() ? notice.bMesaj->text() : QString();
    };
    dm->settings().T_Ayar()->edit();
    f(dm->settings().T_Ayar(), "M_PERAKENDE")->setAsString(QStringLiteral("K-"));
    dm->save(dm->settings().T_Ayar(), busy);
    EXPECT_EQ(shownDuringPost, busy);
    EXPECT_FALSE(notice.isVisible());
    EXPECT_EQ(runElsewhere(params, "SELECT M_PERAKENDE FROM T_AYAR").toString(), "K-");

    // A refused post stops the save: nothing more is committed, and the notice goes all the same.
    dm->settings().T_Ayar()->beforePost = [](ds::DataSet &) { throw ds::Abort{}; };
    dm->settings().T_Ayar()->edit();
    f(dm->settings().T_Ayar(), "M_PERAKENDE")->setAsString(QStringLiteral("X-"));
    EXPECT_THROW(dm->save(dm->settings().T_Ayar(), busy), ds::Abort);
    EXPECT_FALSE(notice.isVisible());
    EXPECT_EQ(runElsewhere(params, "SELECT M_PERAKENDE FROM T_AYAR").toString(), "K-");
    dorvika::busyNoticeFunction() = nullptr;
}

TEST_F(DataModule, AccountPostIsCommittedAndConflictsReachTheCaller)
{
    dm->documents().Q_Cari()->open();
    dm->documents().Q_Cari()->append();
    f(dm->documents().Q_Cari(), "CARI_ADI")->setAsString(QStringLiteral("ÖZ GIDA"));
    dm->documents().Q_Cari()->post();
    EXPECT_EQ(f(dm->documents().Q_Cari(), "FRM_ID")->asInteger(), 1);

    // Committed: another till sees it, and a row that till holds cannot be posted here.
    db::Connection other;
    other.open(params);
    db::Transaction tr(other);
    tr.start();
    db::Query q(tr);
    q.prepare("UPDATE T_CARI SET ACIKLAMA = 'başka kasa' WHERE CARI_ADI = :A");
    q.setParam("A", QStringLiteral("ÖZ GIDA"));
    q.execute();
    EXPECT_EQ(q.rowsAffected(), 1);

    dm->documents().Q_Cari()->edit();
    f(dm->documents().Q_Cari(), "ACIKLAMA")->setAsString("bu kasa");
    try {
        dm->documents().Q_Cari()->post();
        FAIL() << "posted a row another connection holds";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(e.hasCode(isc_lock_conflict) || e.hasCode(isc_update_conflict)) << e.message().toStdString();
    }
    EXPECT_EQ(dm->documents().Q_Cari()->state(), ds::DataSet::Edit);
    EXPECT_EQ(f(dm->documents().Q_Cari(), "ACIKLAMA")->asString(), "bu kasa");
}

// ---------------------------------------------------------------- commits at safe points

namespace {

// Counts the times the transaction ended for good (a retaining commit gets a new number too, so
// the number alone does not tell).
struct EndingsOf : db::TransactionFollower {
    using TransactionFollower::TransactionFollower;
    int count = 0;
    void transactionEnding() override { ++count; }
};

int sumRows(TDM &dm, int stockId)
{
    return scalarIn(dm.transaction(), QStringLiteral("SELECT COUNT(*) FROM X_STOK_TOPLAM WHERE STOK_ID = :S"), {{"S", stockId}})
        .toInt();
}

} // namespace

// A save with nothing left half done ends the transaction for good and starts another, so the
// server can let go of old record versions. A window in the middle of a row keeps the
// transaction (a retaining commit) with its typed values; a card open over a pending document
// commits only its own transaction. Either way what was saved is committed.
TEST_F(DataModule, SaveRestartsTheTransactionOnlyAtASafePoint)
{
    std::unique_ptr<TDM::CardScope> card;
    struct Case {
        const char *what;
        std::function<void()> midWork;  // leaves a window mid-way, or nothing
        bool fresh;
        std::function<void()> stillThere;
    };
    const Case cases[] = {
        {"nothing pending", [] {}, true, [] {}},
        {"an account being typed",
         [&] {
             dm->documents().Q_Cari()->open();
             dm->documents().Q_Cari()->append();
             f(dm->documents().Q_Cari(), "CARI_ADI")->setAsString(QStringLiteral("YARIM"));
         },
         false,
         [&] {
             EXPECT_EQ(dm->documents().Q_Cari()->state(), ds::DataSet::Insert);
             EXPECT_EQ(f(dm->documents().Q_Cari(), "CARI_ADI")->asString(), QStringLiteral("YARIM"));
             dm->documents().Q_Cari()->cancel();
         }},
        {"a card open over a document",
         [&] {
             newHeader(1);
             card = std::make_unique<TDM::CardScope>(*dm);
         },
         false,
         [&] { card.reset(); }},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.midWork();
        EndingsOf endings(dm->transaction());
        const QString prefix = QStringLiteral("S%1-").arg(++n);
        dm->settings().T_Ayar()->edit();
        f(dm->settings().T_Ayar(), "M_PERAKENDE")->setAsString(prefix);
        dm->save(dm->settings().T_Ayar());
        EXPECT_EQ(endings.count, c.fresh ? 1 : 0);
        EXPECT_EQ(runElsewhere(params, "SELECT M_PERAKENDE FROM T_AYAR").toString(), prefix);
        EXPECT_EQ(dm->settings().T_Ayar()->state(), ds::DataSet::Browse);
        EXPECT_EQ(f(dm->settings().T_Ayar(), "M_PERAKENDE")->asString(), prefix);
        c.stillThere();
        dm->save();  // the window's work done: a safe point again
    }
}

// Abandoning pending work with nothing else half done starts afresh too; the settings shown are
// read again from what is committed.
TEST_F(DataModule, AbandonWithoutAGuardDiscardsAndRestarts)
{
    dm->settings().T_Ayar()->edit();
    f(dm->settings().T_Ayar(), "M_PERAKENDE")->setAsString(QStringLiteral("GİDER-"));
    dm->settings().T_Ayar()->post();
    EndingsOf endings(dm->transaction());
    dm->abandon();
    EXPECT_EQ(endings.count, 1);
    EXPECT_NE(f(dm->settings().T_Ayar(), "M_PERAKENDE")->asString(), QStringLiteral("GİDER-"));
    EXPECT_NE(scalarIn(dm->transaction(), "SELECT M_PERAKENDE FROM T_AYAR").toString(), QStringLiteral("GİDER-"));
}

// A list half-way down 10,000 cards keeps its rows, its current card and its place on screen
// across a save that restarts the transaction, and reads on from there without losing or
// repeating a card: neither one it posted itself nor one another till added meanwhile.
TEST_F(DataModule, SaveKeepsAListsPlaceAndReadsOnWithoutGapsOrRepeats)
{
    dm->transaction().executeImmediate(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 10000) DO BEGIN "
        "INSERT INTO T_STOK (FRM_ID, STOK_KODU, STOK_ADI) VALUES (1, 'K' || :I, 'STOK ' || :I); "
        "I = I + 1; END END"));
    dm->save();

    ui::Grid grid;
    grid.setDataSource(dm->stock().Ds_Q_Stok());
    grid.resize(500, 300);
    grid.show();
    dm->stock().Q_Stok()->open();
    dm->stock().Q_Stok()->setRecNo(5000);
    QAbstractItemModel *model = grid.view()->model();
    grid.view()->scrollTo(model->index(4999, 0), QAbstractItemView::PositionAtCenter);
    newStock(QStringLiteral("KENDİ KARTIM"), 10);  // posted by the list's own dataset
    dm->stock().Q_Stok()->setRecNo(5000);
    const int stockId = f(dm->stock().Q_Stok(), "STOK_ID")->asInteger();
    const int scroll = grid.view()->verticalScrollBar()->value();
    const int shownRows = model->rowCount();
    ASSERT_GT(scroll, 0);
    ASSERT_LT(dm->stock().Q_Stok()->fetchedCount(), 10000);
    runElsewhere(params, "INSERT INTO T_STOK (FRM_ID, STOK_KODU, STOK_ADI) VALUES (1, 'B1', 'BAŞKA KASA') RETURNING STOK_ID");

    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    EndingsOf endings(dm->transaction());
    dm->save();
    ASSERT_EQ(endings.count, 1);
    EXPECT_EQ(dm->stock().Q_Stok()->state(), ds::DataSet::Browse);
    EXPECT_EQ(dm->stock().Q_Stok()->recNo(), 5000);
    EXPECT_EQ(f(dm->stock().Q_Stok(), "STOK_ID")->asInteger(), stockId);
    EXPECT_EQ(model->rowCount(), shownRows);
    EXPECT_EQ(grid.view()->verticalScrollBar()->value(), scroll);
    EXPECT_EQ(resets.count(), 0);

    dm->stock().Q_Stok()->last();
    QSet<int> seen;
    for (int row = 0; row < dm->stock().Q_Stok()->fetchedCount(); ++row)
        seen.insert(dm->stock().Q_Stok()->rowValue(row, f(dm->stock().Q_Stok(), "STOK_ID")->index()).toInt());
    EXPECT_EQ(dm->stock().Q_Stok()->fetchedCount(), 10002);
    EXPECT_EQ(seen.size(), 10002);
}

// The stock sums a save wrote are folded into one row per stock in the same commit, and only at
// a safe point; balances read the same before and after.
TEST_F(DataModule, SaveAtASafePointFoldsTheSumsItWrote)
{
    const int s = newStock(QStringLiteral("ÇAY"), 10);
    dm->save();
    newHeader(1);
    for (int i = 0; i < 5; ++i)
        addLine(s, 2);
    dm->documents().Q_Cari()->open();
    dm->documents().Q_Cari()->append();  // a window mid-edit: no fold yet
    dm->save();
    EXPECT_EQ(sumRows(*dm, s), 2);  // the card's own row and the one the lines share
    dm->documents().Q_Cari()->cancel();
    dm->save();
    EXPECT_EQ(sumRows(*dm, s), 1);
    EXPECT_DOUBLE_EQ(runElsewhere(params, "SELECT BAKIYE FROM T_STOK WHERE STOK_ID = :S", {{"S", s}}).toDouble(), 10.0);
}

// A fold that fails does not stop the save: the lines are committed, the balance reads right
// from the sums left unfolded, and the program's log file says why under the data module's
// category.
TEST_F(DataModule, AFoldThatFailsLetsTheSaveGoOnAndIsWrittenToTheLog)
{
    {
        db::Connection other;
        other.open(params);
        db::Transaction t(other);
        t.start();
        t.executeImmediate(QStringLiteral("ALTER PROCEDURE P_STOK_TOPLAM_KATLA_DEGISEN AS BEGIN "
                                          "EXCEPTION E_DORVIKA_SINIR 'katlama denemesi'; END"));
        t.commit();
    }
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("log/dorvika.log"));
    int s = 0;
    {
        const ui::LogFile log(path);
        ASSERT_TRUE(log.isOpen());
        s = newStock(QStringLiteral("ÇAY"), 10);
        dm->save();
        newHeader(1);
        addLine(s, 2);
        addLine(s, 3);
        dm->save();
    }
    EXPECT_GT(sumRows(*dm, s), 1);  // nothing folded
    EXPECT_DOUBLE_EQ(runElsewhere(params, "SELECT BAKIYE FROM T_STOK WHERE STOK_ID = :S", {{"S", s}}).toDouble(), 5.0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(written.contains(QStringLiteral("warning dorvika.data: Stok toplamları katlanamadı"))) << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("katlama denemesi"))) << written.toStdString();
}

// A shop day of 2,000 documents, each saved: the oldest snapshot keeps up with the newest
// transaction, and the stock tables end the day without a backlog of old record versions.
TEST_F(DataModule, ADayOfSavedDocumentsLeavesNoBacklogOfOldVersions)
{
    std::vector<int> stocks;
    for (int i = 0; i < 20; ++i)
        stocks.push_back(newStock(QStringLiteral("ÜRÜN %1").arg(i), 10 + i));
    dm->save();
    for (int doc = 0; doc < 2000; ++doc) {
        newHeader(doc % 3 == 0 ? 1 : 3);
        for (int l = 0; l < 2; ++l)
            addLine(stocks[size_t((doc * 2 + l) % 20)], 1);
        dm->save();
    }
    const QVariantMap mon = rowIn(dm->transaction(), QStringLiteral(
        "SELECT MON$NEXT_TRANSACTION - MON$OLDEST_SNAPSHOT AS GAP, "
        "MON$NEXT_TRANSACTION - MON$OLDEST_ACTIVE AS ACTIVE_GAP FROM MON$DATABASE"));
    EXPECT_LT(mon["GAP"].toLongLong(), 10);
    EXPECT_LT(mon["ACTIVE_GAP"].toLongLong(), 10);
    dm.reset();

    QProcess gstat;
    gstat.start(QStringLiteral("fbstat"), {QStringLiteral("-r"), params.database, QStringLiteral("-t"),
                                           QStringLiteral("X_STOK_KART"), QStringLiteral("X_STOK_TOPLAM"),
                                           QStringLiteral("T_STOK_HAREKET"), QStringLiteral("X_STOK_KATLAMA")});
    ASSERT_TRUE(gstat.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(gstat.readAllStandardOutput());
    static const QRegularExpression versions(QStringLiteral("total versions: (\\d+)"));
    int tables = 0;
    for (auto it = versions.globalMatch(out); it.hasNext();) {
        EXPECT_LT(it.next().captured(1).toInt(), 100) << out.toStdString();
        ++tables;
    }
    EXPECT_EQ(tables, 4) << out.toStdString();
}
