// The data module's operations that several windows share.

#include "data/U_DB.h"

#include "data/BusyNotice.h"
#include "data/Sifre.h"
#include "platform/dataset/TableInfo.h"
#include "platform/dataset/Totals.h"
#include "platform/db/DbError.h"
#include "platform/dataset/Refusal.h"

#include <QDate>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace {

// The data module's own log (see platform/ui/LogFile.h for where it goes).
Q_LOGGING_CATEGORY(dataLog, "dorvika.data")

const QString kStokSelect = QStringLiteral("SELECT * FROM T_STOK WHERE FRM_ID = :FRM_ID");

void resetStatement(ds::DataSet *stok)
{
    stok->sql().clear();
    stok->sql() << kStokSelect;
}

// The part of a pattern before its first wildcard: a "starts with" search can then narrow the
// rows through an index before LIKE decides.
QString literalPrefix(const QString &pattern)
{
    int end = 0;
    while (end < pattern.size() && pattern[end] != QLatin1Char('%') && pattern[end] != QLatin1Char('_'))
        ++end;
    return pattern.left(end);
}

void addFilterLines(ds::DataSet *query, const TDM::StockFilter &filter)
{
    const std::pair<const QString &, const char *> columns[] = {
        {filter.code, "STOK_KODU"}, {filter.name, "STOK_ADI"}, {filter.unit, "BIRIM"}, {filter.group, "GRUBU"}};
    for (const auto &[typed, column] : columns) {
        if (typed.isEmpty())
            continue;
        const QString col = QString::fromLatin1(column);
        if (typed.size() > TDM::kMaxStockSearch)
            throw ds::Refusal(QStringLiteral("Filtre en çok %1 karakter olabilir.").arg(TDM::kMaxStockSearch));
        // Typed longer than the column, a filter matches nothing; it is no error.
        query->sql() << QStringLiteral("AND %1 LIKE CAST(:D_%1 AS VARCHAR(%2)) ").arg(col).arg(TDM::kMaxStockSearch + 1);
        query->setParam(QStringLiteral("D_") + col, typed + QLatin1Char('%'));
    }
}

} // namespace

void TDM::addStockLine(PickerMode target, ds::DataSet *stock)
{
    const auto stockField = [stock](const char *name) { return stock->fieldByName(QString::fromLatin1(name)); };
    switch (target) {
    case PickerMode::EntryDocument:
    case PickerMode::ExitDocument: {
        // The line rules copy the header's kind, VAT mode and key in, and mark the document changed.
        ds::DataSet *h = Q_Stok_Hareket;
        h->append();
        h->fieldByName("STOK_ID")->setAsString(stockField("STOK_ID")->asString());
        if (target == PickerMode::EntryDocument) {
            h->fieldByName("GIREN")->setAsFloat(1);
        } else {
            h->fieldByName("BIRIM_MALIYET")->setAsString(stockField("BIRIM_MALIYET")->asString());
            h->fieldByName("CIKAN")->setAsFloat(1);
        }
        h->post();
        break;
    }
    case PickerMode::RetailSale:
        addSaleLine(stockField("STOK_ID")->asInteger());
        break;
    case PickerMode::List:
        break;
    }
}

// The typed text goes to the server as a parameter; only the column searched is chosen here.
void TDM::searchStock(const QString &text, StockColumn column, bool startsWith)
{
    static const char *const kColumns[] = {"STOK_ADI", "STOK_KODU", "GRUBU", "BARKOD"};
    ds::DataSet *q = Q_Stok;
    q->close();
    resetStatement(q);
    const bool wildcards = text.contains(QLatin1Char('%')) || text.contains(QLatin1Char('_'));
    m_stockSearchByPrefix = startsWith && !literalPrefix(text).isEmpty();
    if (!text.isEmpty() && !startsWith && !wildcards) {
        // CONTAINING compares case-insensitively by the column's Turkish collation (i/İ, ı/I), as
        // UPPER ... LIKE does, without upper-casing every card's text first.
        q->sql() << QStringLiteral("AND %1 CONTAINING CAST(:D_ARA AS VARCHAR(%2)) ")
                        .arg(QString::fromLatin1(kColumns[static_cast<int>(column)]))
                        .arg(kMaxStockSearch);
        q->setParam(QStringLiteral("D_ARA"), text);
    } else if (!text.isEmpty()) {
        const QString c = QString::fromLatin1(kColumns[static_cast<int>(column)]);
        const QString pattern = startsWith ? text + QLatin1Char('%') : QLatin1Char('%') + text + QLatin1Char('%');
        // Typed as wide as the box allows, not as the column: a text as long as the column
        // plus the two wildcards must still be a valid pattern.
        q->sql() << QStringLiteral("AND UPPER(%1) LIKE  UPPER(CAST(:D_ARA AS VARCHAR(%2))) ")
                        .arg(c)
                        .arg(kMaxStockSearch + 2);
        q->setParam(QStringLiteral("D_ARA"), pattern);
        if (startsWith) {
            q->sql() << QStringLiteral("AND UPPER(%1) STARTING WITH UPPER(CAST(:D_ONEK AS VARCHAR(%2))) ")
                            .arg(c)
                            .arg(kMaxStockSearch);
            q->setParam(QStringLiteral("D_ONEK"), literalPrefix(text));
        }
    }
    q->open();
}

