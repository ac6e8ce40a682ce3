#pragma once

// The data module: the one connection, the one transaction and every dataset the windows share,
// with the rules that must hold whichever window writes a row.
//
// Windows reach it through dataModule() and see it by area, each through a face of its own:
// stock(), documents(), sale(), settings() and reports() give the datasets a window binds its
// editors and grids to and the verbs it calls. What every area shares (saving, abandoning, a
// card's own transaction, leaving) is on TDM itself. The datasets, their rules and the
// statements behind the verbs are private.

#include "data/Backup.h"
#include "data/BilgiFisi.h"
#include "data/Codes.h"
#include "data/Counters.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Refusal.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/report/Report.h"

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

// The data module the windows work on: the one main() makes before any window. While several
// live (tests, several tills in one process) it is the one made last, unless a TDM::Current
// names another.
TDM &dataModule();

struct LabelSettings;

class TDM : public QObject {
    Q_OBJECT
public:
    explicit TDM(QObject *parent = nullptr);
    // Shuts down (shutDown()) when that has not been done yet.
    ~TDM() override;

    // --- The faces, one per area of windows; cheap handles, made on each call.
    class Stock;
    class Documents;
    class Sale;
    class Settings;
    class Reports;
    Stock stock();
    Documents documents();
    Sale sale();
    Settings settings();
    Reports reports();

    // Makes `dm` the data module dataModule() gives while the scope lasts (a test driving the
    // windows of one till among several).
    class Current {
    public:
        explicit Current(TDM &dm);
        ~Current();
        Current(const Current &) = delete;
        Current &operator=(const Current &) = delete;

    private:
        TDM *m_dm;
    };

    // Attaches to a database and starts the one long transaction. The login does this at start;
    // tests and tools call it with a path of their own.
    void connectTo(const db::ConnectParams &params);
    // Before connectTo: an older database is backed up (into the folder the settings give) and
    // upgraded, `notice` telling the user first; throws dorvika::SchemaRefused for one the
    // program must not use. See dorvika::prepareForUse.
    void prepareDatabase(const db::ConnectParams &params, const dorvika::BackupSettings &backups,
                         const std::function<void(const QString &)> &notice,
                         const std::function<void(const QString &)> &progress);
    // The attachment: its parameters and whether it is open.
    db::Connection &connection() { return DB; }
    // The one long transaction the windows' work is pending in; for tests and tools that read
    // or write beside that work.
    db::Transaction &transaction() { return Isle; }
    // Whether a card's own transaction is running (see CardScope).
    bool cardTransactionActive() const { return Kart.isActive(); }

    // Leaving the program, by a clean exit or by a termination signal alike, keeps what was
    // done: an open card's own work is rolled back (the card was not saved), everything else
    // pending is committed, every dataset closes and the connection with it. A failure on the
    // way out is dropped (the server rolls back what it could not keep). Does nothing a second
    // time.
    void shutDown();

    // --- Operations every area shares; windows call these instead of composing statements.

    // Stores the row on screen: puts `d` into edit when it is not, and posts it.
    static void postRow(ds::DataSet *d);
    // Makes every pending change durable: posts `d` when given (as postRow), then commits. With a
    // text, the busy notice shows it meanwhile. While a card is open, only the card's transaction
    // is committed.
    //   At a safe point (no dataset on the one transaction in Edit or Insert) the stock sums
    //   written since the last safe point are folded, the transaction is committed for good and
    //   started again; every open dataset keeps its rows, current row and state, and a grid its
    //   place. This keeps old record versions from piling up over a day. Otherwise the commit
    //   keeps the transaction.
    void save(ds::DataSet *d = nullptr, const QString &busyText = {});
    // Deletes the current row of `d` and commits, as save().
    void removeAndSave(ds::DataSet *d);
    // Discards every pending change (only the card's, while a card is open) and reads the
    // settings and `header` (when given and open) again. With no dataset on the one transaction
    // in Edit or Insert the transaction is started afresh, as at a save's safe point.
    void abandon(ds::DataSet *header = nullptr);

    // A card (stock or account) saves on its own. While one is open, the datasets a card writes
    // (the stock cards, accounts, a stock's movements, the settings, groups and units) work in a
    // short transaction of the card's own on the same attachment: save() then commits only the
    // card, abandon() rolls back only the card, and the document or sale behind it keeps its
    // unsaved work, to be saved or discarded by its own window. A stock code drawn for the card
    // is never given again, even when the card is abandoned. A window opened from a card joins
    // it. The card window holds a CardScope for as long as it is open.
    class CardScope {
    public:
        explicit CardScope(TDM &dm);
        ~CardScope();
        CardScope(const CardScope &) = delete;
        CardScope &operator=(const CardScope &) = delete;

