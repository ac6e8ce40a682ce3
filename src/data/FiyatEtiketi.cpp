// Price labels of stock cards, and the in-store barcodes of cards that have none.

#include "data/U_DB.h"

#include "data/Etiket.h"
#include "platform/ProgramDir.h"
#include "platform/barcode/Ean.h"
#include "platform/dataset/Refusal.h"
#include "platform/db/Query.h"

#include <algorithm>

namespace {

// In-store EAN-13 codes: "20", a running number of 10 digits, the check digit. The 2x range is
// the shop's own; 20 is left to no scale by default (27, 28, 29).
const QString kStorePrefix = QStringLiteral("20");

// The longest list of chosen cards one statement takes; beyond it the whole list is printed.
constexpr int kMaxIdsText = 30000;

// Wraps the ids in commas, e.g. {12, 40} gives ",12,40,", so the SQL search for ",4," never
// matches inside ",40,". Beyond 30000 characters, which is several thousand ids, it refuses
// instead.
QString idsText(const QList<int> &ids)
{
    QString text = QStringLiteral(",");
    for (int id : ids)
        text += QString::number(id) + QLatin1Char(',');
    if (text.size() > kMaxIdsText)
        throw ds::Refusal(QStringLiteral("Seçili satır çok fazla; daha az satır seçin ya da listenin tamamını basın."));
    return text;
}

} // namespace

// Returns a derived table of the cards to label and fills `params` for it. Without ids it reuses
// the open stock list's own statement and parameters, so the labels follow whatever that list
// shows. With ids it takes the firm's cards whose id appears in the comma list.
QString TDM::labelCards(const std::optional<QList<int>> &ids, QVariantMap &params) const
{
    if (!ids) {
        if (!Q_Stok->isActive())
            throw ds::Refusal(QStringLiteral("Etiketi basılacak stok listesi açık değil; stok listesini açıp yeniden deneyin."));
        params = Q_Stok->openedParams();
        return QStringLiteral("(%1)").arg(Q_Stok->openedSelect());
    }
    params = {{QStringLiteral("D_IDS"), idsText(*ids)}, {QStringLiteral("D_FRM_ID"), Q_Firma->fieldByName("FRM_ID")->value()}};
    return QStringLiteral("(SELECT * FROM X_STOK_KART WHERE FRM_ID = :D_FRM_ID AND POSITION(',' || STOK_ID || ',' IN :D_IDS) > 0)");
}

int TDM::giveStoreBarcodes(const std::optional<QList<int>> &ids)
{
    QVariantMap params;
    const QString cards = labelCards(ids, params);
    const QVariant frmId = Q_Firma->fieldByName("FRM_ID")->value();
    db::Query without(work());
    // A card counts as lacking a barcode when its barcode is null or empty.
    without.prepare(QStringLiteral("SELECT K.STOK_ID FROM %1 K WHERE COALESCE(K.BARKOD, '') = ''").arg(cards));
    for (auto it = params.begin(); it != params.end(); ++it)
        if (without.hasParam(it.key()))
            without.setParam(it.key(), it.value());
    QList<int> missing;
    for (without.open(); without.next();)
        missing << without.value(0).toInt();
    // Closed before the updates below change the rows it read.
    without.close();
    // With nothing to give, it returns 0 without reopening the list or saving.
    if (missing.isEmpty())
        return 0;
    for (int stokId : missing) {
        QString code;
        do {
            // Each code takes the next generator value, padded with zeros to 10 digits after the
            // prefix, then the EAN check digit: 57 gives "200000000057" plus its check digit, 13
            // digits in all.
            const qint64 n = db::fetchOne(work(), QStringLiteral("SELECT GEN_ID(X_MAGAZA_BARKOD_GEN, 1) FROM RDB$DATABASE")).toLongLong();
            const QString digits = kStorePrefix + QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0'));
            code = digits + QString::number(barcode::eanCheckDigit(digits));
            // A code typed onto a card by hand may already be in the range.
        } while (!db::fetchOne(work(), QStringLiteral("SELECT FIRST 1 STOK_ID FROM X_STOK_KART WHERE FRM_ID = :F AND BARKOD = :B"),
                               {{QStringLiteral("F"), frmId}, {QStringLiteral("B"), code}})
                      .isNull());
        // The loop above has made sure that no card of this firm has the code, so it is set on
        // this card.
        db::execute(work(), QStringLiteral("UPDATE X_STOK_KART SET BARKOD = :B WHERE STOK_ID = :I"),
                    {{QStringLiteral("B"), code}, {QStringLiteral("I"), stokId}});
    }
    // The stock list is reopened to show the new codes and put back on the same record number, or
    // on its last record if the list got shorter.
    if (Q_Stok->isActive()) {
        const int at = Q_Stok->recNo();
        reopen(Q_Stok);
        if (at > 0)
            Q_Stok->setRecNo(std::min(at, Q_Stok->recordCount()));
    }
    save();
    return int(missing.size());
}

