#pragma once

// The data module: the one connection, the one transaction and every dataset the windows share,
// with the rules that must hold whichever window writes a row.

#include "data/Backup.h"
#include "data/Codes.h"
#include "data/Counters.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/report/Report.h"
#include "platform/ui/Refusal.h"

#include <QDate>
#include <QObject>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace sheet {
class Workbook;
}

// How money shows, in the datasets' fields and in the lists' footers: TL with kuruş.
inline const QString kMoneyFormat = QStringLiteral("###,###,##0.00");

class TDM;
extern TDM *DM;  // the one instance, while it exists

class TDM : public QObject {
    Q_OBJECT
public:
    explicit TDM(QObject *parent = nullptr);
    ~TDM() override;

    // Attaches DB to a database and starts Isle. The login does this at start; tests and tools
    // call it with a path of their own.
    void connectTo(const db::ConnectParams &params);

    // --- The login: who may use the program, and the login remembered for the next start.
    // The remembered login of the settings row: a user's name and a token that logs in in place
    // of the password while its box is left as filled. The password itself is never kept.
    struct RememberedLogin {
        QString name, token;
    };
    // The remembered login when the settings ask for one (KULLANICI_HATIRLA); otherwise any that
    // is kept is wiped and none is given.
    std::optional<RememberedLogin> rememberedLogin();
    // Logs `name` in (Q_Kullanici then stands on the user): with the remembered token when
    // `tokenUntouched` (the password box still shows what rememberedLogin gave) and it is the
    // one kept for that name, else with the password. Refuses an unknown user ("Kullanıcı
    // hatalı") and a wrong password ("Şifre hatalı"). A clear-text password or an older kind of
    // hash is replaced by a new hash at its first use, committed at once. Then a new token is
    // remembered for the user when `remember`, else none is left to be found.
    void logIn(const QString &name, const QString &password, bool tokenUntouched, bool remember);
    // Stops the remembered token from working at once, not only at the next login; the name
    // stays.
    void forgetLoginToken();

    // --- Backups of the open database (see data/Backup.h), in the folder the settings give.
    // False for a server's database: its backups are the server owner's.
    bool backupsAreLocal() const;
    QString backupFolder() const;
    // Newest first.
    QList<dorvika::BackupFile> listBackups() const;
    // Restores the backup into a new file beside the database and checks it; returns its path.
    // Refuses (DbError in Turkish) a damaged or foreign file, leaving nothing behind.
    QString restoreBackup(const QString &backupFile);
    // Drops a restored database that the user did not take.
    void discardRestored(const QString &restored);
    // Makes the restored database the one the program opens from the next start (database.txt);
    // the old file is kept under a dated name.
    void switchToRestored(const QString &restored);
    // Before connectTo: an older database is backed up (into the folder the settings give) and
    // upgraded, `notice` telling the user first; throws dorvika::SchemaRefused for one the
    // program must not use. See dorvika::prepareForUse.
    void prepareDatabase(const db::ConnectParams &params, const dorvika::BackupSettings &backups,
                         const std::function<void(const QString &)> &notice,
                         const std::function<void(const QString &)> &progress);

    db::Connection DB;
    db::Transaction Isle;
    db::Transaction Kart;  // a card's own work, see CardScope

    ds::DataSet *Q_Stok;
    ds::DataSource *Ds_Q_Stok;
    ds::DataSet *Q_Stok_Baslik;
    ds::DataSource *Ds_Q_Stok_Baslik;
    ds::DataSet *Q_Stok_Hareket;
    ds::DataSource *Ds_Q_Stok_Hareket;
    ds::DataSet *QryAltToplam;
    ds::DataSource *Ds_QryAltToplam;
    ds::DataSet *Q_Firma;
    ds::DataSource *Ds_Q_Firma;
    ds::DataSet *T_Ayar;
    ds::DataSource *Ds_T_Ayar;
    ds::DataSet *Q_Cari;
    ds::DataSource *Ds_Q_Cari;
    ds::DataSet *Q_SH;
    ds::DataSource *Ds_Q_SH;
    ds::DataSet *T_Grubu;
    ds::DataSource *Ds_T_Grubu;
    ds::DataSet *T_Birim;
    ds::DataSource *Ds_T_Birim;
    ds::DataSet *Q_Perakende_Baslik;
    ds::DataSource *Ds_Q_Perakende_Baslik;
    ds::DataSet *Q_PH;
    ds::DataSource *Ds_Q_PH;
    ds::DataSet *QryPerAlt;
    ds::DataSource *Ds_QryPerAlt;
    ds::DataSet *rStok;
    ds::DataSet *qryUpdate;
    ds::DataSet *qrySelect;
    ds::DataSet *qryinsert;
    ds::DataSet *Q_Kullanici;
    ds::DataSource *Ds_Q_Kullanici;
    ds::DataSet *SQL;