    private:
        TDM &m_dm;
    };

    // --- The open document or sale: whether it has unsaved work. One state serves the document
    // and sale windows and their lists; only the data module's verbs and record rules change it.
    DocumentState documentState() const { return m_documentState; }
    // What closing a document or sale window needs first (Documents::documentClosing,
    // Sale::saleClosing).
    enum class Closing {
        Nothing,       // close it as it is
        Leave,         // leave it (leaveDocument, leaveSale), then close
        AskThenLeave,  // ask first ("Fiş kaydedilmemiş... Değişiklikler iptal edilecek!"):
                       // on yes as Leave, on no the window stays open
    };

    // --- Types the faces' verbs take.

    // The searched column of the stock list, in the order of its choices.
    enum class StockColumn { Name, Code, Group, Barcode };
    // The longest stock search text; longer than any searched column.
    static constexpr int kMaxStockSearch = 255;
    // The two document lists: entry documents (purchases, sales returns) and exit documents
    // (sales, purchase returns).
    enum class DocumentSide { Entry, Exit };
    // The label a document of the kind carries in TURU ("Alış", "Satış İade", ...).
    static QString kindText(DocKind kind);
    // What a payment writes into the sale's header. An amount left empty (std::nullopt) stays
    // as it was; a null QVariant empties it.
    struct SalePayment {
        QString kind;                  // TAHSILAT_TURU: "Nakit", "Kart", "Kısmı"
        bool closes = true;            // TAHSILAT_TURU_ID := 1; the change dialog leaves it
        std::optional<QVariant> cash;  // KASA_TUTAR
        std::optional<QVariant> card;  // POS_TUTAR
        std::optional<QVariant> given;   // NAKIT_VERILEN: cash handed over (change dialog)
        std::optional<QVariant> change;  // PARA_USTU: change given back
    };
    // A scanned code that adds nothing, with the reason; the sale screen tells it on its notice
    // line rather than in a box that would swallow the next scan.
    struct ScanRefused : ds::Refusal {
        using ds::Refusal::Refusal;
    };
    // The refusal of a barcode that is on no stock card of the company: "Tanımsız barkod!".
    struct UnknownBarcode : ScanRefused {
        UnknownBarcode() : ScanRefused(QStringLiteral("Tanımsız barkod!")) {}
    };
    // The report filters over the stock columns, as typed: each non-empty one is a
    // case-sensitive prefix in which "%" and "_" still act as wildcards. One longer than its
    // column matches nothing; one longer than kMaxStockSearch is refused in Turkish.
    struct StockFilter {
        QString code, name, unit, group;
    };
    // Reports how far a long run has come: `done` of `total` rows; called with 0 first. Returning
    // false stops the run (as a failure would: nothing of it is kept).
    using Progress = std::function<bool(int done, int total)>;
    // The remembered login of the settings row: a user's name and a token that logs in in place
    // of the password while its box is left as filled. The password itself is never kept.
    struct RememberedLogin {
        QString name, token;
    };
    // How a payment splits: all in cash, all by card, cash with change given back, or part cash
    // and the rest by card.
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
    // A stock card refused, with the card window's text; `field` is the card's column
    // (STOK_KODU, STOK_ADI, KDV, ISKONTO, ALIS_FIYATI, SATIS_FIYATI, KISA_YOL) whose value is
    // refused.
    struct StockCardRefused : ds::Refusal {
        StockCardRefused(const QString &text, QString field) : ds::Refusal(text), field(std::move(field)) {}
        QString field;
    };
    // The stock card rules: one check for every path that writes a card (the card window, the
    // spreadsheet import), so that no path stores a card another would refuse.
    // Refuses (StockCardRefused) an empty code or name, a VAT rate or discount outside 0 to 100,
    // a negative price and a weighed card (GRAMAJ 'True') without a shortcut number (KISA_YOL)
    // of 1 or more; an empty number passes. The card window's save also refuses a shortcut
    // number another weighed card of the company has. `value` gives a column's value as the card
    // holds it (null or empty when nothing is there). Checks in the order the card shows them.
    static void checkStockCard(const std::function<QVariant(const QString &field)> &value);

signals:
    // A sale was paid and committed (any payment path); the next sale is on screen already.
    void salePaid(int perId);

private:
    db::Connection DB;
    db::Transaction Isle;
    db::Transaction Kart;  // a card's own work, see CardScope
    bool m_shutDown = false;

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
    ds::DataSet *Q_Kullanici;
    ds::DataSource *Ds_Q_Kullanici;
    ds::DataSet *Q_SatisAnaliz;

