#include "data/Counters.h"

#include "platform/db/Query.h"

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

} // namespace

DrawnNumber drawNumber(db::Transaction &tr, Counter counter, const QString &till)
{
    const Columns cols = columnsOf(counter);
    const QString value = QString::fromLatin1(cols.value);
    const QString prefix = QString::fromLatin1(cols.prefix);
    db::Query q(tr);
    DrawnNumber n;
    if (till.isEmpty()) {
        // Column names come from the fixed table above, never from input.
        q.prepare(QStringLiteral("UPDATE T_AYAR SET %1 = COALESCE(%1, 0) + 1 RETURNING %1, %2").arg(value, prefix));
        q.execute();
        n.value = q.value(0).toInt();
        n.text = q.value(1).toString() + QString::number(n.value);
        return n;
    }
    q.prepare(QStringLiteral("UPDATE X_KASA_SAYAC SET DEGER = DEGER + 1 WHERE KASA = :KASA AND SAYAC = :SAYAC "
                             "RETURNING DEGER"));
    q.setParam(QStringLiteral("KASA"), till);
    q.setParam(QStringLiteral("SAYAC"), value);
    q.execute();
    if (q.rowsAffected() > 0) {
        n.value = q.value(0).toInt();
    } else {
        db::Query insert(tr);
        insert.prepare(QStringLiteral("INSERT INTO X_KASA_SAYAC (KASA, SAYAC, DEGER) VALUES (:KASA, :SAYAC, 1)"));
        insert.setParam(QStringLiteral("KASA"), till);
        insert.setParam(QStringLiteral("SAYAC"), value);
        insert.execute();
        n.value = 1;
    }
    db::Query p(tr);
    p.prepare(QStringLiteral("SELECT FIRST 1 %1 FROM T_AYAR").arg(prefix));
    p.open();
    const QString head = p.next() ? p.value(0).toString() : QString();
    n.text = till + QLatin1Char('-') + head + QString::number(n.value);
    return n;
}