    // Reports, and the datasets as the reports see them (they stay open after a report).
    rpt::Report *F_Alis;
    rpt::Report *F_Satis;
    rpt::Report *r_Stok;
    rpt::Report *rSatisAnaliz;
    rpt::ReportDataSet *Q_Baslik;
    rpt::ReportDataSet *Q_Hareket;
    rpt::ReportDataSet *Q_Alt;
    rpt::ReportDataSet *Q_rStok;
    rpt::ReportDataSet *dt_RaporDataSet;  // "a_RaporDataSet"; a window attaches its dataset
    rpt::DesignerSettings frxDesigner1;

    void loadStockReport();

    // --- Operations the windows share; windows call these instead of composing statements.

    // Adds the current stock of `stock` (its STOK_ID; for an exit document also its unit cost)
    // as a new line, quantity 1, of the open entry document, exit document or retail sale. The
    // line rules and the database complete the line; the document then has unsaved work.
    void addStockLine(PickerMode target, ds::DataSet *stock);

    // The searched column of the stock list, in the order of its choices.
    enum class StockColumn { Name, Code, Group, Barcode };
    // Opens Q_Stok on the company's cards whose column matches the text, upper-cased by Turkish
    // rules: starting with it or containing it; "%" and "_" typed act as wildcards. An empty
    // text lists every card. The search holds until Q_Stok closes; it then reads all cards again.
    void searchStock(const QString &text, StockColumn column, bool startsWith);
    // The longest search text; longer than any searched column.
    static constexpr int kMaxStockSearch = 255;

    // Stores the row on screen: puts `d` into edit when it is not, and posts it.
    static void postRow(ds::DataSet *d);
    // Makes every pending change durable: posts `d` when given (as postRow), then commits. With a
    // text, the busy notice shows it meanwhile. While a card is open, only the card's transaction
    // is committed.
    //   At a safe point (no dataset on Isle in Edit or Insert) the stock sums written since the
    //   last safe point are folded, Isle is committed for good and started again; every open
    //   dataset keeps its rows, current row and state, and a grid its place. This keeps old
    //   record versions from piling up over a day. Otherwise the commit keeps the transaction.
    void save(ds::DataSet *d = nullptr, const QString &busyText = {});
    // Deletes the current row of `d` and commits, as save().
    void removeAndSave(ds::DataSet *d);
    // Discards every pending change (only the card's, while a card is open) and reads the
    // settings and `header` (when given and open) again. With no dataset on Isle in Edit or
    // Insert the transaction is started afresh, as at a save's safe point.
    void abandon(ds::DataSet *header = nullptr);

    // Stores a choice the stock list's search options wrote into T_Ayar at once, with the work
    // in progress, as "Filtre Kaydet" does: the settings row never stays in edit for a later
    // rollback to make stale. A choice the database refuses goes back to the stored one.
    void keepSettings();