    rpt::Report *F_Alis;
    rpt::Report *F_Satis;
    rpt::Report *r_Stok;
    rpt::Report *rSatisAnaliz;
    ds::DataSet *Q_Etiket = nullptr;  // made with r_Etiket at the first labels
    rpt::Report *r_Etiket = nullptr;
    rpt::ReportDataSet *Q_Baslik;
    rpt::ReportDataSet *Q_Hareket;
    rpt::ReportDataSet *Q_Alt;
    rpt::ReportDataSet *Q_rStok;
    rpt::ReportDataSet *dt_RaporDataSet;  // "a_RaporDataSet"; a window attaches its dataset
    rpt::DesignerSettings frxDesigner1;

    QString Kasa;  // this till's name, see Settings::tillName
    QString m_user;  // who logged in, see Settings::userName
    int m_lastPaidSale = 0;  // PER_ID of the sale the last payment closed

    static rpt::ReportTemplate priceLabelTemplate(const LabelSettings &settings, bool toPrinter);
    // The stock report's template from the program folder.
    void loadStockReport();

    // The verbs behind the faces; their contracts are on the faces.
    void addStockLine(PickerMode target, ds::DataSet *stock);
    void searchStock(const QString &text, StockColumn column, bool startsWith);
    void keepSettings();
    std::optional<RememberedLogin> rememberedLogin();
    void logIn(const QString &name, const QString &password, bool tokenUntouched, bool remember);
    void forgetLoginToken();
    // Writes the remembered login into the settings row when it changes, committed at once.
    void keepRememberedLogin(const QString &name, const QString &token);
    Closing documentClosing() const;
    void leaveDocument(int newBaslikId);
    Closing saleClosing() const;
    void leaveSale();
    void deleteDocument();
    void deleteSale();
    void startSale();
    void reviewSale();
    PaymentSplit splitPayment(PaymentWay way, double typedCash = 0) const;
    void paySale(PaymentWay way, double typedCash = 0);
    void saveStockCard();
    void newDocument(DocKind kind);
    int documentLineCount() const;
    QString documentTotalInWords() const;
    void refreshVat();
    void saveDocument(const QString &busyText = {});
    void cancelDocument();
    void abandonDocument(int newBaslikId = 0);
    QVariant saleTotal() const;
    bool saleHasLines() const;
    bool saleClosed() const;
    void refuseClosedSale() const;
    void closeSale(const SalePayment &payment);
    void settleSale();
    void claimSale();
    void releaseSale();
    void scanBarcode(const QString &barcode);
    void addWeighedLine(const QString &barcode);
    // Runs a change of the sale's lines all or nothing: a refusal or a database error half way
    // rolls it back and shows the lines as they were, on the line that was current.
    void scanAllOrNothing(const std::function<void()> &change);
    void addSaleLine(int stokId);
    void setSaleQuantity(double quantity);
    void stepSaleQuantity(int step);
    void beginSaleLineEdit();
    void checkSaleLineDelete();
    void holdSale();
    bool saleHeld() const;
    ReceiptData saleReceipt(int perId);
    bool mayOpenDrawer();
    void recordDrawerOpening(int perId);
    void keepHeldSale();
    void abandonSale();
    void checkSaleForPayment();
    double saleDiscountPercent(double amount) const;
    void applySaleDiscount(double percent);
    QString nextNumber(Counter counter);
    void openDocumentList(DocumentSide side);
    void newOpeningBalance();
    void openStockReport(const StockFilter &filter, bool inStockOnly);
    void openSalesAnalysis(const StockFilter &filter = {}, const QDate &from = {}, const QDate &to = {});
    void importStock(const sheet::Workbook &book, const Progress &progress = {}, const Progress &checking = {});
    void exportStock(const QString &path, const Progress &progress = {});
    QString labelCards(const std::optional<QList<int>> &ids, QVariantMap &params) const;
    int giveStoreBarcodes(const std::optional<QList<int>> &ids);
    rpt::Report *preparePriceLabels(const std::optional<QList<int>> &ids, bool toPrinter);
    static void reopen(ds::DataSet *d);
    bool backupsAreLocal() const;
    QString backupFolder() const;
    QList<dorvika::BackupFile> listBackups() const;
    QString restoreBackup(const QString &backupFile);
    void discardRestored(const QString &restored);
    void switchToRestored(const QString &restored);