rpt::Report *TDM::preparePriceLabels(const std::optional<QList<int>> &ids, bool toPrinter)
{
    QVariantMap params;
    const QString cards = labelCards(ids, params);
    // The label dataset and its report are made on the first call and reused afterwards; the
    // dataset is closed before its statement is replaced.
    if (!Q_Etiket) {
        Q_Etiket = new ds::DataSet(Isle, this);
        Q_Etiket->setObjectName(QStringLiteral("Q_Etiket"));
        r_Etiket = new rpt::Report(this);
        r_Etiket->setDataSet(QStringLiteral("Q_Etiket"), Q_Etiket);
    }
    // With the statement below, a card priced 100 with KDV 20 and not marked 'True' prints at
    // 120.00, and a card of unit 'GR' priced 0.05 a gram gets 50 under "1 kg fiyatı:".
    Q_Etiket->close();
    // The shelf shows what the customer pays: a price not marked as including VAT gets it added,
    // as the till's line rule does (a card whose mark was never set included). Goods
    // sold by weight or volume show the price of one kg or litre as well.
    Q_Etiket->sql() = QStringList{
        QStringLiteral("SELECT L.*, CASE WHEN L.OLCU = 'kg' OR L.OLCU = 'l' THEN L.FIYAT WHEN L.OLCU IN ('g', 'ml') THEN L.FIYAT * 1000 "
                       "WHEN L.GRAMAJ = 'True' THEN L.FIYAT END AS BIRIM_FIYAT, "
                       "CASE WHEN L.OLCU IN ('kg', 'g') OR (L.OLCU = '' AND L.GRAMAJ = 'True') THEN '1 kg fiyatı:' "
                       "WHEN L.OLCU IN ('l', 'ml') THEN '1 litre fiyatı:' END AS BIRIM_FIYAT_ADI FROM ("),
        QStringLiteral("SELECT K.STOK_ID, K.STOK_ADI, K.BIRIM, K.BARKOD, K.GRAMAJ, "
                       "ROUND(IIF(K.SATIS_KDV = 'True', K.SATIS_FIYATI, K.SATIS_FIYATI * (1 + COALESCE(K.KDV, 0) / 100.0)), 2) AS FIYAT, "
                       "CASE WHEN UPPER(K.BIRIM) IN ('KG', 'KİLO', 'KİLOGRAM') THEN 'kg' WHEN UPPER(K.BIRIM) IN ('GR', 'G', 'GRAM') THEN 'g' "
                       "WHEN UPPER(K.BIRIM) IN ('LT', 'L', 'LİTRE') THEN 'l' WHEN UPPER(K.BIRIM) IN ('ML', 'MİLİLİTRE') THEN 'ml' "
                       "ELSE '' END AS OLCU"),
        QStringLiteral("FROM %1 K) L").arg(cards),
    };
    // With chosen ids the labels come out in the order of the id list, because the position of
    // ",id," grows along the list.
    if (ids)
        Q_Etiket->sql() << QStringLiteral("ORDER BY POSITION(',' || L.STOK_ID || ',' IN :D_IDS)");
    for (auto it = params.begin(); it != params.end(); ++it)
        Q_Etiket->setParam(it.key(), it.value());
    Q_Etiket->open();
    // Settings are read afresh on each call, so a changed layout applies from the next print.
    const LabelSettings settings = readLabelSettings(platform::programDir());
    r_Etiket->setTemplate(priceLabelTemplate(settings, toPrinter));
    r_Etiket->prepare();
    return r_Etiket;
}