    // --- The open document or sale: whether it has unsaved work, and what closing its window
    // needs. One state serves the document and sale windows and their lists; only the data
    // module's verbs and record rules change it.
    DocumentState documentState() const { return m_documentState; }
    // What closing a document or sale window needs first.
    enum class Closing {
        Nothing,       // close it as it is
        Leave,         // leave it (leaveDocument, leaveSale), then close
        AskThenLeave,  // ask first ("Fiş kaydedilmemiş... Değişiklikler iptal edilecek!"):
                       // on yes as Leave, on no the window stays open
    };
    // Nothing for a saved document and for a cancelled one (its cancel committed it; what was
    // done to it since stays pending); AskThenLeave for unsaved work with lines; else Leave.
    Closing documentClosing() const;
    // Discards the document's pending work (abandonDocument with the key of a new document the
    // window started, 0 for none); the state is then Saved.
    void leaveDocument(int newBaslikId);
    // Leave for a held sale taken up again (it stays held with what was added to it, never left
    // for a later rollback to drop); Nothing for a saved sale; AskThenLeave for unsaved work
    // with lines; else Leave.
    Closing saleClosing() const;
    // Keeps a held sale as it now reads (keepHeldSale), else discards the sale's pending work
    // (abandonSale).
    void leaveSale();
    // Deletes the current document with its lines and commits (removeAndSave); the state is
    // then Saved.
    void deleteDocument();
    // Deletes the current sale with its lines and commits (removeAndSave); the state is then
    // Saved.
    void deleteSale();
    // Starts a new sale as the sale list's "Yeni" does (a new header, posted); the state is then
    // Unsaved.
    void startSale();
    // Takes up the current sale of the list to look at or change it: claims it (claimSale,
    // which refuses a sale another till has); the state is then Saved.
    void reviewSale();

    // --- Stock documents (entry and exit), on Q_Stok_Baslik and its lines; in Belge.cpp.

    // The label a document of the kind carries in TURU ("Alış", "Satış İade", ...).
    static QString kindText(DocKind kind);
    // Starts a document of `kind` in Q_Stok_Baslik (its label, today's date) and posts it; the
    // document then has unsaved work.
    void newDocument(DocKind kind);
    // The current document's lines, as its totals last counted them.
    int documentLineCount() const;
    // The grand total of the current document's lines in words, as the header rule stores it
    // in YAZI on every post.
    QString documentTotalInWords() const;
    // Posts the header (its VAT mode follows KDV_TURU), then every line, so that the database
    // works each line out again for that mode, then the header once more for the totals and
    // the amount in words that follow.
    void refreshVat();
    // Saves the current document: posts what is being edited, works the lines out again when
    // the header's VAT mode changed after they were written (header and lines always agree once
    // saved), then posts the header for its totals and words and commits as save(). The state
    // is then Saved.
    void saveDocument(const QString &busyText = {});
    // Cancels the current document: its lines and header get REC_ID 2 (no balance counts them
    // any more) and TURU "İptal"; everything pending, the document's own edits included, is
    // committed with it. The state is then Saved.
    void cancelDocument();
    // Discards everything pending, reads the settings and the documents again. A new document
    // (its key given) that something committed meanwhile (a card saved from it) and that has no
    // line left goes as well, so that no empty header stays behind.
    void abandonDocument(int newBaslikId = 0);

    // --- The retail sale: the current row of Q_Perakende_Baslik, its lines Q_PH, its totals
    // QryPerAlt. Each verb refuses (ui::Refusal with the sale screen's own text) what the sale in
    // its state does not allow; a closed (paid) sale refuses every change but its deletion.

    // What a payment writes into the sale's header. An amount left empty (std::nullopt) stays
    // as it was; a null QVariant empties it.
    struct SalePayment {
        QString kind;                  // TAHSILAT_TURU: "Nakit", "Kart", "Kısmı"
        bool closes = true;            // TAHSILAT_TURU_ID := 1; the change dialog leaves it
        std::optional<QVariant> cash;  // KASA_TUTAR
        std::optional<QVariant> card;  // POS_TUTAR
    };
    // The sale's total (T_GENEL_TUTAR); null for a sale without lines.
    QVariant saleTotal() const;
    bool saleHasLines() const;
    bool saleClosed() const;
    // "Satış kapatılmış!" on a closed sale.
    void refuseClosedSale() const;
    // Pays the sale and starts the next one: refuses a closed sale and a sale without lines,
    // stores what is typed into the lines (settleSale), writes the payment, posts and commits
    // everything pending, then inserts and posts a new header (the next number); the state is
    // then Unsaved. The payment's amounts are taken as given: whoever works them out from the
    // total settles the sale first.
    void closeSale(const SalePayment &payment);
    // Stores what is typed into the sale's lines and not stored yet (an open cell editor, a line
    // left in edit), so that the totals count it. Payments, the discount, the hold and the
    // quantity buttons start with it.
    void settleSale();
    // The refusal of a barcode that is on no stock card of the company: "Tanımsız barkod!".
    struct UnknownBarcode : ui::Refusal {
        UnknownBarcode() : ui::Refusal(QStringLiteral("Tanımsız barkod!")) {}
    };
    // A sale opened on one till is claimed for that till's connection until the till pays it,
    // holds it, leaves it or is gone (a claim whose connection is no longer attached counts for
    // nothing, so a crashed till frees its sale). A claim lives in its own short transaction:
    // the other tills see it at once, whatever the sale's own work still holds.
    // Claims the current sale; a sale that another till has claimed is refused, naming that till.
    // A paid sale, or one no other till can see yet, needs no claim.
    void claimSale();
    // Gives up this till's claim, if any.
    void releaseSale();