// The stock list's footer counts the listed cards and sums their balances. T_STOK computes each
// card's balances from its rows in X_STOK_TOPLAM, so summing its columns over the list would read
// those rows card by card; one join of the listed cards (from their own table) with their rows
// of sums reads each of those rows once, and counts the cards in the same pass by their one KART
// row each (a second pass over the list for the count cost as much as the join).
//   The unsearched list is every card of the company, whose sums rows are every sums row but
// those of the other companies' cards (in most shops none): one pass over the sums rows with no
// join (the statement on 100,000 cards: 0.45 s to 0.11 s). The other companies' cards are found
// through their index and their sums through theirs (the card's key made an expression): driven
// by the sums rows instead, each of those subqueries read every sums row.
void TDM::sumStockBalancesByJoin()
{
    ds::Totals::setAggregate(*Q_Stok, [this](const std::vector<ds::Totals::Item> &items, const QString &select) {
        static const QHash<QString, QString> kBalances{{QStringLiteral("GIREN"), QStringLiteral("X.GIREN")},
                                                       {QStringLiteral("CIKAN"), QStringLiteral("X.CIKAN")},
                                                       {QStringLiteral("BAKIYE"), QStringLiteral("X.GIREN - X.CIKAN")},
                                                       {QStringLiteral("DEVIR"), QStringLiteral("X.DEVIR")}};
        using Kind = ds::Totals::Kind;
        const auto sumsRowTerm = [](const ds::Totals::Item &item) {
            return item.kind == Kind::Count ? QStringLiteral("X.KART") : kBalances.value(item.field.toUpper());
        };
        if (std::none_of(items.begin(), items.end(), [&](const ds::Totals::Item &item) {
                return item.kind == Kind::Sum && !sumsRowTerm(item).isEmpty();
            }))
            return QString();  // the plain aggregate over the list does as well

        const bool wholeCompany = select.simplified().compare(kStokSelect, Qt::CaseInsensitive) == 0;
        const auto sum = [wholeCompany](const QString &term) {
            if (!wholeCompany)
                return QStringLiteral("SUM(%1)").arg(term);
            return QStringLiteral("SUM(%1) - COALESCE((SELECT SUM(%1) FROM X_STOK_KART S JOIN X_STOK_TOPLAM X "
                                  "ON X.STOK_ID = S.STOK_ID + 0 "
                                  "WHERE S.FRM_ID < :FRM_ID OR S.FRM_ID > :FRM_ID OR S.FRM_ID IS NULL), 0)")
                .arg(term);
        };
        QStringList columns;
        for (const ds::Totals::Item &item : items) {
            const QString term = sumsRowTerm(item);
            if (item.kind == Kind::Count)
                columns << QStringLiteral("COALESCE(%1, 0)").arg(sum(term));
            else if (!term.isEmpty())
                columns << sum(term);
            else
                columns << QStringLiteral("(SELECT SUM(C.%1) FROM (%2) C)").arg(ds::quoteIdentifier(item.field), select);
        }
        if (wholeCompany)
            return QStringLiteral("SELECT %1 FROM X_STOK_TOPLAM X").arg(columns.join(QStringLiteral(", ")));
        // A prefix search lists few cards through its index: each card's sums come through
        // X_STOK_TOPLAM's index. Every other list is most of the cards: one pass over the sums
        // rows hashed against the list reads each page once (measured on 100,000 cards: 0.18 s
        // against 0.42 s through the index).
        const QString on = m_stockSearchByPrefix ? QStringLiteral("X.STOK_ID = L.STOK_ID + 0")
                                                 : QStringLiteral("X.STOK_ID + 0 = L.STOK_ID + 0");
        // The list's cards from their own table: through T_STOK every listed card's balances would
        // be summed once more for the list, before the join sums them again.
        static const QRegularExpression fromView(QStringLiteral("^\\s*SELECT \\* FROM T_STOK\\b"),
                                                 QRegularExpression::CaseInsensitiveOption);
        const QString cards = QString(select).replace(fromView, QStringLiteral("SELECT STOK_ID FROM X_STOK_KART"));
        return QStringLiteral("SELECT %1 FROM (%2) L JOIN X_STOK_TOPLAM X ON %3")
            .arg(columns.join(QStringLiteral(", ")), cards, on);
    });
}

