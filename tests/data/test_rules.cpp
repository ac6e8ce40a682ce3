// The rules the database keeps by itself: line completion and amounts, header defaults and
// copies, stock balances and cascades, checked through plain statements as any client writes.

#include "TestDatabase.h"

#include "platform/dataset/DataSet.h"
#include "platform/db/DbError.h"

#include <gtest/gtest.h>

#include <QDate>

#include <tuple>

namespace {

class Rules : public ::testing::Test {
protected:
    TestDatabase t;

    int stock(const QVariantMap &values)
    {
        QVariantMap v{{"FRM_ID", 1}, {"STOK_ADI", "ÇAY"}, {"STOK_KODU", "STK1"}, {"BIRIM", "ADET"},
                      {"GRUBU", "GENEL"}, {"BARKOD", "8690000000001"}, {"KDV", 18.0},
                      {"ISKONTO", 0.0}, {"ALIS_FIYATI", 100.0}, {"SATIS_FIYATI", 118.0},
                      {"ALIS_KDV", "False"}, {"SATIS_KDV", "True"}};
        for (auto it = values.begin(); it != values.end(); ++it)
            v[it.key()] = it.value();
        return t.scalar("INSERT INTO T_STOK (FRM_ID, STOK_ADI, STOK_KODU, BIRIM, GRUBU, BARKOD, KDV, ISKONTO, "
                        "ALIS_FIYATI, SATIS_FIYATI, ALIS_KDV, SATIS_KDV) VALUES (:FRM_ID, :STOK_ADI, :STOK_KODU, "
                        ":BIRIM, :GRUBU, :BARKOD, :KDV, :ISKONTO, :ALIS_FIYATI, :SATIS_FIYATI, :ALIS_KDV, "
                        ":SATIS_KDV) RETURNING STOK_ID", v).toInt();
    }