    // Adds a stock by its barcode, compared exactly as given: one more of the sale's first line
    // of that stock, else a new line. Refuses an empty barcode ("Lütfen barkod numarasını
    // giriniz!"), an unknown one (UnknownBarcode; a code longer than any card's barcode is
    // unknown too) and a closed sale. All or nothing: a database error leaves the sale as it was.
    void scanBarcode(const QString &barcode);
    // A new line of the stock (its STOK_ID), always, completed by the database and shown.
    void addSaleLine(int stokId);
    // The current line's quantity set ("2" to "10", "İptal ..[-1]") or moved by `step` from its
    // rounded value ("+", "-"), and posted.
    void setSaleQuantity(double quantity);
    void stepSaleQuantity(int step);
    // Before a line's cell is edited: stores the line as it is; refuses a closed sale.
    void beginSaleLineEdit();
    // Refuses, before anything is asked, what cannot delete the current line.
    void checkSaleLineDelete();
    // Marks the sale held and commits it, so no later rollback can take it; the state is then
    // Saved.
    void holdSale();
    // A held sale (BEKLET 1), taken up again from the sale list or just held.
    bool saleHeld() const;
    // Stores whatever was changed on a held sale taken up again (lines, quantities, note) and
    // commits: it stays held, as it now reads; the state is then Saved.
    void keepHeldSale();
    // Discards everything pending and shows the sale list's last sale; the state is then Saved.
    void abandonSale();

    // --- The payment and discount dialogs of the current retail sale.
    // They open only on a sale with lines ("Satış hareketi yok!") that is not paid yet
    // ("Satış kapatılmış!"): a paid sale does not change.
    // Settles the sale first (settleSale), so that the dialog shows the total that is paid.
    void checkSaleForPayment();
    // The percent that takes `amount` off the sale total as it reads now (after any discount
    // already given). Refuses a sale without a total, and an amount below 0 or above the total.
    double saleDiscountPercent(double amount) const;
    // Gives every line of the current sale the discount `percent` with one statement and reads
    // the lines again with the amounts the database recomputed; the totals follow. Refuses a
    // closed sale ("Satış kapatılmış!") and a percent outside 0 to 100, changing nothing.
    // Nothing is committed: the discount is saved with the sale's payment.
    void applySaleDiscount(double percent);

    // --- How a payment splits: one rule for "Nakit [F12]", "Kart [F7]" and the two payment
    // dialogs; the dialogs show what it works out and pay through it.
    // All in cash, all by card, cash with change given back, or part cash and the rest by card.
    enum class PaymentWay { Cash, Card, CashWithChange, Partial };
    // What a payment pays, from the sale total and the cash typed, both to the kuruş (a total
    // summed from lines, 0,10 + 0,20, and the same amount typed, 0,3, are then equal).
    struct PaymentSplit {
        double total = 0;       // the sale's total, 0 for a sale without one
        double cash = 0;        // what the cash box keeps (the total when change is given)
        double card = 0;        // what goes on the card (Partial: the total less the cash)
        double change = 0;      // what is given back (CashWithChange: the cash less the total)
        bool possible = true;   // false for cash the way cannot take: below the total for
                                // CashWithChange, below 0 or above the total for Partial
        SalePayment payment;    // what paying writes into the header
    };
    // `typedCash` counts for CashWithChange and Partial only. A change payment is stored as a
    // cash sale of the total, so the sale cannot change afterwards.
    PaymentSplit splitPayment(PaymentWay way, double typedCash = 0) const;
    // Pays the sale and starts the next one: settles the sale (settleSale), works the payment
    // out (splitPayment), refuses what is not possible ("Hata var!"), then closeSale.
    void paySale(PaymentWay way, double typedCash = 0);