// Closing the stock list ends its search: whoever opens Q_Stok next reads every card, and the
// movements no longer follow it.
void TDM::Q_StokAfterClose(ds::DataSet &)
{
    resetStatement(Q_Stok);
    m_stockSearchByPrefix = false;
    Q_SH->setMasterSource(nullptr);
}

void TDM::postRow(ds::DataSet *d)
{
    if (!d->isEditing())
        d->edit();
    d->post();
}

void TDM::commitWork()
{
    // A card works in a transaction of its own; saving it commits only that.
    if (&work() == &Kart) {
        Kart.commitRetaining();
        return;
    }
    if (Isle.holdsUnfinishedWork()) {
        // A window is in the middle of work: keep the transaction, so its rows stay.
        Isle.commitRetaining();
        return;
    }
    foldBalances();
    Isle.commitAndRestart();
}

// The running sums of the stocks this connection wrote since the last fold become one row each,
// in the same commit. A fold that fails leaves the sums as they were (correct, only longer): the
// engine undoes the failed statement, and the next safe point tries again.
void TDM::foldBalances()
{
    try {
        Isle.executeImmediate(QStringLiteral("EXECUTE PROCEDURE P_STOK_TOPLAM_KATLA_DEGISEN"));
    } catch (const db::DbError &e) {
        // The save goes on; the log keeps the reason, since a fold that keeps failing lets the
        // sums grow until someone looks.
        qCWarning(dataLog, "Stok toplamları katlanamadı; kayıt sürüyor, sonraki kayıtta yeniden denenecek: %s",
                  qPrintable(e.message().simplified()));
    }
}

void TDM::save(ds::DataSet *d, const QString &busyText)
{
    dorvika::BusyScope notice(busyText);
    if (d)
        postRow(d);
    commitWork();
}

void TDM::removeAndSave(ds::DataSet *d)
{
    d->remove();
    commitWork();
}

void TDM::abandon(ds::DataSet *header)
{
    // An edit the rollback discards is cancelled: posted after it, it would write over the row
    // as the rollback put it back (the settings row's raised number) and be refused.
    const bool isle = &work() == &Isle;
    for (ds::DataSet *d : {T_Ayar, isle ? header : nullptr})
        if (d && d->isActive() && d->isEditing())
            d->cancel();
    if (!isle)
        Kart.rollbackRetaining();
    else if (Isle.holdsUnfinishedWork())
        Isle.rollbackRetaining();
    else
        Isle.rollbackAndRestart();
    T_Ayar->refresh();
    if (header && header->isActive())
        header->refresh();
}

void TDM::keepSettings()
{
    if (!T_Ayar->isActive() || !T_Ayar->isEditing())
        return;
    try {
        T_Ayar->post();
    } catch (...) {
        if (T_Ayar->isEditing())
            T_Ayar->cancel();
        throw;
    }
}

QString TDM::nextNumber(Counter counter)
{
    // Pending choices on the settings row (the stock list binds some) are kept, not lost to the re-read.
    if (T_Ayar->isEditing())
        T_Ayar->post();
    DrawnNumber n;
    try {
        n = drawNumber(work(), counter, Kasa);
    } catch (const db::DbError &e) {
        // A single till's sale in progress holds the settings row (its own number) until it is
        // saved. A card opened over it cannot raise a counter on its own then; its number is
        // drawn with the sale and kept when the sale is saved.
        if (&work() == &Isle || e.kind() != db::DbError::Kind::Locked)
            throw;
        n = drawNumber(Isle, counter, Kasa);
    }
    if (Kasa.isEmpty()) {
        // A card over a sale of this till: the sale holds the settings row, which then shows the
        // code when the sale is saved.
        if (&work() == &Kart)
            showNumberOnSettingsRow(Isle, counter, n.value);
        T_Ayar->refresh();
        T_Ayar->open();
    }
    return n.text;
}

