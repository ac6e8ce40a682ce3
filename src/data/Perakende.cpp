// The retail sale's operations: barcode entry, quantities, payment, hold and abandoning.

#include "data/U_DB.h"

#include "data/Terazi.h"
#include "platform/ProgramDir.h"
#include "platform/barcode/ScaleBarcode.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Savepoint.h"
#include "platform/dataset/Refusal.h"

#include <QSysInfo>

#include <optional>
#include <utility>

#include <cmath>

namespace {

const QString kNoLines = QStringLiteral("Satış hareketi yok!");
// The quick buttons and the hold say it with a dotless ı; the cashiers know both.
const QString kNoLinesShort = QStringLiteral("Satış hareketı yok");
const QString kClosed = QStringLiteral("Satış kapatılmış!");

// Whole pieces: a half goes to the even neighbour, as the till always counted.
double roundedQuantity(double q)
{
    return std::nearbyint(q);
}

} // namespace

QVariant TDM::saleTotal() const
{
    return QryPerAlt->isActive() ? QryPerAlt->fieldByName("T_GENEL_TUTAR")->value() : QVariant();
}

bool TDM::saleHasLines() const
{
    return QryPerAlt->isActive() && QryPerAlt->fieldByName("T_KAYIT")->asInteger() > 0;
}

bool TDM::saleClosed() const
{
    return Q_Perakende_Baslik->isActive() && !Q_Perakende_Baslik->isEmpty()
        && Q_Perakende_Baslik->fieldByName("TAHSILAT_TURU_ID")->asInteger() == code(PaymentState::Taken);
}

// Paying a paid sale again would count its takings twice; changing it would make the takings
// differ from the lines. Either is refused.
void TDM::refuseClosedSale() const
{
    if (saleClosed())
        throw ds::Refusal(kClosed);
}

void TDM::settleSale()
{
    if (Q_PH->isActive())
        Q_PH->checkBrowseMode();
}

void TDM::closeSale(const SalePayment &payment)
{
    refuseClosedSale();
    // A cell typed but not yet stored belongs to the sale being paid.
    settleSale();
    if (!saleHasLines())
        throw ds::Refusal(kNoLines);
    ds::DataSet *h = Q_Perakende_Baslik;
    h->edit();
    if (payment.closes)
        h->fieldByName("TAHSILAT_TURU_ID")->setAsInteger(code(PaymentState::Taken));
    h->fieldByName("TAHSILAT_TURU")->setAsString(payment.kind);
    if (payment.cash)
        h->fieldByName("KASA_TUTAR")->setValue(*payment.cash);
    if (payment.card)
        h->fieldByName("POS_TUTAR")->setValue(*payment.card);
    if (payment.given)
        h->fieldByName("NAKIT_VERILEN")->setValue(*payment.given);
    if (payment.change)
        h->fieldByName("PARA_USTU")->setValue(*payment.change);
    const int paid = h->fieldByName("PER_ID")->asInteger();
    save(h);
    m_lastPaidSale = paid;
    releaseSale();
    h->append();
    h->post();
    m_documentState = DocumentUnsaved;
    emit salePaid(paid);
}

void TDM::scanBarcode(const QString &barcode)
{
    if (barcode.isEmpty())
        throw ds::Refusal(QStringLiteral("Lütfen barkod numarasını giriniz!"));
    refuseClosedSale();
    settleSale();
    // No card holds a barcode longer than the column (a misread or pasted text); the database
    // would refuse to compare it at all.
    if (const ds::Field *column = Q_PH->findField(QStringLiteral("BARKOD"));
        column && column->size() > 0 && barcode.size() > column->size())
        throw UnknownBarcode();
    // From the card table: through T_STOK the card's balances would be worked out for nothing.
    const QVariant found =
        db::fetchOne(Isle, QStringLiteral("SELECT STOK_ID FROM X_STOK_KART WHERE FRM_ID = :D_FRM_ID AND BARKOD = :D_BARKOD"),
                     {{QStringLiteral("D_FRM_ID"), Q_Firma->fieldByName("FRM_ID")->value()},
                      {QStringLiteral("D_BARKOD"), barcode}});
    if (found.isNull()) {
        addWeighedLine(barcode);
        return;
    }
    const int stokId = found.toInt();

    scanAllOrNothing([&] {
        if (Q_PH->locate(QStringLiteral("STOK_ID"), stokId))
            setCurrentLineQuantity(roundedQuantity(Q_PH->fieldByName("CIKAN")->asFloat()) + 1);
        else
            addSaleLine(stokId);
    });
}