    // This till's name from the connection settings; empty when it is the only till. On a server
    // the login gives a till without one a name of its own (tillNameFor).
    QString Kasa;

    // Raises a counter and returns the number as shown: the settings row's series without a till
    // name, the till's own series with one. A sale's or document's number is pending in work()
    // (a rollback gives it back); a stock code is kept at once and never given again (see
    // Counters.h). The settings dataset is re-read so that it shows the raised value.
    QString nextNumber(Counter counter);
    // The next stock code, kept at once whatever becomes of the card or the work behind it.
    QString nextStockCode() { return nextNumber(Counter::StokKodu); }

    // The two document lists: entry documents (purchases, sales returns) and exit documents
    // (sales, purchase returns).
    enum class DocumentSide { Entry, Exit };
    // Q_Stok_Baslik on the company's documents of one side, entry documents newest first, exit
    // documents in the database's order; opening it opens the lines, totals and accounts too.
    // The statement stays until the next list puts in its own. The entry list leaves the state
    // Saved: no document of it is open for change yet.
    void openDocumentList(DocumentSide side);

    // Starts the opening-balance line of the current stock in Q_SH, left in insert state.
    void newOpeningBalance();

    // The report filters over the stock columns, as typed: each non-empty one is a
    // case-sensitive prefix in which "%" and "_" still act as wildcards. One longer than its
    // column matches nothing; one longer than kMaxStockSearch is refused in Turkish.
    struct StockFilter {
        QString code, name, unit, group;
    };
    // rStok on the company's stock cards that pass the filter: all of them by name, or only
    // those in stock (in the server's order).
    void openStockReport(const StockFilter &filter, bool inStockOnly);
    // SQL on the company's valid sale lines (documents and retail sales) that pass the filter and
    // fall within the dates, by date; without a filter and dates, on every such line.
    void openSalesAnalysis(const StockFilter &filter = {}, const QDate &from = {}, const QDate &to = {});

    // --- Stock card rules: one check for every path that writes a card (the card window, the
    // spreadsheet import), so that no path stores a card another would refuse.
    // A card refused, with the card window's text; `field` is the card's column (STOK_KODU,
    // STOK_ADI, KDV, ISKONTO, ALIS_FIYATI, SATIS_FIYATI) whose value is refused.
    struct StockCardRefused : ui::Refusal {
        StockCardRefused(const QString &text, QString field) : ui::Refusal(text), field(std::move(field)) {}
        QString field;
    };
    // Refuses (StockCardRefused) an empty code or name, a VAT rate or discount outside 0 to 100
    // and a negative price; an empty number passes. `value` gives a column's value as the card
    // holds it (null or empty when nothing is there). Checks in the order the card shows them.
    static void checkStockCard(const std::function<QVariant(const QString &field)> &value);
    // Checks the card being edited in Q_Stok (checkStockCard) and saves it as save(Q_Stok).
    void saveStockCard();

    // Reports how far a long run has come: `done` of `total` rows; called with 0 first. Returning
    // false stops the run (as a failure would: nothing of it is kept).
    using Progress = std::function<bool(int done, int total)>;
    // Creates a stock card (and an opening balance for a quantity above 0) from each row of the
    // book after its heading row, up to the first row whose code cell shows nothing, and commits.
    // A book whose heading row is the export's is read with the export's columns. Every row is
    // checked before any is written. All or nothing: any failure or a stop undoes every card and
    // balance of this import and throws ui::Refusal naming the row, and for a bad cell (no
    // number, a whole number too long to be exact, text longer than its column) its column
    // letter and text.
    void importStock(const sheet::Workbook &book, const Progress &progress = {});
    // Writes Q_Stok's rows, as searched and in its order, to a new workbook at `path`: codes and
    // texts as text cells, prices, rates and the balance as numbers. Q_Stok keeps its place. A
    // stop removes the file and throws ui::Refusal.
    void exportStock(const QString &path, const Progress &progress = {});

