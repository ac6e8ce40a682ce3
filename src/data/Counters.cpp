#include "data/Counters.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <QThread>

namespace {

struct Columns {
    const char *value;   // the counter's column in T_AYAR
    const char *prefix;  // its prefix column
};

Columns columnsOf(Counter c)
{
    switch (c) {
    case Counter::Perakende: return {"N_PERAKENDE", "M_PERAKENDE"};
    case Counter::StokKodu: return {"N_STOK_KODU", "M_STOK_KODU"};
    case Counter::Barkod: return {"N_BARKOD", "M_BARKOD"};
    case Counter::StokGiris: return {"N_STOK_GIRIS", "M_STOK_GIRIS"};
    case Counter::StokCikis: return {"N_STOK_CIKIS", "M_STOK_CIKIS"};
    }
    return {"N_PERAKENDE", "M_PERAKENDE"};
}

// Numbers that go onto a stock card, saved apart from the work it was opened over.
bool kept(Counter c)
{
    return c == Counter::StokKodu || c == Counter::Barkod;
}

QString prefixIn(db::Transaction &tr, const QString &prefixColumn)
{
    db::Query p(tr);
    p.prepare(QStringLiteral("SELECT FIRST 1 %1 FROM T_AYAR").arg(prefixColumn));
    p.open();
    return p.next() ? p.value(0).toString() : QString();
}

// Raises the till's row of X_KASA_SAYAC (made at the first draw) to at least `floor` + 1.
int raiseTillRow(db::Transaction &tr, const QString &till, const QString &column, int floor)
{
    db::Query q(tr);
    q.prepare(QStringLiteral("UPDATE X_KASA_SAYAC SET DEGER = MAXVALUE(DEGER, :FLOOR) + 1 "
                             "WHERE KASA = :KASA AND SAYAC = :SAYAC RETURNING DEGER"));
    q.setParam(QStringLiteral("KASA"), till);
    q.setParam(QStringLiteral("SAYAC"), column);
    q.setParam(QStringLiteral("FLOOR"), floor);
    q.execute();
    if (q.rowsAffected() > 0)
        return q.value(0).toInt();
    db::Query insert(tr);
    insert.prepare(QStringLiteral("INSERT INTO X_KASA_SAYAC (KASA, SAYAC, DEGER) VALUES (:KASA, :SAYAC, :DEGER)"));
    insert.setParam(QStringLiteral("KASA"), till);
    insert.setParam(QStringLiteral("SAYAC"), column);
    insert.setParam(QStringLiteral("DEGER"), floor + 1);
    insert.execute();
    return floor + 1;
}

bool showOnSettingsRow(db::Transaction &tr, const QString &column, int value)
{
    try {
        db::Query q(tr);
        q.prepare(QStringLiteral("UPDATE T_AYAR SET %1 = :V WHERE COALESCE(%1, 0) < :V").arg(column));
        q.setParam(QStringLiteral("V"), value);
        q.execute();
        return true;
    } catch (const db::DbError &e) {
        if (e.kind() != db::DbError::Kind::Locked)
            throw;
        return false;
    }
}

// A kept number, in a transaction of its own on the caller's connection. Two tills drawing at the
// same moment meet on the row only for that moment: the later one tries again.
int drawKept(db::Transaction &tr, const QString &till, const QString &column)
{
    int floor = 0;
    if (till.isEmpty()) {
        db::Query q(tr);
        q.prepare(QStringLiteral("SELECT FIRST 1 COALESCE(%1, 0) FROM T_AYAR").arg(column));
        q.open();
        floor = q.next() ? q.value(0).toInt() : 0;
    }
    for (int attempt = 0;; ++attempt) {
        db::Transaction own(tr.connection());
        own.start();
        try {
            const int value = raiseTillRow(own, till, column, floor);
            const bool shown = till.isEmpty() && showOnSettingsRow(own, column, value);
            own.commit();
            // Held by the caller's own open sale: shown with the caller's work instead.
            if (till.isEmpty() && !shown)
                showOnSettingsRow(tr, column, value);
            return value;
        } catch (const db::DbError &e) {
            if (e.kind() != db::DbError::Kind::Locked || attempt >= 20)
                throw;
        }
        QThread::msleep(10 + 5 * attempt);
    }
}

} // namespace

void showNumberOnSettingsRow(db::Transaction &tr, Counter counter, int value)
{
    showOnSettingsRow(tr, QString::fromLatin1(columnsOf(counter).value), value);
}

DrawnNumber drawNumber(db::Transaction &tr, Counter counter, const QString &till)
{
    const Columns cols = columnsOf(counter);
    const QString value = QString::fromLatin1(cols.value);
    const QString prefix = QString::fromLatin1(cols.prefix);
    DrawnNumber n;
    if (kept(counter)) {
        n.value = drawKept(tr, till, value);
    } else if (till.isEmpty()) {
        db::Query q(tr);
        // Column names come from the fixed table above, never from input.
        q.prepare(QStringLiteral("UPDATE T_AYAR SET %1 = COALESCE(%1, 0) + 1 RETURNING %1").arg(value));
        q.execute();
        n.value = q.value(0).toInt();
    } else {
        n.value = raiseTillRow(tr, till, value, 0);
    }
    const QString head = prefixIn(tr, prefix);
    n.text = till.isEmpty() ? head + QString::number(n.value) : till + QLatin1Char('-') + head + QString::number(n.value);
    return n;
}