void TDM::openDocumentList(DocumentSide side)
{
    const bool entry = side == DocumentSide::Entry;
    const auto [a, b] = entry ? std::pair(DocKind::Purchase, DocKind::SalesReturn)
                              : std::pair(DocKind::Sale, DocKind::PurchaseReturn);
    ds::DataSet *q = Q_Stok_Baslik;
    q->close();
    q->sql().clear();
    q->sql() << QStringLiteral("SELECT * FROM T_STOK_BASLIK WHERE FRM_ID = :FRM_ID AND TURU_ID IN(%1,%2)")
                    .arg(code(a))
                    .arg(code(b));
    if (entry)
        q->sql() << QStringLiteral(" ORDER BY BASLIK_ID DESC");
    q->open();
    if (entry)
        m_documentState = DocumentSaved;
}

void TDM::newOpeningBalance()
{
    ds::DataSet *sh = Q_SH;
    ds::DataSet *stok = Q_Stok;
    sh->setMasterSource(Ds_Q_Stok);
    sh->open();
    sh->append();
    sh->fieldByName("TARIH")->setAsDate(QDate::currentDate());
    sh->fieldByName("KDV")->setAsString(stok->fieldByName("KDV")->asString());
    sh->fieldByName("FIYAT")->setAsString(stok->fieldByName("ALIS_FIYATI")->asString());
    sh->fieldByName("FIS_NO")->setAsString(QStringLiteral("Devir"));
    sh->fieldByName("TURU")->setAsString(QStringLiteral("Devir"));
    sh->fieldByName("TURU_ID")->setAsInteger(code(DocKind::OpeningBalance));
    // Only an explicit "False" means the purchase price is without VAT.
    const bool haric = stok->fieldByName("ALIS_KDV")->asString() == QLatin1String("False");
    sh->fieldByName("KDV_ID")->setAsInteger(code(haric ? VatMode::Excluded : VatMode::Included));
    sh->fieldByName("KDV_TURU")->setAsString(haric ? QStringLiteral("Hariç") : QStringLiteral("Dahil"));
}

TDM::CardScope::CardScope(TDM &dm) : m_dm(dm)
{
    m_dm.beginCard();
}

TDM::CardScope::~CardScope()
{
    try {
        m_dm.endCard();
    } catch (const db::DbError &) {
        // The connection is gone; the server drops the card's transaction with it.
    }
}

// The datasets a card and the windows it opens write.
std::array<ds::DataSet *, 6> TDM::cardDataSets() const
{
    return {Q_Stok, Q_Cari, Q_SH, T_Ayar, T_Grubu, T_Birim};
}

void TDM::beginCard()
{
    if (m_cardDepth == 0) {
        Kart.start();
        for (ds::DataSet *d : cardDataSets())
            d->setTransaction(Kart);
    }
    ++m_cardDepth;
}

// What the card meant to keep it has committed; the rest goes. The datasets that may have read
// in the card's transaction read again in Isle before it ends.
void TDM::endCard()
{
    if (--m_cardDepth > 0)
        return;
    for (ds::DataSet *d : cardDataSets())
        d->setTransaction(Isle);
    for (ds::DataSet *d : {T_Ayar, T_Grubu, T_Birim, Q_SH}) {
        if (d->isActive() && !d->isEditing()) {
            d->close();
            d->open();
        }
    }
    if (Kart.isActive())
        Kart.rollback();
}

void TDM::openStockReport(const StockFilter &filter, bool inStockOnly)
{
    ds::DataSet *q = rStok;
    q->close();
    q->sql().clear();
    if (inStockOnly) {
        q->sql() << QStringLiteral("SELECT * FROM T_STOK WHERE FRM_ID = :FRM_ID ");
        addFilterLines(q, filter);
        q->sql() << QStringLiteral("AND BAKIYE > 0 ");
    } else {
        // The cards come in name order from the name index and each joins its balances as it
        // is read, so the report's first rows arrive before the last card's balance is worked
        // out (sorting the joined rows would wait for all of them).
        q->sql() << QStringLiteral("SELECT T.* FROM (SELECT STOK_ID FROM X_STOK_KART WHERE FRM_ID = :FRM_ID ");
        addFilterLines(q, filter);
        q->sql() << QStringLiteral("ORDER BY STOK_ADI) K JOIN T_STOK T ON T.STOK_ID = K.STOK_ID");
    }
    q->open();
}

