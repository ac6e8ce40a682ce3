#pragma once

// What must hold after anything a cashier or clerk does, read straight from the database: every
// stock's balance is the recount of its lines, every paid sale's stored amounts are those of its
// lines, and a held or paid sale keeps its lines while it is off the screen. Each check gives the
// faults it sees as sentences; an empty list when all holds.

#include "platform/db/Transaction.h"

#include <QMap>
#include <QSet>
#include <QStringList>
#include <QVariant>

// Rows of a select, each a list of its columns.
QList<QVariantList> rowsIn(db::Transaction &tr, const QString &sql, const QVariantMap &params = {});

// T_STOK's balance columns against the sums of the stock's valid lines (REC_ID 1): GIREN and
// CIKAN summed, BAKIYE their difference, DEVIR the opening balances; every card has one row in
// T_STOK and exactly one card row among its running sums. `where` names the view in the messages.
QStringList checkBalances(db::Transaction &tr, const QString &where);

// Every paid sale (TAHSILAT_TURU_ID 1) has lines, its TUTAR is their GENEL_TUTAR to the kuruş,
// and what was taken (KASA_TUTAR + POS_TUTAR) is its TUTAR.
QStringList checkPaidSales(db::Transaction &tr, const QString &where);

// The lines of every held (BEKLET 1) or paid sale, as seen when it was last on the screen.
class SaleLineBook {
public:
    struct Line {
        int stokId;
        double quantity;
        bool operator==(const Line &) const = default;
    };
    using Lines = QMap<int, Line>;  // by SN

    // Reads the held and paid sales' lines in `tr` and compares each sale that was not on the
    // screen, before or after the step (`onScreen`), with what was noted; notes the others. A
    // sale deleted on purpose (`deleted`) may go. Returns the differences found.
    QStringList compare(db::Transaction &tr, const QSet<int> &onScreen, const QSet<int> &deleted);
    // Notes every sale as it reads now, after a failure was reported.
    void renote(db::Transaction &tr);

private:
    QMap<int, Lines> read(db::Transaction &tr, QSet<int> *kept);
    QMap<int, Lines> m_noted;
};
