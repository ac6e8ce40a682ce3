// What the till's receipt printer and cash drawer need from the database: a sale's receipt, the
// drawer right and the record of each opening.

#include "data/U_DB.h"

#include "platform/db/Query.h"
#include "platform/dataset/Refusal.h"

#include <map>

// Reads the header row, then every line in SN order. Line amounts are summed into subtotal,
// discounts into discount, and each line's GENEL_TUTAR into total, so the receipt's totals are
// these sums rather than stored header totals.
ReceiptData TDM::saleReceipt(int perId)
{
    ReceiptData r;
    {
        db::Query h(Isle);
        h.prepare(QStringLiteral("SELECT FIS_NO, TARIH, SAAT, KASA_TUTAR, POS_TUTAR, NAKIT_VERILEN, PARA_USTU "
                                 "FROM T_PERAKENDE_BASLIK WHERE PER_ID = :D_PER_ID"));
        h.setParam(QStringLiteral("D_PER_ID"), perId);
        h.open();
        // An unknown PER_ID is refused rather than printing an empty receipt.
        if (!h.next())
            throw ds::Refusal(QStringLiteral("Fişi yazdırılacak satış bulunamadı."));
        r.saleNumber = h.value(0).toString();
        r.date = h.value(1).toDate();
        r.time = h.value(2).toTime();
        r.cash = h.value(3).toDouble();
        r.card = h.value(4).toDouble();
        r.cashGiven = h.value(5).toDouble();
        r.change = h.value(6).toDouble();
    }
    // Keyed by rate, so the VAT summary comes out in ascending rate order with one entry per rate;
    // for example, lines at 20% with 0.50 and 0.30 VAT and one at 10% with 0.40 give 10 → 0.40,
    // then 20 → 0.80.
    std::map<double, double> vatByRate;
    db::Query l(Isle);
    l.prepare(QStringLiteral("SELECT STOK_ADI, BIRIM, CIKAN, FIYAT, TUTAR, ISKONTO, ISKONTO_TUTAR, KDV, KDV_TUTAR, "
                             "GENEL_TUTAR FROM T_STOK_HAREKET WHERE PER_ID = :D_PER_ID ORDER BY SN"));
    l.setParam(QStringLiteral("D_PER_ID"), perId);
    l.open();
    while (l.next()) {
        ReceiptLine line;
        line.name = l.value(0).toString();
        line.unit = l.value(1).toString();
        line.quantity = l.value(2).toDouble();
        line.price = l.value(3).toDouble();
        line.amount = l.value(4).toDouble();
        line.discountPercent = l.value(5).toDouble();
        line.discount = l.value(6).toDouble();
        r.subtotal += line.amount;
        r.discount += line.discount;
        r.total += l.value(9).toDouble();
        // Lines with no VAT amount add no entry, so a rate carried only by zero-tax lines is left
        // out of the summary.
        if (l.value(8).toDouble() != 0)
            vatByRate[l.value(7).toDouble()] += l.value(8).toDouble();
        r.lines.push_back(std::move(line));
    }
    for (const auto &[rate, amount] : vatByRate)
        r.vat.push_back({rate, amount});
    return r;
}

bool TDM::mayOpenDrawer()
{
    // Without a signed-in user the drawer stays shut. Otherwise only a CEKMECE value of 1 allows
    // it, and a missing user row comes back null, which toInt turns into 0.
    if (m_user.isEmpty())
        return false;
    return db::fetchOne(Isle, QStringLiteral("SELECT CEKMECE FROM T_KULLANICI WHERE ADI = :D_ADI"),
                        {{QStringLiteral("D_ADI"), m_user}})
               .toInt()
        == 1;
}

void TDM::recordDrawerOpening(int perId)
{
    // Its own transaction: an opening stays recorded when the sale's work is rolled back.
    db::Transaction own(DB);
    own.start();
    // An empty user or till name and a non-positive sale id are stored as NULL, so an opening
    // outside a sale is still recorded.
    db::execute(own,
                QStringLiteral("INSERT INTO T_CEKMECE (ID, ZAMAN, KULLANICI, KASA, PER_ID) "
                               "VALUES (GEN_ID(T_CEKMECE_ID_GEN, 1), CURRENT_TIMESTAMP, :D_KULLANICI, :D_KASA, :D_PER_ID)"),
                {{QStringLiteral("D_KULLANICI"), m_user.isEmpty() ? QVariant() : QVariant(m_user)},
                 {QStringLiteral("D_KASA"), Kasa.isEmpty() ? QVariant() : QVariant(Kasa)},
                 {QStringLiteral("D_PER_ID"), perId > 0 ? QVariant(perId) : QVariant()}});
    own.commit();
}
