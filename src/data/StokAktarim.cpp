// The rules a stock card's values keep, and stock cards in and out of spreadsheet workbooks: the
// import, all or nothing, and the export.

#include "data/U_DB.h"
#include "data/Codes.h"
#include "platform/db/Query.h"
#include "platform/db/Savepoint.h"

#include "platform/dataset/DataSetError.h"
#include "platform/dataset/Format.h"
#include "platform/db/DbError.h"
#include "platform/sheet/Workbook.h"
#include "platform/dataset/Refusal.h"

#include <ibase.h>

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

namespace {

struct Column {
    int column;  // 1-based
    const char *field;
    bool number;
};

// The export's columns, with its headings; row 1 of an exported file.
struct ExportColumn {
    const char *heading;
    Column column;
};
const ExportColumn kExport[] = {
    {"STOK_KODU ", {1, "STOK_KODU", false}}, {"STOK_ADI ", {2, "STOK_ADI", false}},
    {"BIRIM", {3, "BIRIM", false}},          {"GRUBU", {4, "GRUBU", false}},
    {"KDV", {5, "KDV", true}},               {"ISKONTO", {6, "ISKONTO", true}},
    {"ALIS_FIYATI", {7, "ALIS_FIYATI", true}}, {"SATIS_FIYATI", {8, "SATIS_FIYATI", true}},
    {"ACIKLAMA", {9, "ACIKLAMA", false}},    {"BARKOD", {10, "BARKOD", false}},
    {"MIKTAR", {11, "BAKIYE", true}},
};

struct Layout {
    std::vector<Column> fields;
    int quantity;  // the column of the opening quantity
};

const Layout &importLayout()
{
    static const Layout l{{{1, "STOK_KODU", false},
                           {2, "STOK_ADI", false},
                           {3, "BIRIM", false},
                           {4, "GRUBU", false},
                           {5, "KDV", true},
                           {6, "ISKONTO", true},
                           {7, "ALIS_FIYATI", true},
                           {8, "SATIS_FIYATI", true},
                           {9, "BARKOD", false}},
                          10};
    return l;
}

const Layout &exportLayout()
{
    static const Layout l = [] {
        Layout out{{}, 11};
        for (const ExportColumn &c : kExport)
            if (c.column.column != out.quantity)
                out.fields.push_back(c.column);
        return out;
    }();
    return l;
}

// A file the program exported reads back with the export's columns; every other file with the
// import's, so that an exported list imported again gives the same cards.
const Layout &layoutOf(const sheet::Workbook &book)
{
    for (const ExportColumn &c : kExport)
        if (book.text(1, c.column.column).trimmed() != QString::fromLatin1(c.heading).trimmed())
            return importLayout();
    return exportLayout();
}

[[noreturn]] void refuse(const QString &what, const QString &detail = {})
{
    throw ds::Refusal(what + QStringLiteral("\rHiçbir stok aktarılmadı."), QString(), ds::Tone::Warning, detail);
}

[[noreturn]] void notANumber(int row, int column, const QString &text)
{
    refuse(QStringLiteral("%1. satır, %2 sütunu: \"%3\" bir sayı değil.").arg(row).arg(sheet::columnLetter(column)).arg(text));
}

} // namespace

// Re-reads the dataset under its current statement (closing it would end the list's search).
void TDM::reopen(ds::DataSet *d)
{
    const QStringList sql = d->sql();
    const QVariantMap params = d->params();
    d->close();
    d->sql() = sql;
    for (auto it = params.begin(); it != params.end(); ++it)
        d->setParam(it.key(), it.value());
    d->open();
}

