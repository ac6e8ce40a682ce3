/*
 * Appends one parameterised LIKE line to a report query's SQL for each filled filter box, leaving
 * empty boxes out.
 */
#include "reports/RaporFiltre.h"

#include "platform/dataset/DataSet.h"

#include <QLineEdit>

void addFilterLines(ds::DataSet *query, QLineEdit *eStokKodu, QLineEdit *eStokAdi, QLineEdit *eBirimi, QLineEdit *eGrubu)
{
    const std::pair<QLineEdit *, const char *> boxes[] = {
        {eStokKodu, "STOK_KODU"}, {eStokAdi, "STOK_ADI"}, {eBirimi, "BIRIM"}, {eGrubu, "GRUBU"}};
    for (const auto &[box, column] : boxes) {
        if (box->text().isEmpty())
            continue;
        const QString col = QString::fromLatin1(column);
        // Example: typing "KAL" in the name box adds "AND STOK_ADI LIKE :D_STOK_ADI " with
        // D_STOK_ADI set to "KAL%".
        query->sql() << QStringLiteral("AND %1 LIKE :D_%1 ").arg(col);
        query->setParam(QStringLiteral("D_") + col, box->text() + QLatin1Char('%'));
    }
}