    // A card (stock or account) saves on its own. While one is open, the datasets a card writes
    // (Q_Stok, Q_Cari, Q_SH, T_Ayar, T_Grubu, T_Birim) work in Kart, a short transaction of the
    // card's own on the same attachment: save() then commits only the card, abandon() rolls back
    // only the card, and the document or sale behind it keeps its unsaved work in Isle, to be
    // saved or discarded by its own window. A stock code drawn for the card is never given
    // again, even when the card is abandoned. A window opened from a card joins it.
    // The card window holds a CardScope for as long as it is open.
    class CardScope {
    public:
        explicit CardScope(TDM &dm);
        ~CardScope();
        CardScope(const CardScope &) = delete;
        CardScope &operator=(const CardScope &) = delete;

    private:
        TDM &m_dm;
    };
    // Where saves, abandons and drawn numbers act: Kart while a card is open, else Isle.
    db::Transaction &work() { return m_cardDepth > 0 ? Kart : Isle; }

    // Record rules, as the datasets' event handlers.
    void Q_StokAfterOpen(ds::DataSet &);
    void Q_StokAfterInsert(ds::DataSet &);
    void Q_StokBeforePost(ds::DataSet &);
    void Q_Stok_BaslikAfterOpen(ds::DataSet &);
    void Q_Stok_HareketAfterOpen(ds::DataSet &);
    void Q_Stok_BaslikBeforePost(ds::DataSet &);
    void Q_Stok_BaslikAfterEdit(ds::DataSet &);
    void Q_Stok_HareketAfterInsert(ds::DataSet &);
    void Q_Stok_HareketAfterEdit(ds::DataSet &);
    void Q_Stok_HareketAfterDelete(ds::DataSet &);
    void Q_Stok_HareketAfterPost(ds::DataSet &);
    void Q_Stok_HareketBeforeDelete(ds::DataSet &);
    void Q_Stok_HareketBeforePost(ds::DataSet &);
    void Q_CariBeforePost(ds::DataSet &);
    void Q_SHBeforePost(ds::DataSet &);
    void Q_Perakende_BaslikAfterOpen(ds::DataSet &);
    void Q_Perakende_BaslikAfterInsert(ds::DataSet &);
    void Q_Perakende_BaslikBeforePost(ds::DataSet &);
    void Q_Perakende_BaslikBeforeEdit(ds::DataSet &);
    void Q_PHBeforeDelete(ds::DataSet &);
    void Q_StokAfterCancel(ds::DataSet &);
    void Q_StokAfterDelete(ds::DataSet &);
    void Q_CariAfterPost(ds::DataSet &);
    void Q_StokAfterClose(ds::DataSet &);

private:
    // Writes the remembered login into the settings row when it changes, committed at once.
    void keepRememberedLogin(const QString &name, const QString &token);
    void commitWork();
    void foldBalances();
    // Every line of the current document has the header's KDV_ID.
    bool linesFollowHeaderVat() const;
    void setCurrentLineQuantity(double quantity);
    // Gives the stock list's footer its cheap aggregate (see Verbs.cpp).
    void sumStockBalancesByJoin();
    // The stock list shows a prefix search (few cards, found through an index).
    bool m_stockSearchByPrefix = false;
    void beginCard();
    void endCard();
    std::array<ds::DataSet *, 6> cardDataSets() const;
    int m_cardDepth = 0;
    int m_claimedSale = 0;  // PER_ID of the sale this till has claimed, 0 for none
    DocumentState m_documentState = DocumentUntouched;
    bool m_checkCardOnPost = false;  // saveStockCard is posting the card

    ds::DataSet *dataSet(const char *name, const QString &table, const QString &select);
    ds::DataSource *source(const char *name, ds::DataSet *dataSet);
};