// Lays out one label as a master-data band. For the label printer the paper is a single label with
// no margins. For A4 the band repeats across `across` columns with the column gap, and its height
// includes the row gap, so each row steps down by label height plus gap.
rpt::ReportTemplate TDM::priceLabelTemplate(const LabelSettings &s, bool toPrinter)
{
    rpt::ReportTemplate t;
    double w, h;
    rpt::Band band;
    band.type = rpt::BandType::MasterData;
    band.dataSet = QStringLiteral("Q_Etiket");
    if (toPrinter) {
        w = s.printerWidth;
        h = s.printerHeight;
        t.paperName = QStringLiteral("Etiket");
        t.paperWidth = w;
        t.paperHeight = h;
        t.marginLeft = t.marginTop = t.marginRight = t.marginBottom = 0;
        band.height = h;
    } else {
        const LabelSheet &l = s.sheet;
        w = l.width;
        h = l.height;
        t.marginLeft = l.marginLeft;
        t.marginTop = l.marginTop;
        // The right margin takes what is left of the template's paper width after the left margin,
        // the labels and the gaps, and never goes below zero.
        t.marginRight = std::max(0.0, t.paperWidth - l.marginLeft - l.across * l.width - (l.across - 1) * l.gapAcross);
        t.marginBottom = 0;
        band.height = l.height + l.gapDown;
        band.columns = l.across;
        band.columnGap = l.gapAcross;
    }
    t.font = rpt::TextStyle{QStringLiteral("DejaVu Sans"), 8};
    auto text = [&](const QString &expr, double left, double top, double width, double height, double points, bool bold,
                    rpt::HAlign align = rpt::HAlign::Left, const QString &format = {}) {
        rpt::ReportObject o;
        o.text = expr;
        o.left = left;
        o.top = top;
        o.width = width;
        o.height = height;
        o.font = rpt::TextStyle{t.font.family, points, bold};
        o.align = align;
        o.format = format;
        band.objects.push_back(o);
    };
    // Type sizes follow the label's height, so a small label stays readable and a large one fills.
    const double pad = 2;
    // Objects are placed in millimetres within the band, 2 mm in from each side.
    const double inner = w - 2 * pad;
    // About 2.27 points per millimetre of line height. On a 37 mm label the name line is 0.16 × 37
    // = 5.92 mm, about 13.4 pt, held to 10; the price line is 8.88 mm, about 20.1 pt, held to 20.
    const double pt = 72.0 / 25.4 / 1.25;  // points of a type that fills a line of 1 mm
    // From top to bottom the label holds the name, then the price at 17% of the height with its
    // unit on the right, the unit price and the date at 42%, and the barcode over the lowest 42%.
    text(QStringLiteral("[Q_Etiket.\"STOK_ADI\"]"), pad, 1, inner, 0.16 * h, std::min(10.0, 0.16 * h * pt), true);
    text(QStringLiteral("[Q_Etiket.\"FIYAT\"] TL"), pad, 0.17 * h, inner * 0.7, 0.24 * h, std::min(20.0, 0.24 * h * pt), true,
         rpt::HAlign::Left, QStringLiteral("%2.2n"));
    text(QStringLiteral("/ [Q_Etiket.\"BIRIM\"]"), pad + inner * 0.7, 0.17 * h + 0.08 * h, inner * 0.3, 0.14 * h,
         std::min(9.0, 0.14 * h * pt), false, rpt::HAlign::Right);
    text(QStringLiteral("[Q_Etiket.\"BIRIM_FIYAT_ADI\"] [Q_Etiket.\"BIRIM_FIYAT\"]"), pad, 0.42 * h, inner * 0.65, 0.12 * h,
         std::min(7.0, 0.12 * h * pt), false, rpt::HAlign::Left, QStringLiteral("%2.2n"));
    text(QStringLiteral("[Date]"), pad + inner * 0.65, 0.42 * h, inner * 0.35, 0.12 * h, std::min(7.0, 0.12 * h * pt), false,
         rpt::HAlign::Right);
    rpt::ReportObject code;
    code.kind = rpt::ReportObject::Barcode;
    code.text = QStringLiteral("[Q_Etiket.\"BARKOD\"]");
    code.left = pad;
    code.top = 0.56 * h;
    code.width = inner;
    code.height = 0.42 * h;
    code.font = rpt::TextStyle{t.font.family, std::min(8.0, 0.09 * h * pt)};
    band.objects.push_back(code);
    t.bands.push_back(band);
    return t;
}