    // Record rules, as the datasets' event handlers.
    void Q_StokAfterOpen(ds::DataSet &);
    void Q_StokAfterInsert(ds::DataSet &);
    void Q_StokBeforePost(ds::DataSet &);
    void checkWeighedCardNumber();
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

    // Where saves, abandons and drawn numbers act: Kart while a card is open, else Isle.
    db::Transaction &work() { return m_cardDepth > 0 ? Kart : Isle; }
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

// --- Stock: the stock cards (Q_Stok, in the company of Q_Firma), a stock's movements (Q_SH), the
// groups and units, the stock search, codes, and the spreadsheet import and export.
class TDM::Stock {
public:
    explicit Stock(TDM &dm) : m_dm(dm) {}

    ds::DataSet *Q_Stok() const { return m_dm.Q_Stok; }
    ds::DataSource *Ds_Q_Stok() const { return m_dm.Ds_Q_Stok; }
    // No master of its own: the windows that list a stock's movements attach Ds_Q_Stok.
    ds::DataSet *Q_SH() const { return m_dm.Q_SH; }
    ds::DataSource *Ds_Q_SH() const { return m_dm.Ds_Q_SH; }
    ds::DataSet *T_Grubu() const { return m_dm.T_Grubu; }
    ds::DataSource *Ds_T_Grubu() const { return m_dm.Ds_T_Grubu; }
    ds::DataSet *T_Birim() const { return m_dm.T_Birim; }
    ds::DataSource *Ds_T_Birim() const { return m_dm.Ds_T_Birim; }

    // Opens Q_Stok on the company's cards whose column matches the text, upper-cased by Turkish
    // rules: starting with it or containing it; "%" and "_" typed act as wildcards. An empty
    // text lists every card. The search holds until Q_Stok closes; it then reads all cards again.
    void searchStock(const QString &text, StockColumn column, bool startsWith) { m_dm.searchStock(text, column, startsWith); }
    // Adds the current stock of `stock` (its STOK_ID; for an exit document also its unit cost)
    // as a new line, quantity 1, of the open entry document, exit document or retail sale. The
    // line rules and the database complete the line; the document then has unsaved work.
    void addStockLine(PickerMode target, ds::DataSet *stock) { m_dm.addStockLine(target, stock); }
    // The next stock code, kept at once and never given again, whatever becomes of the card or
    // the work behind it (see Counters.h); the settings show the raised counter.
    QString nextStockCode() { return m_dm.nextNumber(Counter::StokKodu); }
    // Starts the opening-balance line of the current stock in Q_SH, left in insert state.
    void newOpeningBalance() { m_dm.newOpeningBalance(); }
    // Checks the card being edited in Q_Stok (TDM::checkStockCard) and saves it as save(Q_Stok).
    void saveStockCard() { m_dm.saveStockCard(); }
    // Creates a stock card (and an opening balance for a quantity above 0) from each row of the
    // book after its heading row, up to the first row whose code cell shows nothing, and commits.
    // A book whose heading row is the export's is read with the export's columns. Every row is
    // checked before any is written. All or nothing: any failure or a stop undoes every card and
    // balance of this import and throws ds::Refusal naming the row, and for a bad cell (no
    // number, a whole number too long to be exact, text longer than its column) its column
    // letter and text. `progress` counts the rows written; `checking` the rows checked, of the
    // same total, before the first is written. Either may stop the run.
    void importStock(const sheet::Workbook &book, const Progress &progress = {}, const Progress &checking = {})
    {
        m_dm.importStock(book, progress, checking);
    }
    // Writes Q_Stok's rows, as searched and in its order, to a new workbook at `path`: codes and
    // texts as text cells, prices, rates and the balance as numbers. Q_Stok keeps its place. A
    // stop removes the file and throws ds::Refusal.
    void exportStock(const QString &path, const Progress &progress = {}) { m_dm.exportStock(path, progress); }
    // Price labels: the cards with the STOK_IDs given, in that order, or Q_Stok's rows as
    // searched (std::nullopt). Too many ids for one statement are refused, in Turkish.
    //   Gives each of those cards that has no barcode an in-store EAN-13 (20, a running number,
    // the check digit) that no card of the company has, saves them and commits; Q_Stok shows
    // them and keeps its place. Returns how many cards got one.
    int giveStoreBarcodes(const std::optional<QList<int>> &ids) { return m_dm.giveStoreBarcodes(ids); }
    //   Prepares the cards' price labels on the till's label sheet or, `toPrinter`, one to a page
    // of the label printer's size (Etiket.h): the name, the price the customer pays (VAT added
    // to a price kept without it), the unit, the price of 1 kg or 1 litre for goods sold by
    // weight or volume, the date and the barcode (none for a card without one). The report
    // stays the data module's; the caller previews or prints it.
    rpt::Report *preparePriceLabels(const std::optional<QList<int>> &ids, bool toPrinter)
    {
        return m_dm.preparePriceLabels(ids, toPrinter);
    }

private:
    TDM &m_dm;
};

// --- Stock documents (entry and exit): the headers Q_Stok_Baslik, the current one's lines
// Q_Stok_Hareket and totals QryAltToplam, and the accounts Q_Cari they name.
class TDM::Documents {
public:
    explicit Documents(TDM &dm) : m_dm(dm) {}

