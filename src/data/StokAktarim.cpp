// Stock cards in and out of spreadsheet workbooks: the import, all or nothing, and the export.

#include "data/U_DB.h"
#include "data/Codes.h"
#include "platform/db/Query.h"
#include "platform/db/Savepoint.h"

#include "platform/dataset/DataSetError.h"
#include "platform/dataset/Format.h"
#include "platform/db/DbError.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Refusal.h"

#include <QFile>

#include <algorithm>
#include <functional>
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

[[noreturn]] void refuse(const QString &what)
{
    throw ui::Refusal(what + QStringLiteral("\rHiçbir stok aktarılmadı."), QString(), QMessageBox::Warning);
}

[[noreturn]] void notANumber(int row, int column, const QString &text)
{
    refuse(QStringLiteral("%1. satır, %2 sütunu: \"%3\" bir sayı değil.").arg(row).arg(sheet::columnLetter(column)).arg(text));
}

// Re-reads the dataset under its current statement (closing it would end the list's search).
void reopen(ds::DataSet *d)
{
    const QStringList sql = d->sql();
    const QVariantMap params = d->params();
    d->close();
    d->sql() = sql;
    for (auto it = params.begin(); it != params.end(); ++it)
        d->setParam(it.key(), it.value());
    d->open();
}

} // namespace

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
        notANumber(row, column, q.text);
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
    for (int row = 2; row <= last; ++row) {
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
                    fields[i]->fromText(text);
                } catch (const ds::ConversionError &) {
                    notANumber(row, column, cell.text);
                }
            } else if (fields[i]->size() > 0 && text.size() > fields[i]->size()) {
                cellRefused(row, column, QStringLiteral("\"%1\" %2 karakterden uzun (%3 karakter).")
                                             .arg(text.left(20) + QStringLiteral("…"))
                                             .arg(fields[i]->size())
                                             .arg(text.size()));
            }
        }
        quantityOf(book.cell(row, layout.quantity), row, layout.quantity);
        if (tick)
            tick(row);
    }
}

} // namespace

void TDM::importStock(const sheet::Workbook &book, const Progress &progress)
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
        if (row % 1024 == 0 && stopped(0))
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
        card.prepare(QStringLiteral("INSERT INTO T_STOK (STOK_ID, FRM_ID, ALIS_KDV, SATIS_KDV%1) VALUES (:D_STOK_ID, "
                                    ":D_FRM_ID, :D_ALIS_KDV, :D_SATIS_KDV%2)")
                         .arg(columns, values));
        card.setParam(QStringLiteral("D_FRM_ID"), company);
        card.setParam(QStringLiteral("D_ALIS_KDV"), alisKdv);
        card.setParam(QStringLiteral("D_SATIS_KDV"), satisKdv);
        db::Query balance(Isle);
        balance.prepare(QStringLiteral(
            "INSERT INTO T_STOK_HAREKET (FRM_ID, STOK_ID, STOK_KODU, STOK_ADI, BIRIM, GRUBU, TARIH, KDV, FIYAT, FIS_NO, "
            "TURU, TURU_ID, KDV_ID, KDV_TURU, GIREN) VALUES (:D_FRM_ID, :D_STOK_ID, :D_STOK_KODU, :D_STOK_ADI, :D_BIRIM, "
            ":D_GRUBU, :D_TARIH, :D_KDV, :D_FIYAT, 'Devir', 'Devir', :D_TURU_ID, :D_KDV_ID, :D_KDV_TURU, :D_GIREN)"));
        balance.setParam(QStringLiteral("D_FRM_ID"), company);
        balance.setParam(QStringLiteral("D_TARIH"), QDate::currentDate());
        balance.setParam(QStringLiteral("D_TURU_ID"), code(DocKind::OpeningBalance));
        balance.setParam(QStringLiteral("D_KDV_ID"), code(haric ? VatMode::Excluded : VatMode::Included));
        balance.setParam(QStringLiteral("D_KDV_TURU"), haric ? QStringLiteral("Hariç") : QStringLiteral("Dahil"));

        QVariantMap v;
        for (; row <= last; ++row) {
            const double quantity = quantityOf(book.cell(row, layout.quantity), row, layout.quantity);
            for (size_t i = 0; i < fields.size(); ++i) {
                const Column &c = layout.fields[i];
                const sheet::Cell &cell = book.cell(row, c.column);
                try {
                    v[QLatin1String(c.field)] = fields[i]->fromText(cell.valueText());
                } catch (const ds::ConversionError &) {
                    notANumber(row, c.column, cell.text);
                }
            }
            ++id;
            card.setParam(QStringLiteral("D_STOK_ID"), id);
            for (const Column &c : layout.fields)
                card.setParam(QStringLiteral("D_") + QLatin1String(c.field), v.value(QLatin1String(c.field)));
            card.execute();
            if (quantity > 0) {
                balance.setParam(QStringLiteral("D_STOK_ID"), id);
                for (const char *f : {"STOK_KODU", "STOK_ADI", "BIRIM", "GRUBU", "KDV"})
                    balance.setParam(QStringLiteral("D_") + QLatin1String(f), v.value(QLatin1String(f)));
                balance.setParam(QStringLiteral("D_FIYAT"), v.value(QStringLiteral("ALIS_FIYATI")));
                balance.setParam(QStringLiteral("D_GIREN"), quantity);
                balance.execute();
                withBalances = true;
            }
            if (stopped(row - 1))
                refuse(QStringLiteral("Aktarma durduruldu."));
        }
    } catch (const ui::Refusal &) {
        all.rollback();
        throw;
    } catch (const ds::Abort &) {
        all.rollback();
        refuse(QStringLiteral("%1. satır aktarılamadı.").arg(row));
    } catch (const db::DbError &e) {
        all.rollback();
        refuse(QStringLiteral("%1. satır aktarılamadı: %2").arg(row).arg(e.message()));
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
    const int total = stok->recordCount();
    const auto stopped = [&](int done) { return progress && !progress(done, total); };
    if (stopped(0))
        return;
    sheet::WorkbookWriter w(path);
    std::vector<ds::Field *> fields;
    for (const ExportColumn &c : kExport) {
        w.writeText(1, c.column.column, QString::fromLatin1(c.heading));
        fields.push_back(stok->fieldByName(QString::fromLatin1(c.column.field)));
    }
    // Read from the rows as held, without moving the list's current row.
    for (int r = 0; r < total; ++r) {
        for (size_t i = 0; i < fields.size(); ++i) {
            const QVariant v = stok->rowValue(r, fields[i]->index());
            const int column = kExport[i].column.column;
            if (!v.isValid())
                continue;
            if (kExport[i].column.number)
                w.writeNumber(r + 2, column, v.toDouble());
            else
                w.writeText(r + 2, column, fields[i]->editTextOf(v));
        }
        if (stopped(r + 1)) {
            w.close();
            QFile::remove(path);
            throw ui::Refusal(QStringLiteral("Dışarı aktarma durduruldu; dosya yazılmadı."));
        }
    }
    w.fitColumns();
    w.close();
}
