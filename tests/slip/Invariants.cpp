/*
 * Reads the database directly and turns each broken rule into a sentence: stock balance columns
 * against a recount of their movement lines, paid sale headers against their lines, and held or
 * paid sales' lines against a remembered copy. rowsIn runs every select and hands back plain rows.
 * Each check runs inside reading, so a database error becomes one more fault rather than ending
 * the check. SaleLineBook keeps its notes between calls: compare checks and updates them on every
 * call, and renote replaces them all.
 */
#include "Invariants.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <cmath>

namespace {

bool near(double a, double b, double tolerance)
{
    // The tolerance is relative to b but never finer than the absolute tolerance. With tolerance
    // 1e-6, b = 5000 allows 0.005, while b = 0.2 allows only 1e-6.
    return std::abs(a - b) <= tolerance * std::max(1.0, std::abs(b));
}

QString number(const QVariant &v)
{
    // A null prints as "null" so a missing column is told apart from a zero.
    return v.isNull() ? QStringLiteral("null") : QString::number(v.toDouble(), 'f', 4);
}

// Money agrees to the kuruş; beyond some ten billion lira a double holds no kuruş any more, and
// sums of rounded lines may then differ in the last bits.
bool sameMoney(double a, double b)
{
    // Up to b = 5e10 the allowance is half a kuruş (0.005); beyond that the relative term takes
    // over, so b = 1e11 allows 0.01.
    return std::abs(a - b) <= std::max(0.005, std::abs(b) * 1e-13);
}

// A check that cannot even read is a fault of its own (a balance procedure that overflows).
template <class F>
QStringList reading(const QString &what, F &&check)
{
    try {
        // Only db::DbError is turned into a fault; any other exception passes out of the check.
        return check();
    } catch (const db::DbError &e) {
        return {QStringLiteral("%1 cannot be read: %2").arg(what, e.message())};
    }
}

} // namespace

QList<QVariantList> rowsIn(db::Transaction &tr, const QString &sql, const QVariantMap &params)
{
    db::Query q(tr);
    q.prepare(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.setParam(it.key(), it.value());
    q.open();
    QList<QVariantList> out;
    // The column count is read once after open, and every row copies each column by index.
    const int n = int(q.columns().size());
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < n; ++i)
            row << q.value(i);
        out << row;
    }
    return out;
}

QStringList checkBalances(db::Transaction &tr, const QString &where)
{
    return reading(QStringLiteral("T_STOK (%1)").arg(where), [&] {
        QStringList faults;
        // Columns: 0 the card, 1 its T_STOK row (null when missing, through the LEFT JOIN), 2 to 5
        // the stored columns, 6 to 8 the recounts, and 9 the KART sum. COALESCE makes a stock with
        // no lines recount to 0, not null.
        const auto rows = rowsIn(tr,
            "SELECT K.STOK_ID, S.STOK_ID, S.GIREN, S.CIKAN, S.BAKIYE, S.DEVIR, "
            "  (SELECT COALESCE(SUM(H.GIREN), 0) FROM T_STOK_HAREKET H WHERE H.STOK_ID = K.STOK_ID AND H.REC_ID = 1), "
            "  (SELECT COALESCE(SUM(H.CIKAN), 0) FROM T_STOK_HAREKET H WHERE H.STOK_ID = K.STOK_ID AND H.REC_ID = 1), "
            "  (SELECT COALESCE(SUM(H.GIREN), 0) FROM T_STOK_HAREKET H "
            "    WHERE H.STOK_ID = K.STOK_ID AND H.REC_ID = 1 AND H.TURU_ID = 6), "
            "  (SELECT COALESCE(SUM(X.KART), 0) FROM X_STOK_TOPLAM X WHERE X.STOK_ID = K.STOK_ID) "
            "FROM X_STOK_KART K LEFT JOIN T_STOK S ON S.STOK_ID = K.STOK_ID ORDER BY K.STOK_ID");
        for (const QVariantList &r : rows) {
            const int id = r[0].toInt();
            // The stored columns are all null here, so comparing them would only repeat this fault
            // four times.
            if (r[1].isNull()) {
                faults << QStringLiteral("stock %1 is missing from T_STOK (%2)").arg(id).arg(where);
                continue;
            }
            const double in = r[6].toDouble(), out = r[7].toDouble(), opening = r[8].toDouble();
            const struct {
                const char *column;
                QVariant shown;
                double recount;
            } columns[] = {{"GIREN", r[2], in}, {"CIKAN", r[3], out}, {"BAKIYE", r[4], in - out}, {"DEVIR", r[5], opening}};
            // A null stored value is a fault even when the recount is 0. BAKIYE is expected to be
            // in minus out, so 10 in and 3 out must show 7.
            for (const auto &c : columns)
                if (c.shown.isNull() || !near(c.shown.toDouble(), c.recount, 1e-6))
                    faults << QStringLiteral("stock %1: T_STOK.%2 is %3 but its lines give %4 (%5)")
                                  .arg(id)
                                  .arg(QLatin1String(c.column), number(c.shown), number(c.recount), where);
            // The KART values over the stock's running-sum rows must add up to 1; no rows at all
            // gives 0 through COALESCE.
            if (r[9].toInt() != 1)
                faults << QStringLiteral("stock %1 has %2 card rows among its running sums (%3)")
                              .arg(id)
                              .arg(r[9].toInt())
                              .arg(where);
        }
        return faults;
    });
}