    ds::DataSet *Q_Stok_Baslik() const { return m_dm.Q_Stok_Baslik; }
    ds::DataSource *Ds_Q_Stok_Baslik() const { return m_dm.Ds_Q_Stok_Baslik; }
    ds::DataSet *Q_Stok_Hareket() const { return m_dm.Q_Stok_Hareket; }
    ds::DataSource *Ds_Q_Stok_Hareket() const { return m_dm.Ds_Q_Stok_Hareket; }
    ds::DataSet *QryAltToplam() const { return m_dm.QryAltToplam; }
    ds::DataSource *Ds_QryAltToplam() const { return m_dm.Ds_QryAltToplam; }
    ds::DataSet *Q_Cari() const { return m_dm.Q_Cari; }
    ds::DataSource *Ds_Q_Cari() const { return m_dm.Ds_Q_Cari; }

    // Q_Stok_Baslik on the company's documents of one side, entry documents newest first, exit
    // documents in the database's order; opening it opens the lines, totals and accounts too.
    // The statement stays until the next list puts in its own. The entry list leaves the state
    // Saved: no document of it is open for change yet.
    void openDocumentList(DocumentSide side) { m_dm.openDocumentList(side); }
    // Starts a document of `kind` in Q_Stok_Baslik (its label, today's date) and posts it; the
    // document then has unsaved work.
    void newDocument(DocKind kind) { m_dm.newDocument(kind); }
    // The current document's lines, as its totals last counted them.
    int documentLineCount() const { return m_dm.documentLineCount(); }
    // The grand total of the current document's lines in words, as the header rule stores it
    // in YAZI on every post.
    QString documentTotalInWords() const { return m_dm.documentTotalInWords(); }
    // Posts the header (its VAT mode follows KDV_TURU), then every line, so that the database
    // works each line out again for that mode, then the header once more for the totals and
    // the amount in words that follow.
    void refreshVat() { m_dm.refreshVat(); }
    // Saves the current document: posts what is being edited, works the lines out again when
    // the header's VAT mode changed after they were written (header and lines always agree once
    // saved), then posts the header for its totals and words and commits as save(). The state
    // is then Saved.
    void saveDocument(const QString &busyText = {}) { m_dm.saveDocument(busyText); }
    // Cancels the current document: its lines and header get REC_ID 2 (no balance counts them
    // any more) and TURU "İptal"; everything pending, the document's own edits included, is
    // committed with it. The state is then Saved.
    void cancelDocument() { m_dm.cancelDocument(); }
    // Discards everything pending, reads the settings and the documents again. A new document
    // (its key given) that something committed meanwhile (a card saved from it) and that has no
    // line left goes as well, so that no empty header stays behind.
    void abandonDocument(int newBaslikId = 0) { m_dm.abandonDocument(newBaslikId); }
    // What closing the document window needs first: Nothing for a saved document and for a
    // cancelled one (its cancel committed it; what was done to it since stays pending);
    // AskThenLeave for unsaved work with lines; else Leave.
    Closing documentClosing() const { return m_dm.documentClosing(); }
    // Discards the document's pending work (abandonDocument with the key of a new document the
    // window started, 0 for none); the state is then Saved.
    void leaveDocument(int newBaslikId) { m_dm.leaveDocument(newBaslikId); }
    // Deletes the current document with its lines and commits (removeAndSave); the state is
    // then Saved.
    void deleteDocument() { m_dm.deleteDocument(); }

private:
    TDM &m_dm;
};

// --- The retail sale: the current row of Q_Perakende_Baslik, its lines Q_PH, its totals
// QryPerAlt. Each verb refuses (ds::Refusal with the sale screen's own text) what the sale in
// its state does not allow; a closed (paid) sale refuses every change but its deletion.
class TDM::Sale {
public:
    explicit Sale(TDM &dm) : m_dm(dm) {}