void TDM::checkStockCard(const std::function<QVariant(const QString &field)> &value)
{
    const struct {
        const char *field, *message;
    } required[] = {
        {"STOK_KODU", "Stok Kodu zorunlu alandır"},
        {"STOK_ADI", "Stok Adi zorunlu alandır"},
    };
    for (const auto &r : required) {
        const QVariant v = value(QString::fromLatin1(r.field));
        if (v.isNull() || v.toString().isEmpty())
            throw StockCardRefused(QString::fromUtf8(r.message), QString::fromLatin1(r.field));
    }
    // Values no shop means would skew every price and total computed from the card.
    const struct {
        const char *field;
        double max;  // no upper limit for prices
        const char *message;
    } ranges[] = {
        {"KDV", 100, "KDV oranı 0 ile 100 arasında olmalıdır."},
        {"ISKONTO", 100, "İskonto 0 ile 100 arasında olmalıdır."},
        {"ALIS_FIYATI", std::numeric_limits<double>::infinity(), "Alış fiyatı eksi olamaz."},
        {"SATIS_FIYATI", std::numeric_limits<double>::infinity(), "Satış fiyatı eksi olamaz."},
    };
    for (const auto &r : ranges) {
        const QVariant v = value(QString::fromLatin1(r.field));
        if (v.isNull() || !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
            continue;
        const double d = v.toDouble();
        if (!(d >= 0 && d <= r.max))
            throw StockCardRefused(QString::fromUtf8(r.message), QString::fromLatin1(r.field));
    }
    // A scale's code finds a weighed card only by its shortcut number.
    if (value(QStringLiteral("GRAMAJ")).toString() == QLatin1String("True")) {
        const QVariant k = value(QStringLiteral("KISA_YOL"));
        if (k.isNull() || (k.typeId() == QMetaType::QString && k.toString().isEmpty()) || k.toLongLong() < 1)
            throw StockCardRefused(QStringLiteral("Terazi ürününün Kısa Yol No'su 1 ya da daha büyük bir sayı olmalıdır."),
                                   QStringLiteral("KISA_YOL"));
    }
}

void TDM::saveStockCard()
{
    // Checked as the card is posted (Q_StokBeforePost), once text still in the card's editors
    // has been written to its fields.
    m_checkCardOnPost = true;
    try {
        save(Q_Stok);
    } catch (...) {
        m_checkCardOnPost = false;
        throw;
    }
    m_checkCardOnPost = false;
}

namespace {

[[noreturn]] void cellRefused(int row, int column, const QString &why)
{
    refuse(QStringLiteral("%1. satır, %2 sütunu: %3").arg(row).arg(sheet::columnLetter(column)).arg(why));
}

// The opening quantity of a row: 0 for an empty cell.
double quantityOf(const sheet::Cell &q, int row, int column)
{
    if (q.isEmpty())
        return 0;
    const auto v = q.value.typeId() == QMetaType::Double ? std::optional<double>(q.value.toDouble())
                                                         : ds::parseFloatText(q.valueText());
    if (!v)
        notANumber(row, column, q.text());
    return *v;
}

// Every row is checked before the first is written, so that a bad row anywhere is told at once
// and nothing waits on it: numbers that are no numbers, whole numbers too long for their digits
// to be exact, and text longer than its column (which would otherwise be cut without a word).
void checkRows(const sheet::Workbook &book, const Layout &layout, ds::DataSet *stok, int last,
               const std::function<void(int row)> &tick)
{
    std::vector<ds::Field *> fields;
    for (const Column &c : layout.fields)
        fields.push_back(stok->fieldByName(QString::fromLatin1(c.field)));
    QHash<QString, QVariant> values;  // the row's cells as its card would hold them
    for (int row = 2; row <= last; ++row) {
        values.clear();
        for (size_t i = 0; i < fields.size(); ++i) {
            const int column = layout.fields[i].column;
            const sheet::Cell &cell = book.cell(row, column);
            if (cell.isEmpty())
                continue;
            if (cell.isInexactWhole())
                cellRefused(row, column,
                            QStringLiteral("%1 sayısı tam olarak okunamayacak kadar uzun; hücreyi metin olarak yazın.")
                                .arg(QString::number(cell.value.toDouble(), 'f', 0)));
            const QString text = cell.valueText();
            if (fields[i]->isNumeric()) {
                try {
                    values.insert(fields[i]->fieldName(), fields[i]->fromText(text));
                } catch (const ds::ConversionError &) {
                    notANumber(row, column, cell.text());
                }
            } else if (fields[i]->size() > 0 && text.size() > fields[i]->size()) {
                cellRefused(row, column, QStringLiteral("\"%1\" %2 karakterden uzun (%3 karakter).")
                                             .arg(text.left(20) + QStringLiteral("…"))
                                             .arg(fields[i]->size())
                                             .arg(text.size()));
            } else {
                values.insert(fields[i]->fieldName(), text);
            }
        }
        // A card the card window would refuse is refused here too, at the cell that holds it.
        try {
            TDM::checkStockCard([&](const QString &field) { return values.value(field); });
        } catch (const TDM::StockCardRefused &r) {
            const auto at = std::find_if(layout.fields.begin(), layout.fields.end(),
                                         [&](const Column &c) { return r.field == QLatin1String(c.field); });
            cellRefused(row, at == layout.fields.end() ? 1 : at->column, r.text);
        }
        quantityOf(book.cell(row, layout.quantity), row, layout.quantity);
        if (tick)
            tick(row);
    }
}

} // namespace

void TDM::importStock(const sheet::Workbook &book, const Progress &progress, const Progress &checking)
{
    const Layout &layout = layoutOf(book);
    const int total = std::max(book.rowCount() - 1, 0);
    const auto stopped = [&](int done) { return progress && !progress(done, total); };
    if (stopped(0))
        refuse(QStringLiteral("Aktarma durduruldu."));

    ds::DataSet *stok = Q_Stok;
    if (!stok->isActive())
        stok->open();
    // The data ends at the first row without a code.
    int last = 1;
    while (last < book.rowCount() && !book.text(last + 1, 1).isEmpty())
        ++last;
    checkRows(book, layout, stok, last, [&](int row) {
        if (row % 1024 == 0 && (stopped(0) || (checking && !checking(row - 1, total))))
            refuse(QStringLiteral("Aktarma durduruldu."));
    });
    const int count = last - 1;

    // The cards go straight to the database through prepared statements, each value converted
    // by its Q_Stok field as if typed into it: appended to Q_Stok one by one, every card would
    // be read back after its post and every grid on the list would follow it. Q_Stok is read
    // again once, at the end. A new card's defaults are those Q_Stok gives one (after insert:
    // the VAT modes from the settings, the unit then replaced by column C; before post: the
    // company).
    const QVariant company = Q_Firma->fieldByName(QStringLiteral("FRM_ID"))->value();
    const QString alisKdv = T_Ayar->fieldByName(QStringLiteral("ALIS_KDV_TF"))->asString();
    const QString satisKdv = T_Ayar->fieldByName(QStringLiteral("SATIS_KDV_TF"))->asString();
    // An opening balance as newOpeningBalance() starts one: only an explicit "False" means the
    // purchase price is without VAT.
    const bool haric = alisKdv == QLatin1String("False");

    std::vector<ds::Field *> fields;
    QString columns, values;
    for (const Column &c : layout.fields) {
        fields.push_back(stok->fieldByName(QString::fromLatin1(c.field)));
        columns += QStringLiteral(", ") + QLatin1String(c.field);
        values += QStringLiteral(", :D_") + QLatin1String(c.field);
    }

    // Every row of this import is undone together when any row fails or the run is stopped.
    db::Savepoint all(Isle, QStringLiteral("STOK_AKTARMA"));
    bool withBalances = false;
    int row = 2;
    try {
        db::Query ids(Isle);
        ids.prepare(QStringLiteral("SELECT GEN_ID(T_STOK_STOK_ID_GEN, CAST(:D_N AS INTEGER)) FROM RDB$DATABASE"));
        ids.setParam(QStringLiteral("D_N"), count);
        ids.open();
        ids.next();
        qint64 id = ids.value(0).toLongLong() - count;  // the keys drawn for the cards, in row order
        ids.close();
        db::Query card(Isle);
        card.prepare(QStringLiteral("INSERT INTO X_STOK_KART (STOK_ID, FRM_ID, ALIS_KDV, SATIS_KDV%1) VALUES (:D_STOK_ID, "
                                    ":D_FRM_ID, :D_ALIS_KDV, :D_SATIS_KDV%2)")
                         .arg(columns, values));
        card.setParam(QStringLiteral("D_FRM_ID"), company);
        card.setParam(QStringLiteral("D_ALIS_KDV"), alisKdv);
        card.setParam(QStringLiteral("D_SATIS_KDV"), satisKdv);
        // The line takes the card's code, name, unit and group from the card itself (its
        // trigger reads them), so only what the card does not say is sent. Its share of the
        // running sums goes into the new card's own row, so there is nothing to fold after.
        db::Query balance(Isle);
        balance.prepare(QStringLiteral(
            "INSERT INTO T_STOK_HAREKET (FRM_ID, STOK_ID, TARIH, KDV, FIYAT, FIS_NO, TURU, TURU_ID, KDV_ID, KDV_TURU, "
            "GIREN) VALUES (:D_FRM_ID, :D_STOK_ID, :D_TARIH, :D_KDV, :D_FIYAT, 'Devir', 'Devir', :D_TURU_ID, :D_KDV_ID, "
            ":D_KDV_TURU, :D_GIREN)"));
        balance.setParam(QStringLiteral("D_FRM_ID"), company);
        balance.setParam(QStringLiteral("D_TARIH"), QDate::currentDate());
        balance.setParam(QStringLiteral("D_TURU_ID"), code(DocKind::OpeningBalance));
        balance.setParam(QStringLiteral("D_KDV_ID"), code(haric ? VatMode::Excluded : VatMode::Included));
        balance.setParam(QStringLiteral("D_KDV_TURU"), haric ? QStringLiteral("Hariç") : QStringLiteral("Dahil"));

        // Parameter names and the columns the line needs, worked out once for every row.
        std::vector<QString> names;
        int kdvAt = -1, alisAt = -1;
        for (const Column &c : layout.fields) {
            names.push_back(QStringLiteral("D_") + QLatin1String(c.field));
            if (qstrcmp(c.field, "KDV") == 0)
                kdvAt = int(names.size() - 1);
            else if (qstrcmp(c.field, "ALIS_FIYATI") == 0)
                alisAt = int(names.size() - 1);
        }
        const QString stokId = QStringLiteral("D_STOK_ID"), kdv = QStringLiteral("D_KDV"),
                      fiyat = QStringLiteral("D_FIYAT"), giren = QStringLiteral("D_GIREN");
        std::vector<QVariant> v(fields.size());
        for (; row <= last; ++row) {
            const double quantity = quantityOf(book.cell(row, layout.quantity), row, layout.quantity);
            for (size_t i = 0; i < fields.size(); ++i) {
                const Column &c = layout.fields[i];
                const sheet::Cell &cell = book.cell(row, c.column);
                try {
                    v[i] = fields[i]->fromText(cell.valueText());
                } catch (const ds::ConversionError &) {
                    notANumber(row, c.column, cell.text());
                }
            }
            ++id;
            card.setParam(stokId, id);
            for (size_t i = 0; i < fields.size(); ++i)
                card.setParam(names[i], v[i]);
            card.execute();
            if (quantity > 0) {
                balance.setParam(stokId, id);
                balance.setParam(kdv, kdvAt < 0 ? QVariant() : v[size_t(kdvAt)]);
                balance.setParam(fiyat, alisAt < 0 ? QVariant() : v[size_t(alisAt)]);
                balance.setParam(giren, quantity);
                balance.execute();
                withBalances = true;
            }
            if (stopped(row - 1))
                refuse(QStringLiteral("Aktarma durduruldu."));
        }
    } catch (const ds::Refusal &) {
        all.rollback();
        throw;
    } catch (const ds::Abort &) {
        all.rollback();
        refuse(QStringLiteral("%1. satır aktarılamadı.").arg(row));
    } catch (const db::DbError &e) {
        all.rollback();
        // A rule's own refusal is a sentence written for the user; any other reason is the
        // engine's, kept for the details.
        if (e.gdsCodes().empty() || e.hasCode(isc_except))
            refuse(QStringLiteral("%1. satır aktarılamadı: %2").arg(row).arg(e.message()));
        refuse(QStringLiteral("%1. satır aktarılamadı: veritabanı satırı kabul etmedi; satırdaki değerleri düzeltip "
                              "yeniden deneyin.")
                   .arg(row),
               e.message());
    } catch (const ds::DataSetError &e) {
        all.rollback();
        refuse(QStringLiteral("%1. satır aktarılamadı: %2").arg(row).arg(e.message()));
    }
    all.keep();
    reopen(stok);
    if (withBalances)
        Q_SH->setMasterSource(Ds_Q_Stok);  // as a balance entered by hand leaves it
    // Committing many cards takes a while, with no row to count: the busy notice says why.
    save(nullptr, QStringLiteral("Aktarılan stoklar kaydediliyor, lütfen bekleyiniz..."));
}

void TDM::exportStock(const QString &path, const Progress &progress)
{
    ds::DataSet *stok = Q_Stok;
    if (!stok->isActive())
        stok->open();
    // The list's own statement, read straight through once: the cards from their table, each
    // balance summed from its rows of running sums, written as they come. Through Q_Stok every
    // row would stay in memory with all its columns, and T_STOK would run its balance procedure
    // for every card.
    static const QRegularExpression fromView(QStringLiteral("^\\s*SELECT \\* FROM T_STOK\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QString cards = QStringLiteral(
        "SELECT * FROM (SELECT K.*, F_TOZ(COALESCE(X.G - X.C, 0), 6) AS BAKIYE FROM X_STOK_KART K LEFT JOIN "
        "(SELECT STOK_ID, SUM(GIREN) AS G, SUM(CIKAN) AS C FROM X_STOK_TOPLAM GROUP BY STOK_ID) X "
        "ON X.STOK_ID = K.STOK_ID) T_STOK");
    QString select = stok->openedSelect();
    // The count only sizes the progress bar. The list's searches are on the card's own columns,
    // so it is taken over the card table without the balances (100,000 cards: 0.5 s less).
    static const QRegularExpression balanceColumn(
        QStringLiteral("\\b(GIREN|CIKAN|BAKIYE|DEVIR|SON_ALIS|SON_SATIS|BIRIM_MALIYET)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    QString counted = select;
    if (select.contains(fromView)) {
        if (!select.contains(balanceColumn))
            counted.replace(fromView, QStringLiteral("SELECT * FROM X_STOK_KART T_STOK"));
        else
            counted.replace(fromView, cards);
        select.replace(fromView, cards);
    }
    const QVariantMap params = stok->openedParams();
    const auto bind = [&params](db::Query &q) {
        for (auto it = params.begin(); it != params.end(); ++it)
            if (q.hasParam(it.key()))
                q.setParam(it.key(), it.value());
    };
    db::Transaction &tr = stok->transaction();

    int total = 0;
    {
        db::Query count(tr);
        count.prepare(QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(counted));
        bind(count);
        count.open();
        if (count.next())
            total = count.value(0).toInt();
    }
    const auto stopped = [&](int done) { return progress && !progress(done, total); };
    if (stopped(0))
        return;

    db::Query rows(tr);
    rows.prepare(select);
    bind(rows);
    std::vector<ds::Field *> fields;
    std::vector<int> at;
    for (const ExportColumn &c : kExport) {
        fields.push_back(stok->fieldByName(QString::fromLatin1(c.column.field)));
        at.push_back(rows.columnIndex(QString::fromLatin1(c.column.field)));
    }
    sheet::WorkbookWriter w(path);
    for (const ExportColumn &c : kExport)
        w.writeText(1, c.column.column, QString::fromLatin1(c.heading));
    rows.open();
    int done = 0;
    while (rows.next()) {
        // Rows the list's statement gives beyond its count (written meanwhile) are written too.
        const int r = done + 2;
        for (size_t i = 0; i < fields.size(); ++i) {
            const QVariant v = rows.value(at[i]);
            const int column = kExport[i].column.column;
            if (v.isNull() || !v.isValid())
                continue;
            if (kExport[i].column.number)
                w.writeNumber(r, column, v.toDouble());
            else
                w.writeText(r, column, fields[i]->editTextOf(v));
        }
        ++done;
        if (stopped(std::min(done, total))) {
            rows.close();
            w.close();
            QFile::remove(path);
            throw ds::Refusal(QStringLiteral("Dışarı aktarma durduruldu; dosya yazılmadı."));
        }
    }
    rows.close();
    w.fitColumns();
    w.close();
}