QStringList checkPaidSales(db::Transaction &tr, const QString &where)
{
    return reading(QStringLiteral("the paid sales (%1)").arg(where), [&] {
        QStringList faults;
        const auto rows = rowsIn(tr,
            "SELECT B.PER_ID, B.FIS_NO, B.TUTAR, B.KASA_TUTAR, B.POS_TUTAR, "
            "  (SELECT SUM(H.GENEL_TUTAR) FROM T_STOK_HAREKET H WHERE H.PER_ID = B.PER_ID), "
            "  (SELECT COUNT(*) FROM T_STOK_HAREKET H WHERE H.PER_ID = B.PER_ID) "
            "FROM T_PERAKENDE_BASLIK B WHERE B.TAHSILAT_TURU_ID = 1 ORDER BY B.PER_ID");
        for (const QVariantList &r : rows) {
            const QString sale = QStringLiteral("paid sale %1 (%2, %3)").arg(r[0].toInt()).arg(r[1].toString(), where);
            // With no lines the SUM in column 5 is null, so the amount checks below are skipped.
            if (r[6].toInt() == 0) {
                faults << sale + QStringLiteral(" has no lines");
                continue;
            }
            // The line total is rounded to the kuruş first, so 10.004 compares as 10.00.
            const double lines = std::round(r[5].toDouble() * 100) / 100;
            if (r[2].isNull() || !sameMoney(r[2].toDouble(), lines))
                faults << sale + QStringLiteral(": TUTAR %1 but its lines give %2").arg(number(r[2]), number(lines));
            // A null KASA_TUTAR or POS_TUTAR reads as 0.
            const double taken = r[3].toDouble() + r[4].toDouble();
            if (!sameMoney(taken, r[2].toDouble()))
                faults << sale + QStringLiteral(": KASA_TUTAR %1 + POS_TUTAR %2 is not its TUTAR %3")
                                     .arg(number(r[3]), number(r[4]), number(r[2]));
        }
        return faults;
    });
}

QMap<int, SaleLineBook::Lines> SaleLineBook::read(db::Transaction &tr, QSet<int> *kept)
{
    QMap<int, Lines> sales;
    // Indexing with operator[] adds an empty entry, so a held or paid sale with no lines still
    // appears in the map.
    for (const QVariantList &r : rowsIn(tr, "SELECT PER_ID FROM T_PERAKENDE_BASLIK WHERE BEKLET = 1 OR TAHSILAT_TURU_ID = 1")) {
        kept->insert(r[0].toInt());
        sales[r[0].toInt()];
    }
    // Lines of every sale with a PER_ID are read, not only held or paid ones. They are keyed by
    // SN, so a repeated SN keeps the last row read.
    for (const QVariantList &r : rowsIn(tr, "SELECT PER_ID, SN, STOK_ID, CIKAN FROM T_STOK_HAREKET WHERE PER_ID IS NOT NULL"))
        sales[r[0].toInt()][r[1].toInt()] = Line{r[2].toInt(), r[3].toDouble()};
    return sales;
}

QStringList SaleLineBook::compare(db::Transaction &tr, const QSet<int> &onScreen, const QSet<int> &deleted)
{
    return reading(QStringLiteral("the held and paid sales' lines"), [&] {
        QStringList faults;
        QSet<int> kept;
        const QMap<int, Lines> now = read(tr, &kept);
        for (auto it = m_noted.begin(); it != m_noted.end();) {
            const int per = it.key();
            if (onScreen.contains(per) || deleted.contains(per)) {
                ++it;
                continue;
            }
            // value() gives empty Lines for a sale that is gone, so all of its noted lines count
            // as lost.
            const Lines current = now.value(per);
            if (current != it.value()) {
                QStringList lost, changed;
                // Only noted lines are walked; a line that was added shows up only in the final
                // line count.
                for (auto l = it.value().begin(); l != it.value().end(); ++l) {
                    if (!current.contains(l.key()))
                        lost << QString::number(l.key());
                    else if (!(current[l.key()] == l.value()))
                        changed << QString::number(l.key());
                }
                faults << QStringLiteral("held or paid sale %1 changed off the screen: %2 of %3 lines lost (SN %4), "
                                         "%5 changed (SN %6), %7 lines now")
                              .arg(per)
                              .arg(lost.size())
                              .arg(it.value().size())
                              .arg(lost.join(','))
                              .arg(changed.size())
                              .arg(changed.join(','))
                              .arg(current.size());
                // The note takes the new lines so the same difference is not reported again on the
                // next call.
                it.value() = current;
            }
            ++it;
        }
        // Sales on the screen, and those held or paid for the first time, are noted as they are.
        for (const int per : kept)
            if (onScreen.contains(per) || !m_noted.contains(per))
                m_noted[per] = now.value(per);
        // A sale that was on the screen but is no longer held or paid is dropped, so later calls
        // do not compare it.
        for (const int per : onScreen)
            if (m_noted.contains(per) && !kept.contains(per))
                m_noted.remove(per);  // no longer held or paid (its hold undone with the screen)
        for (const int per : deleted)
            m_noted.remove(per);
        return faults;
    });
}

void SaleLineBook::renote(db::Transaction &tr)
{
    // read runs before clear, so a read that throws leaves the old notes in place.
    try {
        QSet<int> kept;
        const QMap<int, Lines> now = read(tr, &kept);
        m_noted.clear();
        for (const int per : kept)
            m_noted[per] = now.value(per);
    } catch (const db::DbError &) {
    }
}