void TDM::openSalesAnalysis(const StockFilter &filter, const QDate &from, const QDate &to)
{
    ds::DataSet *q = Q_SatisAnaliz;
    q->close();
    q->sql().clear();
    const bool period = from.isValid() && to.isValid();
    // A period's lines are sorted by their keys alone and then read whole by key: the engine
    // sorts a line at its full declared width (about 2 KB), and a year of whole lines cost half
    // a second and 45 MB more before the first page.
    q->sql() << (period ? QStringLiteral("SELECT H.* FROM (SELECT SN FROM T_STOK_HAREKET ")
                        : QStringLiteral("SELECT * FROM T_STOK_HAREKET "));
    q->sql() << QStringLiteral("WHERE REC_ID = %1 AND FRM_ID = :D_FRM_ID AND TURU_ID IN(%2,%3)")
                    .arg(code(RecordState::Active))
                    .arg(code(DocKind::Sale))
                    .arg(code(DocKind::Retail));
    q->setParam(QStringLiteral("D_FRM_ID"), Q_Firma->fieldByName(QStringLiteral("FRM_ID"))->asString());
    addFilterLines(q, filter);
    if (period) {
        q->sql() << QStringLiteral("AND TARIH >= :D_TARIH1 AND TARIH <= :D_TARIH2 ORDER BY TARIH, SN) K "
                                   "JOIN T_STOK_HAREKET H ON H.SN = K.SN");
        q->setParam(QStringLiteral("D_TARIH1"), from);
        q->setParam(QStringLiteral("D_TARIH2"), to);
    }
    q->open();
}

std::optional<TDM::RememberedLogin> TDM::rememberedLogin()
{
    if (T_Ayar->fieldByName(QStringLiteral("KULLANICI_HATIRLA"))->asString() == QLatin1String("True"))
        return RememberedLogin{T_Ayar->fieldByName(QStringLiteral("SAVE_KULLANICI_ADI"))->asString(),
                T_Ayar->fieldByName(QStringLiteral("SAVE_KULLANICI_SIFRE"))->asString()};
    keepRememberedLogin(QString(), QString());
    return std::nullopt;
}

// The remembered login lives in the one settings row that every till shares: it is written only
// when it changes, and committed at once (nothing else is pending at login), so that no till
// holds the row while it works.
void TDM::keepRememberedLogin(const QString &name, const QString &token)
{
    ds::Field *savedName = T_Ayar->fieldByName(QStringLiteral("SAVE_KULLANICI_ADI"));
    ds::Field *savedToken = T_Ayar->fieldByName(QStringLiteral("SAVE_KULLANICI_SIFRE"));
    if (savedName->asString() == name && savedToken->asString() == token)
        return;
    T_Ayar->edit();
    savedName->setAsString(name);
    savedToken->setAsString(token);
    save(T_Ayar);
}

void TDM::logIn(const QString &name, const QString &password, bool tokenUntouched, bool remember)
{
    if (!Q_Kullanici->locate(QStringLiteral("ADI"), name))
        throw ds::Refusal(QStringLiteral("Kullanıcı hatalı"));
    const QString token = T_Ayar->fieldByName(QStringLiteral("SAVE_KULLANICI_SIFRE"))->asString();
    const bool byToken = tokenUntouched && !token.isEmpty() && password == token
        && name == T_Ayar->fieldByName(QStringLiteral("SAVE_KULLANICI_ADI"))->asString();
    if (!byToken) {
        const QString stored = Q_Kullanici->fieldByName(QStringLiteral("SIFRE"))->asString();
        if (!sifre::verify(password, stored))
            throw ds::Refusal(QStringLiteral("Şifre hatalı"));
        if (sifre::needsRehash(stored)) {
            // A clear-text password or an older kind of hash is replaced at its first use, and
            // committed at once: another till logging in as the same user replaces it too.
            Q_Kullanici->edit();
            Q_Kullanici->fieldByName(QStringLiteral("SIFRE"))->setAsString(sifre::hash(password));
            save(Q_Kullanici);
        }
    }
    keepRememberedLogin(remember ? name : QString(), remember ? sifre::newToken() : QString());
    m_user = Q_Kullanici->fieldByName(QStringLiteral("ADI"))->asString();
}

void TDM::forgetLoginToken()
{
    if (T_Ayar->isActive())
        keepRememberedLogin(T_Ayar->fieldByName(QStringLiteral("SAVE_KULLANICI_ADI"))->asString(), QString());
}