void TDM::scanAllOrNothing(const std::function<void()> &change)
{
    // A lock held by another till can fail the write half way: the sale goes back to where it was.
    const int line = Q_PH->recNo();
    db::Savepoint scan(Isle, QStringLiteral("SATIS_OKUTMA"));
    try {
        change();
        scan.keep();
    } catch (...) {
        if (Q_PH->isEditing())
            Q_PH->cancel();
        scan.rollback();
        Q_PH->close();
        Q_PH->open();
        if (line > 0)
            Q_PH->setRecNo(line);
        throw;
    }
}

void TDM::addWeighedLine(const QString &code)
{
    const barcode::ScaleReading read = barcode::readScaleBarcode(code, readScaleSettings(platform::programDir()));
    if (read.status == barcode::ScaleReading::NotScale)
        throw UnknownBarcode();
    if (read.status == barcode::ScaleReading::BadCheckDigit)
        throw ScanRefused(QStringLiteral("Terazi barkodu hatalı okundu (kontrol hanesi tutmuyor); barkodu yeniden okutun."));
    const QVariant frmId = Q_Firma->fieldByName("FRM_ID")->value();
    // The unique index's own expression, so that the look-up goes through it.
    const QVariant found = db::fetchOne(
        Isle,
        QStringLiteral("SELECT STOK_ID FROM X_STOK_KART WHERE IIF(GRAMAJ = 'True', FRM_ID || ':' || KISA_YOL, NULL) = :D_ANAHTAR"),
        {{QStringLiteral("D_ANAHTAR"), QStringLiteral("%1:%2").arg(frmId.toString()).arg(read.article)}});
    if (found.isNull()) {
        const bool unmarked = !db::fetchOne(Isle,
                                            QStringLiteral("SELECT FIRST 1 STOK_ID FROM X_STOK_KART WHERE FRM_ID = :D_FRM_ID "
                                                           "AND KISA_YOL = :D_KISA_YOL"),
                                            {{QStringLiteral("D_FRM_ID"), frmId}, {QStringLiteral("D_KISA_YOL"), read.article}})
                                    .isNull();
        throw ScanRefused(unmarked ? QStringLiteral("Kısa yol numarası %1 olan kart terazi ürünü değil; barkod eklenmedi.")
                                         .arg(read.article)
                                   : QStringLiteral("Terazi barkodundaki %1 numaralı ürün tanımlı değil; barkod eklenmedi.")
                                         .arg(read.article));
    }

    // Each weighed package is a line of its own, its quantity as the scale weighed it.
    scanAllOrNothing([&] {
        addSaleLine(found.toInt());
        double kg = double(read.value) / 1000.0;
        if (read.price) {
            const double unitPrice = Q_PH->fieldByName("FIYAT")->asFloat();
            if (!(unitPrice > 0))
                throw ScanRefused(QStringLiteral("%1 kartının satış fiyatı yok; fiyatlı terazi barkodu eklenemez.")
                                      .arg(Q_PH->fieldByName("STOK_ADI")->asString()));
            kg = std::round(double(read.value) / 100.0 / unitPrice * 1000.0) / 1000.0;
        }
        // A package of nothing is a misprint, not a sale.
        if (!(kg > 0))
            throw ScanRefused(QStringLiteral("Terazi barkodunda %1 yok; barkod eklenmedi.")
                                  .arg(read.price ? QStringLiteral("fiyat") : QStringLiteral("ağırlık")));
        setCurrentLineQuantity(kg);
    });
}

void TDM::addSaleLine(int stokId)
{
    // The database gives the line its quantity, the stock's copies and the amounts; the lines
    // are read again and the new one posted once, so the server works its amounts out.
    db::execute(Isle,
                QStringLiteral("INSERT INTO T_STOK_HAREKET (STOK_ID, PER_ID, TURU_ID, KDV_ID) "
                               "VALUES (:D_STOK_ID, :D_PER_ID, :D_TURU_ID, :D_KDV_ID)"),
                {{QStringLiteral("D_STOK_ID"), stokId},
                 {QStringLiteral("D_PER_ID"), Q_Perakende_Baslik->fieldByName("PER_ID")->value()},
                 {QStringLiteral("D_TURU_ID"), code(DocKind::Retail)},
                 {QStringLiteral("D_KDV_ID"), Q_Perakende_Baslik->fieldByName("KDV_ID")->value()}});
    Q_PH->close();
    Q_PH->open();
    Q_PH->last();
    Q_PH->edit();
    Q_PH->post();
    m_documentState = DocumentUnsaved;
}

void TDM::setCurrentLineQuantity(double quantity)
{
    Q_PH->edit();
    try {
        Q_PH->fieldByName("CIKAN")->setAsFloat(quantity);
        Q_PH->post();
    } catch (...) {
        if (Q_PH->isEditing())
            Q_PH->cancel();
        throw;
    }
}