    ds::DataSet *Q_Perakende_Baslik() const { return m_dm.Q_Perakende_Baslik; }
    ds::DataSource *Ds_Q_Perakende_Baslik() const { return m_dm.Ds_Q_Perakende_Baslik; }
    ds::DataSet *Q_PH() const { return m_dm.Q_PH; }
    ds::DataSource *Ds_Q_PH() const { return m_dm.Ds_Q_PH; }
    ds::DataSet *QryPerAlt() const { return m_dm.QryPerAlt; }
    ds::DataSource *Ds_QryPerAlt() const { return m_dm.Ds_QryPerAlt; }

    // The sale's total (T_GENEL_TUTAR); null for a sale without lines.
    QVariant saleTotal() const { return m_dm.saleTotal(); }
    bool saleHasLines() const { return m_dm.saleHasLines(); }
    bool saleClosed() const { return m_dm.saleClosed(); }
    // "Satış kapatılmış!" on a closed sale.
    void refuseClosedSale() const { m_dm.refuseClosedSale(); }
    // Pays the sale and starts the next one: refuses a closed sale and a sale without lines,
    // stores what is typed into the lines (settleSale), writes the payment, posts and commits
    // everything pending, then inserts and posts a new header (the next number); the state is
    // then Unsaved. The payment's amounts are taken as given: whoever works them out from the
    // total settles the sale first.
    void closeSale(const SalePayment &payment) { m_dm.closeSale(payment); }
    // Stores what is typed into the sale's lines and not stored yet (an open cell editor, a line
    // left in edit), so that the totals count it. Payments, the discount, the hold and the
    // quantity buttons start with it.
    void settleSale() { m_dm.settleSale(); }
    // A sale opened on one till is claimed for that till's connection until the till pays it,
    // holds it, leaves it or is gone (a claim whose connection is no longer attached counts for
    // nothing, so a crashed till frees its sale). A claim lives in its own short transaction:
    // the other tills see it at once, whatever the sale's own work still holds.
    // Claims the current sale; a sale that another till has claimed is refused, naming that till.
    // A paid sale, or one no other till can see yet, needs no claim.
    void claimSale() { m_dm.claimSale(); }
    // Gives up this till's claim, if any.
    void releaseSale() { m_dm.releaseSale(); }
    // Adds a stock by its barcode, compared exactly as given: one more of the sale's first line
    // of that stock, else a new line. A code on no card that a scale printed (a prefix of the
    // till's scale settings, Terazi.h) adds a new line of the weighed card (GRAMAJ 'True') whose
    // KISA_YOL is the code's article number: the weight in kg, or for a price code the price
    // over the line's unit price, to the gram. Refuses an empty barcode ("Lütfen barkod
    // numarasını giriniz!"), an unknown one (UnknownBarcode; a code longer than any card's
    // barcode is unknown too), a scale code with a wrong check digit, no weight or price, an
    // article no weighed card has, a price code of a card without a price (ScanRefused, each in
    // its own words) and a closed sale. All or nothing: a refusal or a database error leaves the sale as it was.
    void scanBarcode(const QString &barcode) { m_dm.scanBarcode(barcode); }
    // A new line of the stock (its STOK_ID), always, completed by the database and shown.
    void addSaleLine(int stokId) { m_dm.addSaleLine(stokId); }
    // The current line's quantity set ("2" to "10", "İptal ..[-1]") or moved by `step` from its
    // rounded value ("+", "-"), and posted.
    void setSaleQuantity(double quantity) { m_dm.setSaleQuantity(quantity); }
    void stepSaleQuantity(int step) { m_dm.stepSaleQuantity(step); }
    // Before a line's cell is edited: stores the line as it is; refuses a closed sale.
    void beginSaleLineEdit() { m_dm.beginSaleLineEdit(); }
    // Refuses, before anything is asked, what cannot delete the current line.
    void checkSaleLineDelete() { m_dm.checkSaleLineDelete(); }
    // Marks the sale held and commits it, so no later rollback can take it; the state is then
    // Saved.
    void holdSale() { m_dm.holdSale(); }
    // A held sale (BEKLET 1), taken up again from the sale list or just held.
    bool saleHeld() const { return m_dm.saleHeld(); }
    // Stores whatever was changed on a held sale taken up again (lines, quantities, note) and
    // commits: it stays held, as it now reads; the state is then Saved.
    void keepHeldSale() { m_dm.keepHeldSale(); }
    // Discards everything pending and shows the sale list's last sale; the state is then Saved.
    void abandonSale() { m_dm.abandonSale(); }
    // What closing the sale window needs first: Leave for a held sale taken up again (it stays
    // held with what was added to it, never left for a later rollback to drop); Nothing for a
    // saved sale; AskThenLeave for unsaved work with lines; else Leave.
    Closing saleClosing() const { return m_dm.saleClosing(); }
    // Keeps a held sale as it now reads (keepHeldSale), else discards the sale's pending work
    // (abandonSale).
    void leaveSale() { m_dm.leaveSale(); }
    // Deletes the current sale with its lines and commits (removeAndSave); the state is then
    // Saved.
    void deleteSale() { m_dm.deleteSale(); }
    // Starts a new sale as the sale list's "Yeni" does (a new header, posted); the state is then
    // Unsaved.
    void startSale() { m_dm.startSale(); }
    // Takes up the current sale of the list to look at or change it: claims it (claimSale,
    // which refuses a sale another till has); the state is then Saved.
    void reviewSale() { m_dm.reviewSale(); }

