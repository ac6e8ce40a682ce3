// The retail sale's whole-sale discount.

#include "data/U_DB.h"

#include "platform/db/Query.h"

#include "platform/dataset/Refusal.h"

double TDM::saleDiscountPercent(double amount) const
{
    const ds::Field *totalField = QryPerAlt->fieldByName(QStringLiteral("T_GENEL_TUTAR"));
    const double total = totalField->asFloat();
    // Without a total there is nothing to take a part of; a division would give no percent at all.
    if (!(total > 0))
        throw ds::Refusal(QStringLiteral("Satış tutarı sıfır; tutar ile iskonto verilemez!"));
    if (amount < 0 || amount > total)
        throw ds::Refusal(QStringLiteral("İskonto tutarı 0 ile satış tutarı (%1) arasında olmalı!")
                              .arg(totalField->displayText()));
    return amount * 100 / total;
}

void TDM::applySaleDiscount(double percent)
{
    refuseClosedSale();
    if (!(percent >= 0 && percent <= 100))
        throw ds::Refusal(QStringLiteral("İskonto yüzdesi 0 ile 100 arasında olmalı!"));
    // One statement for every line, whatever each had: the database recomputes their amounts.
    db::execute(Isle, QStringLiteral("UPDATE T_STOK_HAREKET SET ISKONTO = :D_ISKONTO WHERE PER_ID = :D_PER_ID"),
                {{QStringLiteral("D_ISKONTO"), percent},
                 {QStringLiteral("D_PER_ID"), Q_Perakende_Baslik->fieldByName(QStringLiteral("PER_ID"))->asInteger()}});
    Q_PH->close();
    Q_PH->open();
}