void TDM::setSaleQuantity(double quantity)
{
    if (!saleHasLines())
        throw ds::Refusal(kNoLines);
    refuseClosedSale();
    settleSale();
    setCurrentLineQuantity(quantity);
}

void TDM::stepSaleQuantity(int step)
{
    refuseClosedSale();
    settleSale();
    if (!Q_PH->isActive() || Q_PH->isEmpty())
        throw ds::Refusal(kNoLinesShort);
    setCurrentLineQuantity(roundedQuantity(Q_PH->fieldByName("CIKAN")->asFloat()) + step);
}

void TDM::beginSaleLineEdit()
{
    refuseClosedSale();
    if (Q_PH->isActive() && !Q_PH->isEmpty())
        postRow(Q_PH);
}

void TDM::checkSaleLineDelete()
{
    if (!saleHasLines())
        throw ds::Refusal(kNoLines);
}

void TDM::checkSaleForPayment()
{
    if (!saleClosed())
        settleSale();
    if (!saleHasLines())
        throw ds::Refusal(kNoLines);
    refuseClosedSale();
}

void TDM::holdSale()
{
    refuseClosedSale();
    if (!Q_PH->isActive() || Q_PH->isEmpty())
        throw ds::Refusal(kNoLinesShort);
    settleSale();
    ds::DataSet *h = Q_Perakende_Baslik;
    h->edit();
    h->fieldByName("BEKLET")->setAsInteger(1);
    h->fieldByName("TAHSILAT_TURU")->setAsString(QStringLiteral("Bekliyor..."));
    save(h);
    releaseSale();
    m_documentState = DocumentSaved;
}

bool TDM::saleHeld() const
{
    const ds::DataSet *h = Q_Perakende_Baslik;
    return h->isActive() && !h->isEmpty() && h->fieldByName("BEKLET")->asInteger() == 1;
}

void TDM::keepHeldSale()
{
    settleSale();
    ds::DataSet *h = Q_Perakende_Baslik;
    save(h->isEditing() ? h : nullptr);
    releaseSale();
    m_documentState = DocumentSaved;
}

void TDM::abandonSale()
{
    releaseSale();
    if (Q_PH->isEditing())
        Q_PH->cancel();
    if (Q_Perakende_Baslik->isEditing())
        Q_Perakende_Baslik->cancel();
    abandon();
    Q_Perakende_Baslik->close();
    Q_Perakende_Baslik->open();
    Q_PH->close();
    Q_PH->open();
    Q_Perakende_Baslik->last();
    m_documentState = DocumentSaved;
}

namespace {

// One short transaction of its own on the till's connection, committed at once.
class ClaimWork {
public:
    explicit ClaimWork(db::Connection &connection) : m_tr(connection) { m_tr.start(); }
    qint64 exec(const QString &sql, const QVariantMap &values)
    {
        db::Query q(m_tr);
        q.prepare(sql);
        for (auto it = values.begin(); it != values.end(); ++it)
            q.setParam(it.key(), it.value());
        q.execute();
        return q.rowsAffected();
    }
    // The till that holds the sale's claim (its name), empty when none holds it.
    std::optional<QString> holder(int perId)
    {
        db::Query q(m_tr);
        q.prepare(QStringLiteral("SELECT KASA FROM X_PERAKENDE_KASA WHERE PER_ID = :D_PER_ID "
                                 "AND BAGLANTI <> CURRENT_CONNECTION"));
        q.setParam(QStringLiteral("D_PER_ID"), perId);
        q.open();
        if (!q.next())
            return std::nullopt;
        return q.value(0).toString();
    }
    void commit() { m_tr.commit(); }

private:
    db::Transaction m_tr;
};

ds::Refusal heldElsewhere(const QString &till)
{
    return ds::Refusal(
        till.isEmpty() ? QStringLiteral("Bu satış şu anda başka bir kasada açık!\rOrada kapatılmadan burada açılamaz.")
                       : QStringLiteral("Bu satış şu anda \"%1\" kasasında açık!\rOrada kapatılmadan burada açılamaz.")
                             .arg(till));
}

} // namespace