    // The payment and discount dialogs open only on a sale with lines ("Satış hareketi yok!")
    // that is not paid yet ("Satış kapatılmış!"): a paid sale does not change.
    // Settles the sale first (settleSale), so that the dialog shows the total that is paid.
    void checkSaleForPayment() { m_dm.checkSaleForPayment(); }
    // The percent that takes `amount` off the sale total as it reads now (after any discount
    // already given). Refuses a sale without a total, and an amount below 0 or above the total.
    double saleDiscountPercent(double amount) const { return m_dm.saleDiscountPercent(amount); }
    // Gives every line of the current sale the discount `percent` with one statement and reads
    // the lines again with the amounts the database recomputed; the totals follow. Refuses a
    // closed sale ("Satış kapatılmış!") and a percent outside 0 to 100, changing nothing.
    // Nothing is committed: the discount is saved with the sale's payment.
    void applySaleDiscount(double percent) { m_dm.applySaleDiscount(percent); }

    // How a payment splits: one rule for "Nakit [F12]", "Kart [F7]" and the two payment
    // dialogs; the dialogs show what it works out and pay through it. `typedCash` counts for
    // CashWithChange and Partial only. A change payment is stored as a cash sale of the total,
    // so the sale cannot change afterwards.
    PaymentSplit splitPayment(PaymentWay way, double typedCash = 0) const { return m_dm.splitPayment(way, typedCash); }
    // Pays the sale and starts the next one: settles the sale (settleSale), works the payment
    // out (splitPayment), refuses what is not possible ("Hata var!"), then closeSale.
    void paySale(PaymentWay way, double typedCash = 0) { m_dm.paySale(way, typedCash); }

    // The receipt: what is printed for a sale and who may open the drawer.
    // The sale the last payment closed (its PER_ID), 0 before any.
    int lastPaidSale() const { return m_dm.m_lastPaidSale; }
    // The sale's receipt as it stands in the database (this till's pending work included): its
    // number, date, time, lines in their order, sums, VAT by rate, and the payment with the
    // cash handed over and the change when they were kept. The shop's lines, the footer, the
    // copy mark and the till's name are the caller's. Refuses a sale that is not there.
    ReceiptData saleReceipt(int perId) { return m_dm.saleReceipt(perId); }
    // Whether the logged-in user may open the drawer by the key; nobody logged in may not.
    bool mayOpenDrawer() { return m_dm.mayOpenDrawer(); }
    // Records an opening of this till's drawer now, by the logged-in user, for the sale (0 for
    // none: the key). Committed at once in a transaction of its own, whatever the sale's work.
    void recordDrawerOpening(int perId = 0) { m_dm.recordDrawerOpening(perId); }

private:
    TDM &m_dm;
};

// --- Settings: the settings row T_Ayar, the company Q_Firma, the users Q_Kullanici, this till's
// name, and the backups of the open database.
class TDM::Settings {
public:
    explicit Settings(TDM &dm) : m_dm(dm) {}

    ds::DataSet *T_Ayar() const { return m_dm.T_Ayar; }
    ds::DataSource *Ds_T_Ayar() const { return m_dm.Ds_T_Ayar; }
    ds::DataSet *Q_Firma() const { return m_dm.Q_Firma; }
    ds::DataSource *Ds_Q_Firma() const { return m_dm.Ds_Q_Firma; }
    ds::DataSet *Q_Kullanici() const { return m_dm.Q_Kullanici; }
    ds::DataSource *Ds_Q_Kullanici() const { return m_dm.Ds_Q_Kullanici; }

    // Stores a choice the stock list's search options wrote into T_Ayar at once, with the work
    // in progress, as "Filtre Kaydet" does: the settings row never stays in edit for a later
    // rollback to make stale. A choice the database refuses goes back to the stored one.
    void keepSettings() { m_dm.keepSettings(); }