    int header(int turuId, const QVariantMap &extra = {})
    {
        static const char *turu[] = {"", "Alış", "Satış İade", "Satış", "Alış İade"};
        QVariantMap v{{"TURU_ID", turuId}, {"TURU", QString::fromUtf8(turu[turuId])}, {"KDV_ID", QVariant()},
                      {"CARI_ADI", QVariant()}, {"TARIH", QDate(2026, 12, 1)}, {"FIS_NO", "F-1"}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            v[it.key()] = it.value();
        return t.scalar("INSERT INTO T_STOK_BASLIK (FRM_ID, TARIH, FIS_NO, TURU_ID, TURU, KDV_ID, CARI_ADI) "
                        "VALUES (1, :TARIH, :FIS_NO, :TURU_ID, :TURU, :KDV_ID, :CARI_ADI) RETURNING BASLIK_ID", v).toInt();
    }

    int sale()
    {
        return t.scalar("INSERT INTO T_PERAKENDE_BASLIK (FRM_ID, TARIH, SAAT, TURU_ID, TURU, FIS_NO) "
                        "VALUES (1, '2026-12-13', '10:00', 5, 'Perakende', 'P-42') RETURNING PER_ID").toInt();
    }

    // Inserts a line with just the columns given; returns its SN.
    int line(const QVariantMap &values)
    {
        QStringList cols, params;
        for (auto it = values.begin(); it != values.end(); ++it) {
            cols << it.key();
            params << ":" + it.key();
        }
        return t.scalar(QStringLiteral("INSERT INTO T_STOK_HAREKET (%1) VALUES (%2) RETURNING SN")
                            .arg(cols.join(", "), params.join(", ")), values).toInt();
    }

    QVariantMap lineRow(int sn) { return t.row("SELECT * FROM T_STOK_HAREKET WHERE SN = :SN", {{"SN", sn}}); }
    QVariantMap stockRow(int id) { return t.row("SELECT * FROM T_STOK WHERE STOK_ID = :ID", {{"ID", id}}); }
};

void expectAmounts(const QVariantMap &row, const QVariantMap &expected, const std::string &label)
{
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        if (it.value().typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(row.value(it.key()).toDouble(), it.value().toDouble()) << label << " " << it.key().toStdString();
        else
            EXPECT_EQ(row.value(it.key()), it.value()) << label << " " << it.key().toStdString();
    }
}

} // namespace

TEST_F(Rules, LineAmountsInBothVatModesWithDiscount)
{
    const int s = stock({});
    struct Case {
        const char *label;
        int turuId, kdvId;
        double q, p, iskonto, kdv;
        QVariantMap expected;
    } cases[] = {
        {"excluded", 1, 1, 3, 10.5, 10, 18,
         {{"FATURA_FIYAT", 10.5}, {"FATURA_TUTAR", 31.5}, {"TUTAR", 31.5}, {"ISKONTO_TUTAR", 3.15},
          {"ARA_TUTAR", 28.35}, {"KDV_TUTAR", 5.1}, {"GENEL_TUTAR", 33.45}, {"KDV_TURU", "Hariç"}}},
        {"included", 3, 2, 3, 11.8, 10, 18,
         {{"TUTAR", 35.4}, {"GENEL_TUTAR", 31.86}, {"ARA_TUTAR", 27.0}, {"KDV_TUTAR", 4.86},
          {"ISKONTO_TUTAR", 3.0}, {"FATURA_TUTAR", 30.0}, {"FATURA_FIYAT", 10.0}, {"KDV_TURU", "Dahil"}}},
        // A shelf price that includes VAT is exactly what the customer pays.
        {"included, odd", 3, 2, 7, 9.99, 0, 8,
         {{"GENEL_TUTAR", 69.93}, {"ARA_TUTAR", 64.75}, {"KDV_TUTAR", 5.18}, {"FATURA_TUTAR", 64.75}}},
        // Half a kuruş rounds away from zero although 1.005 is held a hair below it.
        {"half kurus", 1, 1, 1, 1.005, 0, 0, {{"FATURA_TUTAR", 1.01}, {"GENEL_TUTAR", 1.01}}},
        {"half kurus of VAT", 1, 1, 1, 0.5, 0, 1, {{"KDV_TUTAR", 0.01}, {"GENEL_TUTAR", 0.51}}},
        {"negative quantity", 1, 1, -2, 1.005, 0, 0, {{"FATURA_TUTAR", -2.01}}},
    };
    for (const Case &c : cases) {
        const char *qty = c.turuId == 3 ? "CIKAN" : "GIREN";
        const int h = header(c.turuId, {{"KDV_ID", c.kdvId}});
        const int sn = line({{"BASLIK_ID", h}, {"STOK_ID", s}, {"TURU_ID", c.turuId}, {qty, c.q},
                             {"FIYAT", c.p}, {"ISKONTO", c.iskonto}, {"KDV", c.kdv}});
        expectAmounts(lineRow(sn), c.expected, c.label);
        // An update recomputes: double the quantity, amounts follow.
        t.exec(QStringLiteral("UPDATE T_STOK_HAREKET SET %1 = %1 * 2 WHERE SN = :SN").arg(qty), {{"SN", sn}});
        EXPECT_GT(std::abs(lineRow(sn).value("GENEL_TUTAR").toDouble()),
                  std::abs(c.expected.value("GENEL_TUTAR", 0.0).toDouble())) << c.label;
    }
}

TEST_F(Rules, DefaultsFromTheStockCardByKindAndVatMode)
{
    // Purchase price 100 without VAT, sale price 118 with VAT, VAT 18 %, sales discount 5 %.
    const int s = stock({{"ISKONTO", 5.0}});
    const int sat = sale();
    struct Case {
        int turuId, kdvId;
        double fiyat, iskonto;
    } cases[] = {
        {1, 1, 100, 0}, {1, 2, 118, 0}, {4, 1, 100, 0}, {6, 2, 118, 0},
        {3, 1, 100, 5}, {3, 2, 118, 5}, {2, 1, 100, 0}, {5, 2, 118, 5}, {5, 1, 100, 5},
    };
    for (const Case &c : cases) {
        QVariantMap v{{"STOK_ID", s}, {"TURU_ID", c.turuId}, {"KDV_ID", c.kdvId}};
        if (c.turuId == 5)
            v["PER_ID"] = sat;
        else if (c.turuId != 6)
            v["BASLIK_ID"] = header(c.turuId, {{"KDV_ID", c.kdvId}});
        const QVariantMap r = lineRow(line(v));
        const std::string label = "kind " + std::to_string(c.turuId) + " mode " + std::to_string(c.kdvId);
        EXPECT_DOUBLE_EQ(r.value("FIYAT").toDouble(), c.fiyat) << label;
        EXPECT_DOUBLE_EQ(r.value("KDV").toDouble(), 18.0) << label;
        EXPECT_DOUBLE_EQ(r.value("ISKONTO").toDouble(), c.iskonto) << label;
        EXPECT_EQ(r.value("REC_ID").toInt(), 1) << label;
    }
    // What the user typed wins over the card.
    const int h = header(1, {{"KDV_ID", 1}});
    const QVariantMap r = lineRow(line({{"BASLIK_ID", h}, {"STOK_ID", s}, {"GIREN", 1.0}, {"FIYAT", 7.0},
                                        {"KDV", 8.0}, {"ISKONTO", 0.0}}));
    EXPECT_DOUBLE_EQ(r.value("FIYAT").toDouble(), 7.0);
    EXPECT_DOUBLE_EQ(r.value("KDV").toDouble(), 8.0);
}

TEST_F(Rules, LinesCopyFromCardAndOwnerAndFollowHeaderChanges)
{
    t.exec("INSERT INTO T_CARI (CARI_KODU, CARI_ADI, FRM_ID, VERGI_NO, VERGI_DAIRESI, ADRES, ADRES2) "
           "VALUES ('C1', 'ŞAHİN GIDA', 1, '123', 'KADIKÖY', 'Adres 1', 'Adres 2')");
    const int cari = t.scalar("SELECT CARI_ID FROM T_CARI").toInt();
    const int s = stock({});
    const int h = header(3, {{"CARI_ADI", QStringLiteral("ŞAHİN GIDA")}, {"KDV_ID", 1}});
    // The program passes the owner, the stock and the quantity; kind and VAT mode come from the header.
    const int sn = line({{"BASLIK_ID", h}, {"STOK_ID", s}, {"CIKAN", 2.0}});
    expectAmounts(lineRow(sn),
                  {{"FRM_ID", 1}, {"STOK_KODU", "STK1"}, {"STOK_ADI", QStringLiteral("ÇAY")}, {"BIRIM", "ADET"},
                   {"GRUBU", "GENEL"}, {"BARKOD", "8690000000001"}, {"TARIH", QDate(2026, 12, 1)},
                   {"FIS_NO", "F-1"}, {"TURU", QStringLiteral("Satış")}, {"TURU_ID", 3}, {"KDV_ID", 1},
                   {"KDV_TURU", QStringLiteral("Hariç")}, {"CARI_ID", cari}, {"CARI_KODU", "C1"},
                   {"CARI_ADI", QStringLiteral("ŞAHİN GIDA")}, {"FIYAT", 100.0}, {"GENEL_TUTAR", 236.0}},
                  "copies");

    t.exec("UPDATE T_STOK_BASLIK SET TARIH = '2026-12-24', FIS_NO = 'F-2', TURU = 'İptal', CARI_ADI = NULL "
           "WHERE BASLIK_ID = :H", {{"H", h}});
    expectAmounts(lineRow(sn),
                  {{"TARIH", QDate(2026, 12, 24)}, {"FIS_NO", "F-2"}, {"TURU", QStringLiteral("İptal")},
                   {"CARI_ID", QVariant()}, {"CARI_ADI", QVariant()}, {"GENEL_TUTAR", 236.0}},
                  "after header change");

    // A retail line gets one piece by default, and the sale's number and date.
    const int per = sale();
    const QVariantMap r = lineRow(line({{"STOK_ID", s}, {"PER_ID", per}, {"TURU_ID", 5}, {"KDV_ID", 2}}));
    expectAmounts(r, {{"CIKAN", 1.0}, {"FIS_NO", "P-42"}, {"TURU", "Perakende"}, {"TARIH", QDate(2026, 12, 13)},
                      {"GENEL_TUTAR", 118.0}}, "retail");
}

TEST_F(Rules, HeaderDefaultsAndAccountCopies)
{
    t.exec("UPDATE T_AYAR SET ALIS_KDV_TF = 'False', SATIS_KDV_TF = 'True', PERAKENDE_KDV_TF = 'False'");
    struct Case {
        int turuId, kdvId;
        const char *kdvTuru;
    } cases[] = {{1, 1, "Hariç"}, {2, 1, "Hariç"}, {3, 2, "Dahil"}, {4, 2, "Dahil"}};
    for (const Case &c : cases) {
        const QVariantMap r = t.row("SELECT * FROM T_STOK_BASLIK WHERE BASLIK_ID = :H", {{"H", header(c.turuId)}});
        EXPECT_EQ(r.value("KDV_ID").toInt(), c.kdvId) << c.turuId;
        EXPECT_EQ(r.value("KDV_TURU").toString(), QString::fromUtf8(c.kdvTuru)) << c.turuId;
        EXPECT_EQ(r.value("REC_ID").toInt(), 1) << c.turuId;
    }
    const int per = sale();
    EXPECT_EQ(t.scalar("SELECT KDV_ID FROM T_PERAKENDE_BASLIK WHERE PER_ID = :P", {{"P", per}}).toInt(), 1);

    // The VAT mode follows its text when the user changes it.
    const int h = header(1);
    t.exec("UPDATE T_STOK_BASLIK SET KDV_TURU = 'Dahil' WHERE BASLIK_ID = :H", {{"H", h}});
    EXPECT_EQ(t.scalar("SELECT KDV_ID FROM T_STOK_BASLIK WHERE BASLIK_ID = :H", {{"H", h}}).toInt(), 2);
    t.exec("UPDATE T_PERAKENDE_BASLIK SET KDV_TURU = 'Dahil' WHERE PER_ID = :P", {{"P", per}});
    EXPECT_EQ(t.scalar("SELECT KDV_ID FROM T_PERAKENDE_BASLIK WHERE PER_ID = :P", {{"P", per}}).toInt(), 2);

    // Two accounts of one name: the lowest key wins; an unknown name empties the details.
    t.exec("INSERT INTO T_CARI (CARI_ID, CARI_KODU, CARI_ADI, FRM_ID, VERGI_DAIRESI) VALUES (20, 'B', 'AYNI', 1, 'İKİNCİ')");
    t.exec("INSERT INTO T_CARI (CARI_ID, CARI_KODU, CARI_ADI, FRM_ID, VERGI_DAIRESI) VALUES (10, 'A', 'AYNI', 1, 'BİRİNCİ')");
    t.exec("UPDATE T_STOK_BASLIK SET CARI_ADI = 'AYNI' WHERE BASLIK_ID = :H", {{"H", h}});
    QVariantMap r = t.row("SELECT * FROM T_STOK_BASLIK WHERE BASLIK_ID = :H", {{"H", h}});
    EXPECT_EQ(r.value("CARI_ID").toInt(), 10);
    EXPECT_EQ(r.value("VARGI_DAIRESI").toString(), QStringLiteral("BİRİNCİ"));
    t.exec("UPDATE T_STOK_BASLIK SET CARI_ADI = 'YOK BÖYLE' WHERE BASLIK_ID = :H", {{"H", h}});
    r = t.row("SELECT * FROM T_STOK_BASLIK WHERE BASLIK_ID = :H", {{"H", h}});
    EXPECT_TRUE(r.value("CARI_ID").isNull());
    EXPECT_TRUE(r.value("VARGI_DAIRESI").isNull());
}

// Read as written, and with every stock's sums folded after each change, when the newest prices
// come from the row the fold left.
class BalancesRead : public Rules, public ::testing::WithParamInterface<bool> {
protected:
    void settle()
    {
        if (GetParam())
            t.exec("EXECUTE PROCEDURE P_STOK_TOPLAM_KATLA(NULL)");
    }
};

TEST_P(BalancesRead, FollowEveryChangeOfLines)
{
    const int s = stock({});
    const int other = stock({{"BARKOD", "2"}, {"STOK_KODU", "STK2"}});
    const int alis = header(1, {{"KDV_ID", 1}});
    const int satis = header(3, {{"KDV_ID", 1}});
    auto balances = [&](int id) {
        const QVariantMap r = stockRow(id);
        return std::vector<double>{r["GIREN"].toDouble(), r["CIKAN"].toDouble(), r["BAKIYE"].toDouble(),
                                   r["DEVIR"].toDouble(), r["BIRIM_MALIYET"].toDouble()};
    };

    const int p1 = line({{"BASLIK_ID", alis}, {"STOK_ID", s}, {"GIREN", 10.0}, {"FIYAT", 5.0}});
    line({{"STOK_ID", s}, {"TURU_ID", 6}, {"GIREN", 4.0}, {"FIYAT", 2.0}, {"KDV_ID", 1}, {"FIS_NO", "Devir"}});
    const int s1 = line({{"BASLIK_ID", satis}, {"STOK_ID", s}, {"CIKAN", 3.0}, {"FIYAT", 9.0}});
    settle();
    // In 14, out 3, opening 4; cost (50 + 8) / 14.
    EXPECT_EQ(balances(s), (std::vector<double>{14, 3, 11, 4, 58.0 / 14}));
    QVariantMap card = stockRow(s);
    EXPECT_DOUBLE_EQ(card["SON_ALIS"].toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(card["SON_SATIS"].toDouble(), 9.0);
    // The sale took the unit cost of its moment and its profit.
    EXPECT_DOUBLE_EQ(lineRow(s1)["ALIS_FIYATI"].toDouble(), 58.0 / 14);
    EXPECT_DOUBLE_EQ(lineRow(s1)["KAR"].toDouble(), 14.57);  // 27 - 3 * 4.142857...
    EXPECT_DOUBLE_EQ(lineRow(s1)["BIRIM_MALIYET"].toDouble(), 58.0 / 14);

    // Quantity changed, a newer purchase, a cancelled sale.
    t.exec("UPDATE T_STOK_HAREKET SET GIREN = 20 WHERE SN = :SN", {{"SN", p1}});
    const int p2 = line({{"BASLIK_ID", alis}, {"STOK_ID", s}, {"GIREN", 1.0}, {"FIYAT", 6.0}});
    t.exec("UPDATE T_STOK_HAREKET SET REC_ID = 2 WHERE SN = :SN", {{"SN", s1}});
    settle();
    EXPECT_EQ(balances(s), (std::vector<double>{25, 0, 25, 4, (100.0 + 8 + 6) / 25}));
    EXPECT_DOUBLE_EQ(stockRow(s)["SON_ALIS"].toDouble(), 6.0);
    EXPECT_TRUE(stockRow(s)["SON_SATIS"].isNull());

    // A line moved to another stock leaves one and reaches the other.
    t.exec("UPDATE T_STOK_HAREKET SET STOK_ID = :O WHERE SN = :SN", {{"O", other}, {"SN", p2}});
    settle();
    EXPECT_EQ(balances(s), (std::vector<double>{24, 0, 24, 4, 108.0 / 24}));
    EXPECT_EQ(balances(other), (std::vector<double>{1, 0, 1, 0, 6}));
    EXPECT_DOUBLE_EQ(stockRow(s)["SON_ALIS"].toDouble(), 5.0);
    EXPECT_EQ(lineRow(p2)["STOK_KODU"].toString(), "STK2");

    // Only the price of the newest purchase changes (no quantity, so no amount either).
    const int p3 = line({{"BASLIK_ID", alis}, {"STOK_ID", s}, {"GIREN", 0.0}, {"FIYAT", 7.0}});
    settle();
    t.exec("UPDATE T_STOK_HAREKET SET FIYAT = 8 WHERE SN = :SN", {{"SN", p3}});
    settle();
    EXPECT_DOUBLE_EQ(stockRow(s)["SON_ALIS"].toDouble(), 8.0);
    t.exec("DELETE FROM T_STOK_HAREKET WHERE SN = :SN", {{"SN", p3}});
    settle();
    EXPECT_DOUBLE_EQ(stockRow(s)["SON_ALIS"].toDouble(), 5.0);

    // Deleted, while the stock card is open with the balances it read before.
    ds::DataSet shown(t.transaction());
    shown.sql() << QStringLiteral("select * from T_STOK WHERE STOK_ID = :STOK_ID");
    shown.setTableName(QStringLiteral("T_STOK"));
    shown.setParam(QStringLiteral("STOK_ID"), s);
    shown.open();
    shown.edit();
    t.exec("DELETE FROM T_STOK_HAREKET WHERE SN = :SN", {{"SN", p1}});
    settle();
    EXPECT_EQ(balances(s), (std::vector<double>{4, 0, 4, 4, 2}));

    // The card posted back with those earlier balances keeps the right ones.
    shown.fieldByName(QStringLiteral("STOK_ADI"))->setAsString(QStringLiteral("YEŞİL ÇAY"));
    shown.post();
    EXPECT_EQ(balances(s), (std::vector<double>{4, 0, 4, 4, 2}));
    EXPECT_DOUBLE_EQ(shown.fieldByName(QStringLiteral("BAKIYE"))->asFloat(), 4.0);
    EXPECT_EQ(stockRow(s)["STOK_ADI"].toString(), QStringLiteral("YEŞİL ÇAY"));
    EXPECT_TRUE(stockRow(s)["SON_ALIS"].isNull());  // its purchases are gone
}

INSTANTIATE_TEST_SUITE_P(Rules, BalancesRead, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &i) { return i.param ? "FoldedAfterEachChange" : "AsWritten"; });

// Balances are running sums folded now and then into one row per stock. A line write never folds
// (no commit or wait on its path); a fold takes what its transaction sees, its own pending rows
// included, and is kept or undone with that transaction's work. When another connection holds one
// of the rows the fold leaves the stock alone instead of waiting or failing; the balance reads the
// same throughout.
TEST_F(Rules, FoldingRunningSumsGoesWithItsTransactionAndNeverWaits)
{
    const int s = stock({});
    const int h = header(1, {{"KDV_ID", 1}});
    auto rows = [&] { return t.scalar("SELECT COUNT(*) FROM X_STOK_TOPLAM WHERE STOK_ID = :S", {{"S", s}}).toInt(); };
    auto balance = [&] { return stockRow(s)["BAKIYE"].toDouble(); };
    // Each committed transaction leaves a row of its own; the lines of one transaction share
    // the row it wrote.
    t.transaction().commitRetaining();
    for (int i = 0; i < 40; ++i) {
        line({{"BASLIK_ID", h}, {"STOK_ID", s}, {"GIREN", 1.5}, {"FIYAT", 2.0}});
        t.transaction().commitRetaining();
    }
    for (int i = 0; i < 8; ++i)
        line({{"BASLIK_ID", h}, {"STOK_ID", s}, {"GIREN", 1.5}, {"FIYAT", 2.0}});
    EXPECT_EQ(rows(), 42);  // the card's own row, one per committed line, one for the pending lines
    EXPECT_DOUBLE_EQ(balance(), 72.0);

    // Another till holds the committed rows (as a fold of its own would).
    db::Connection other;
    other.open(t.params());
    db::Transaction otherTr(other);
    otherTr.start();
    EXPECT_GE(execIn(otherTr, "DELETE FROM X_STOK_TOPLAM WHERE STOK_ID = :S", {{"S", s}}), 1);
    EXPECT_NO_THROW(t.exec("EXECUTE PROCEDURE P_STOK_TOPLAM_KATLA(:S)", {{"S", s}}));
    EXPECT_EQ(rows(), 42);
    otherTr.rollback();
    // Another till folds the stock for the first time: its new lock row is not committed yet.
    otherTr.start();
    execIn(otherTr, "INSERT INTO X_STOK_KATLAMA (STOK_ID) VALUES (:S)", {{"S", s}});
    EXPECT_NO_THROW(t.exec("EXECUTE PROCEDURE P_STOK_TOPLAM_KATLA(:S)", {{"S", s}}));
    EXPECT_EQ(rows(), 42);
    otherTr.rollback();

    // The stocks this connection wrote are folded, its pending rows with the committed ones.
    t.exec("EXECUTE PROCEDURE P_STOK_TOPLAM_KATLA_DEGISEN");
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(t.scalar("SELECT KART FROM X_STOK_TOPLAM WHERE STOK_ID = :S", {{"S", s}}).toInt(), 1);
    EXPECT_DOUBLE_EQ(balance(), 72.0);
    EXPECT_DOUBLE_EQ(stockRow(s)["BIRIM_MALIYET"].toDouble(), 2.0);
    t.transaction().commitRetaining();

    // Undone with the work it folded.
    line({{"BASLIK_ID", h}, {"STOK_ID", s}, {"GIREN", 1.5}, {"FIYAT", 2.0}});
    t.exec("EXECUTE PROCEDURE P_STOK_TOPLAM_KATLA(NULL)");
    EXPECT_EQ(rows(), 1);
    EXPECT_DOUBLE_EQ(balance(), 73.5);
    t.transaction().rollbackRetaining();
    EXPECT_EQ(rows(), 1);
    EXPECT_DOUBLE_EQ(balance(), 72.0);
    EXPECT_DOUBLE_EQ(runElsewhere(t.params(), "SELECT BAKIYE FROM T_STOK WHERE STOK_ID = :S", {{"S", s}}).toDouble(), 72.0);
}

TEST_F(Rules, RepeatedSmallQuantitiesLeaveNoBinaryDust)
{
    const int s = stock({});
    const int h = header(1, {{"KDV_ID", 1}});
    QList<int> lines;
    for (int i = 0; i < 10; ++i)
        lines << line({{"BASLIK_ID", h}, {"STOK_ID", s}, {"GIREN", 0.1}, {"FIYAT", 1.0}});
    EXPECT_EQ(stockRow(s)["BAKIYE"].toDouble(), 1.0);
    for (int sn : lines)
        t.exec("DELETE FROM T_STOK_HAREKET WHERE SN = :SN", {{"SN", sn}});
    EXPECT_EQ(stockRow(s)["BAKIYE"].toDouble(), 0.0);
    EXPECT_EQ(stockRow(s)["BIRIM_MALIYET"].toDouble(), 0.0);
}

TEST_F(Rules, DeletingAnOwnerDeletesItsLines)
{
    const int s = stock({});
    const int keep = stock({{"BARKOD", "2"}});
    const int h = header(1, {{"KDV_ID", 1}});
    const int per = sale();
    line({{"BASLIK_ID", h}, {"STOK_ID", s}, {"GIREN", 5.0}});
    line({{"BASLIK_ID", h}, {"STOK_ID", keep}, {"GIREN", 7.0}});
    line({{"PER_ID", per}, {"STOK_ID", keep}, {"TURU_ID", 5}});
    auto count = [&](const char *where) {
        return t.scalar(QStringLiteral("SELECT COUNT(*) FROM T_STOK_HAREKET WHERE %1").arg(where)).toInt();
    };

    t.exec("DELETE FROM T_PERAKENDE_BASLIK WHERE PER_ID = :P", {{"P", per}});
    EXPECT_EQ(count("PER_ID IS NOT NULL"), 0);
    EXPECT_DOUBLE_EQ(stockRow(keep)["BAKIYE"].toDouble(), 7.0);

    t.exec("DELETE FROM T_STOK WHERE STOK_ID = :S", {{"S", s}});
    EXPECT_EQ(count("1 = 1"), 1);

    t.exec("DELETE FROM T_STOK_BASLIK WHERE BASLIK_ID = :H", {{"H", h}});
    EXPECT_EQ(count("1 = 1"), 0);
    EXPECT_DOUBLE_EQ(stockRow(keep)["BAKIYE"].toDouble(), 0.0);
}

TEST_F(Rules, PlainInsertGetsTheNextSnAndSortsLast)
{
    const int s = stock({});
    const int a = line({{"STOK_ID", s}, {"TURU_ID", 6}, {"GIREN", 1.0}});
    const int b = line({{"STOK_ID", s}, {"TURU_ID", 6}, {"GIREN", 1.0}});
    EXPECT_GT(a, 0);
    EXPECT_GT(b, a);
    EXPECT_EQ(t.scalar("SELECT FIRST 1 SN FROM T_STOK_HAREKET ORDER BY SN DESC").toInt(), b);
    EXPECT_EQ(lineRow(b)["TURU"].toString(), "Devir");
}

// A fold replaces a stock's sums whole or not at all, and no balance sum overflows, however large
// the sums rows grow: rows written straight into the sums table stand for a long history.
TEST_F(Rules, FoldOfHugeSumsLosesNoRowAndBalancesStayReadable)
{
    const int s = stock({});
    const int other = stock({{"STOK_KODU", "STK2"}});
    for (const double q : {1e12, 3e15, -1e12, 2.5})
        t.exec("INSERT INTO X_STOK_TOPLAM (STOK_ID, CIKAN, GIREN, MALIYET_MIKTAR, MALIYET_TUTAR) "
               "VALUES (:S, :Q, 1e14, 1e14, 1e16)", {{"S", s}, {"Q", q}});
    const QVariantMap before = stockRow(s);
    EXPECT_DOUBLE_EQ(before["CIKAN"].toDouble(), 3e15 + 2.5);
    EXPECT_DOUBLE_EQ(before["GIREN"].toDouble(), 4e14);
    EXPECT_DOUBLE_EQ(before["BIRIM_MALIYET"].toDouble(), 100.0);

    t.exec("EXECUTE PROCEDURE P_STOK_TOPLAM_KATLA(NULL)");
    EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM X_STOK_TOPLAM WHERE STOK_ID = :S", {{"S", s}}).toInt(), 1);
    EXPECT_EQ(t.scalar("SELECT SUM(KART) FROM X_STOK_TOPLAM").toInt(), 2);  // every card keeps its row
    const QVariantMap after = stockRow(s);
    for (const char *column : {"GIREN", "CIKAN", "BAKIYE", "BIRIM_MALIYET"})
        EXPECT_DOUBLE_EQ(after[column].toDouble(), before[column].toDouble()) << column;
    EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM T_STOK").toInt(), 2);
    EXPECT_EQ(stockRow(other)["BAKIYE"].toDouble(), 0.0);
}

// The limits every path meets, with the sentence the user reads: a line of a document or a sale
// and a card, written by plain statements as any client does.
TEST_F(Rules, QuantityPriceDiscountAndRateLimitsAreRefusedInTurkish)
{
    const int s = stock({});
    const int h = header(3, {{"KDV_ID", 1}});
    const QString quantity = QStringLiteral("Miktar -1.000.000 ile 1.000.000 arasında olmalıdır.");
    const QString price = QStringLiteral("Fiyat en çok 10.000.000 TL olabilir.");
    const QString discount = QStringLiteral("İskonto 0 ile 100 arasında olmalıdır.");
    const QString rate = QStringLiteral("KDV oranı 0 ile 100 arasında olmalıdır.");
    struct Case {
        QVariantMap line;
        QString refusal;  // empty: accepted
    };
    const Case cases[] = {
        {{{"CIKAN", 1e12}}, quantity},
        {{{"CIKAN", -1000001.0}}, quantity},
        {{{"GIREN", 2e6}}, quantity},
        {{{"FIYAT", 1e20}}, price},
        {{{"FIYAT", -1e8}}, price},
        {{{"ISKONTO", 150.0}}, discount},
        {{{"ISKONTO", -1.0}}, discount},
        {{{"KDV", 200.0}}, rate},
        {{{"CIKAN", 1e6}, {"FIYAT", 1e7}, {"ISKONTO", 100.0}, {"KDV", 0.0}}, {}},
        {{{"CIKAN", -1.0}}, {}},
    };
    for (const Case &c : cases) {
        QVariantMap v = c.line;
        v.insert("BASLIK_ID", h);
        v.insert("STOK_ID", s);
        const QString label = QStringList(c.line.keys()).join(",");
        if (c.refusal.isEmpty()) {
            EXPECT_NO_THROW(line(v)) << label.toStdString();
            continue;
        }
        try {
            line(v);
            ADD_FAILURE() << "accepted " << label.toStdString();
        } catch (const db::DbError &e) {
            EXPECT_EQ(e.message(), c.refusal) << label.toStdString();
        }
    }
    // The same refusal when an update gives every line of a sale its discount.
    EXPECT_THROW(t.exec("UPDATE T_STOK_HAREKET SET ISKONTO = 101 WHERE BASLIK_ID = :H", {{"H", h}}), db::DbError);
    EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM T_STOK_HAREKET WHERE ISKONTO > 100").toInt(), 0);

    for (const auto &[column, value, refusal] : {std::tuple{"SATIS_FIYATI", 1e8, price},
                                                  std::tuple{"ISKONTO", 101.0, discount},
                                                  std::tuple{"KDV", -1.0, rate}}) {
        try {
            t.exec(QStringLiteral("UPDATE T_STOK SET %1 = :V WHERE STOK_ID = :S").arg(QLatin1String(column)),
                   {{"V", value}, {"S", s}});
            ADD_FAILURE() << "card accepted " << column;
        } catch (const db::DbError &e) {
            EXPECT_EQ(e.message(), refusal) << column;
        }
    }
}

// A saved document keeps the account data it was saved with: renaming, changing or deleting the
// account later changes nothing on it, however often it is saved or printed again.
TEST_F(Rules, DocumentKeepsItsAccountDataAfterTheAccountChangesOrGoes)
{
    t.exec("INSERT INTO T_CARI (CARI_ID, CARI_KODU, CARI_ADI, FRM_ID, VERGI_NO, VERGI_DAIRESI, ADRES, ADRES2) "
           "VALUES (5, 'C5', 'ALİ VELİ', 1, '1234567890', 'KADIKÖY', 'MODA CAD. 1', 'İSTANBUL')");
    const int h = header(3, {{"CARI_ADI", "ALİ VELİ"}});
    const auto account = [&] {
        return t.row("SELECT CARI_ID, CARI_KODU, VERGI_NO, VARGI_DAIRESI, ADRES, ADRES2 FROM T_STOK_BASLIK "
                     "WHERE BASLIK_ID = :H", {{"H", h}});
    };
    const QVariantMap saved = account();
    EXPECT_EQ(saved.value("VERGI_NO").toString(), "1234567890");
    EXPECT_EQ(saved.value("ADRES2").toString(), QStringLiteral("İSTANBUL"));

    t.exec("UPDATE T_CARI SET CARI_ADI = 'ALİ VELİ LTD', ADRES = 'YENİ ADRES' WHERE CARI_ID = 5");
    t.exec("UPDATE T_STOK_BASLIK SET ACIKLAMA = 'yeniden kaydedildi' WHERE BASLIK_ID = :H", {{"H", h}});
    EXPECT_EQ(account(), saved);
    t.exec("DELETE FROM T_CARI WHERE CARI_ID = 5");
    t.exec("UPDATE T_STOK_BASLIK SET ACIKLAMA = 'yazdırıldı', CARI_ID = NULL, VERGI_NO = NULL WHERE BASLIK_ID = :H",
           {{"H", h}});
    EXPECT_EQ(account(), saved);

    // A name whose account comes later is looked up when the document is saved again.
    const int later = header(3, {{"CARI_ADI", "SONRA GELEN"}});
    EXPECT_TRUE(t.scalar("SELECT CARI_ID FROM T_STOK_BASLIK WHERE BASLIK_ID = :H", {{"H", later}}).isNull());
    t.exec("INSERT INTO T_CARI (CARI_ID, CARI_ADI, FRM_ID, VERGI_NO) VALUES (6, 'SONRA GELEN', 1, '99')");
    t.exec("UPDATE T_STOK_BASLIK SET ACIKLAMA = 'x' WHERE BASLIK_ID = :H", {{"H", later}});
    EXPECT_EQ(t.scalar("SELECT VERGI_NO FROM T_STOK_BASLIK WHERE BASLIK_ID = :H", {{"H", later}}).toString(), "99");
}

// One connection's transactions share its list of stocks to fold: a card's own transaction may
// write a line of a stock for which the document's transaction has written one, both pending.
TEST_F(Rules, TwoTransactionsOfOneConnectionWriteTheSameStock)
{
    const int s = stock({});
    t.transaction().commitRetaining();
    const int h = header(1, {{"KDV_ID", 1}});
    line({{"BASLIK_ID", h}, {"STOK_ID", s}, {"GIREN", 2.0}, {"FIYAT", 3.0}});

    db::Transaction card(t.connection());
    card.start();
    EXPECT_NO_THROW(execIn(card, "INSERT INTO T_STOK_HAREKET (STOK_ID, TURU_ID, GIREN, FIYAT, FIS_NO) "
                                 "VALUES (:S, 6, 5, 3, 'Devir')", {{"S", s}}));
    card.commit();
    t.transaction().commitRetaining();
    EXPECT_DOUBLE_EQ(stockRow(s)["BAKIYE"].toDouble(), 7.0);
    t.exec("EXECUTE PROCEDURE P_STOK_TOPLAM_KATLA_DEGISEN");
    EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM X_STOK_TOPLAM WHERE STOK_ID = :S", {{"S", s}}).toInt(), 1);
    EXPECT_DOUBLE_EQ(stockRow(s)["BAKIYE"].toDouble(), 7.0);
}