void TDM::claimSale()
{
    releaseSale();
    ds::DataSet *h = Q_Perakende_Baslik;
    if (!h->isActive() || h->isEmpty() || saleClosed())
        return;
    const int perId = h->fieldByName(QStringLiteral("PER_ID"))->asInteger();
    const QVariantMap sale{{QStringLiteral("D_PER_ID"), perId}};
    // The claim of a till that is no longer attached (it crashed, lost its network) is void.
    static const QString kVoid = QStringLiteral(
        "DELETE FROM X_PERAKENDE_KASA WHERE PER_ID = :D_PER_ID AND NOT EXISTS "
        "(SELECT 1 FROM MON$ATTACHMENTS A WHERE A.MON$ATTACHMENT_ID = X_PERAKENDE_KASA.BAGLANTI)");
    const QString till = Kasa.isEmpty() ? QSysInfo::machineHostName() : Kasa;
    try {
        ClaimWork work(DB);
        work.exec(kVoid, sale);
        if (const auto other = work.holder(perId))
            throw heldElsewhere(*other);
        // Only a sale the other tills can see needs their refusal: one not committed yet is this
        // till's alone.
        if (work.exec(QStringLiteral("MERGE INTO X_PERAKENDE_KASA K USING (SELECT PER_ID FROM T_PERAKENDE_BASLIK "
                                     "WHERE PER_ID = :D_PER_ID) H ON K.PER_ID = H.PER_ID "
                                     "WHEN MATCHED THEN UPDATE SET BAGLANTI = CURRENT_CONNECTION, KASA = :D_KASA "
                                     "WHEN NOT MATCHED THEN INSERT (PER_ID, BAGLANTI, KASA) "
                                     "VALUES (H.PER_ID, CURRENT_CONNECTION, :D_KASA)"),
                      {{QStringLiteral("D_PER_ID"), perId}, {QStringLiteral("D_KASA"), till.left(30)}})
            == 0)
            return;
        work.commit();
    } catch (const db::DbError &e) {
        // Two tills claiming at the same moment: the one that came second is told who won.
        if (e.kind() != db::DbError::Kind::Locked && e.kind() != db::DbError::Kind::Duplicate)
            throw;
        ClaimWork again(DB);
        throw heldElsewhere(again.holder(perId).value_or(QString()));
    }
    m_claimedSale = perId;
}

void TDM::releaseSale()
{
    const int perId = std::exchange(m_claimedSale, 0);
    if (perId == 0)
        return;
    try {
        ClaimWork work(DB);
        work.exec(QStringLiteral("DELETE FROM X_PERAKENDE_KASA WHERE PER_ID = :D_PER_ID AND BAGLANTI = CURRENT_CONNECTION"),
                  {{QStringLiteral("D_PER_ID"), perId}});
        work.commit();
    } catch (const db::DbError &) {
        // Without a connection the claim is void anyway.
    }
}

namespace {

// Money to the kuruş.
double kurus(double amount)
{
    return std::round(amount * 100) / 100;
}

} // namespace

TDM::PaymentSplit TDM::splitPayment(PaymentWay way, double typedCash) const
{
    PaymentSplit s;
    s.total = kurus(saleTotal().toDouble());
    const double cash = kurus(typedCash);
    switch (way) {
    case PaymentWay::Cash:
        s.cash = s.total;
        s.payment = {QStringLiteral("Nakit"), true, saleTotal(), std::nullopt};
        break;
    case PaymentWay::Card:
        s.card = s.total;
        s.payment = {QStringLiteral("Kart"), true, std::nullopt, saleTotal()};
        break;
    case PaymentWay::CashWithChange:
        s.cash = s.total;
        s.change = kurus(cash - s.total);
        s.possible = cash >= s.total;
        s.payment = {QStringLiteral("Nakit"), true, saleTotal(), std::nullopt, cash, s.change};
        break;
    case PaymentWay::Partial:
        s.cash = cash;
        s.card = kurus(s.total - cash);
        // Negative cash would put more than the total on the card.
        s.possible = cash >= 0 && cash <= s.total;
        s.payment = {QStringLiteral("Kısmı"), true, cash, s.card};
        break;
    }
    return s;
}

void TDM::paySale(PaymentWay way, double typedCash)
{
    settleSale();
    const PaymentSplit split = splitPayment(way, typedCash);
    if (!split.possible)
        throw ds::Refusal(QStringLiteral("Hata var!"));
    closeSale(split.payment);
}

TDM::Closing TDM::saleClosing() const
{
    // A held sale taken up again stays held: what the cashier added to it is kept with it, as it
    // would be with "Satış Beklet", never left for a later rollback to drop.
    if (saleHeld())
        return Closing::Leave;
    if (m_documentState == DocumentSaved)
        return Closing::Nothing;
    if (m_documentState == DocumentUnsaved && saleHasLines())
        return Closing::AskThenLeave;
    return Closing::Leave;
}

void TDM::leaveSale()
{
    if (saleHeld())
        keepHeldSale();
    else
        abandonSale();
}

void TDM::deleteSale()
{
    removeAndSave(Q_Perakende_Baslik);
    m_documentState = DocumentSaved;
}

void TDM::startSale()
{
    Q_Perakende_Baslik->append();
    Q_Perakende_Baslik->post();
    m_documentState = DocumentUnsaved;
}

void TDM::reviewSale()
{
    claimSale();
    m_documentState = DocumentSaved;
}