    // The login: who may use the program, and the login remembered for the next start.
    // The remembered login when the settings ask for one (KULLANICI_HATIRLA); otherwise any that
    // is kept is wiped and none is given.
    std::optional<RememberedLogin> rememberedLogin() { return m_dm.rememberedLogin(); }
    // Logs `name` in (Q_Kullanici then stands on the user): with the remembered token when
    // `tokenUntouched` (the password box still shows what rememberedLogin gave) and it is the
    // one kept for that name, else with the password. Refuses an unknown user ("Kullanıcı
    // hatalı") and a wrong password ("Şifre hatalı"). A clear-text password or an older kind of
    // hash is replaced by a new hash at its first use, committed at once. Then a new token is
    // remembered for the user when `remember`, else none is left to be found.
    void logIn(const QString &name, const QString &password, bool tokenUntouched, bool remember)
    {
        m_dm.logIn(name, password, tokenUntouched, remember);
    }
    // Stops the remembered token from working at once, not only at the next login; the name
    // stays.
    void forgetLoginToken() { m_dm.forgetLoginToken(); }

    // This till's name from the connection settings; empty when it is the only till. On a server
    // the login gives a till without one a name of its own (tillNameFor). Numbers drawn with a
    // name come from the till's own series.
    const QString &tillName() const { return m_dm.Kasa; }
    // The user the last login let in; empty before one.
    const QString &userName() const { return m_dm.m_user; }
    void setTillName(const QString &name) { m_dm.Kasa = name; }

    // Backups of the open database (see data/Backup.h), in the folder the settings give.
    // False for a server's database: its backups are the server owner's.
    bool backupsAreLocal() const { return m_dm.backupsAreLocal(); }
    QString backupFolder() const { return m_dm.backupFolder(); }
    // Newest first.
    QList<dorvika::BackupFile> listBackups() const { return m_dm.listBackups(); }
    // Restores the backup into a new file beside the database and checks it; returns its path.
    // Refuses (DbError in Turkish) a damaged or foreign file, leaving nothing behind.
    QString restoreBackup(const QString &backupFile) { return m_dm.restoreBackup(backupFile); }
    // Drops a restored database that the user did not take.
    void discardRestored(const QString &restored) { m_dm.discardRestored(restored); }
    // Makes the restored database the one the program opens from the next start (database.txt);
    // the old file is kept under a dated name.
    void switchToRestored(const QString &restored) { m_dm.switchToRestored(restored); }

private:
    TDM &m_dm;
};

// --- Reports: the report templates and the datasets the stock report and the sales analysis
// read (they stay open after a report).
class TDM::Reports {
public:
    explicit Reports(TDM &dm) : m_dm(dm) {}

    // The entry and exit documents' forms; they carry their layouts, and a document window
    // replaces them with the files when it opens.
    rpt::Report *F_Alis() const { return m_dm.F_Alis; }
    rpt::Report *F_Satis() const { return m_dm.F_Satis; }
    // The stock report, its template read from the program folder when the data module is made.
    rpt::Report *r_Stok() const { return m_dm.r_Stok; }
    rpt::Report *rSatisAnaliz() const { return m_dm.rSatisAnaliz; }
    // "a_RaporDataSet" as the templates name it; a window attaches its dataset.
    rpt::ReportDataSet *dt_RaporDataSet() const { return m_dm.dt_RaporDataSet; }
    // The stock report's and the sales analysis' rows, as the verbs below open them.
    ds::DataSet *rStok() const { return m_dm.rStok; }
    ds::DataSet *Q_SatisAnaliz() const { return m_dm.Q_SatisAnaliz; }

    // rStok on the company's stock cards that pass the filter: all of them by name, or only
    // those in stock (in the server's order).
    void openStockReport(const StockFilter &filter, bool inStockOnly) { m_dm.openStockReport(filter, inStockOnly); }
    // Q_SatisAnaliz on the company's valid sale lines (documents and retail sales) that pass the
    // filter and fall within the dates, by date; without a filter and dates, on every such line.
    void openSalesAnalysis(const StockFilter &filter = {}, const QDate &from = {}, const QDate &to = {})
    {
        m_dm.openSalesAnalysis(filter, from, to);
    }

private:
    TDM &m_dm;
};

inline TDM::Stock TDM::stock() { return Stock(*this); }
inline TDM::Documents TDM::documents() { return Documents(*this); }
inline TDM::Sale TDM::sale() { return Sale(*this); }
inline TDM::Settings TDM::settings() { return Settings(*this); }
inline TDM::Reports TDM::reports() { return Reports(*this); }
