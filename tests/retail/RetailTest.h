#pragma once

// A fresh shop with a few stock cards and the retail sale datasets open.

#include "DataModuleTest.h"
#include "TestDatabase.h"

#include "platform/dataset/Refusal.h"

#include <QVariant>

class RetailTest : public DataModuleTest {
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        dm->sale().Q_Perakende_Baslik()->open();
    }

    QVariant scalar(const QString &sql, const QVariantMap &values = {}) { return scalarIn(dm->transaction(), sql, values); }
    // What another till sees: only what this one has committed.
    QVariant committed(const QString &sql, const QVariantMap &values = {}) { return runElsewhere(params, sql, values); }

    // A committed stock card selling at `price`.
    int stock(const QString &name, const QString &barcode, double price = 10)
    {
        const int id = scalar("SELECT GEN_ID(T_STOK_STOK_ID_GEN, 1) FROM RDB$DATABASE").toInt();
        scalar("INSERT INTO T_STOK (STOK_ID, FRM_ID, STOK_KODU, STOK_ADI, BARKOD, KDV, SATIS_FIYATI, BIRIM) "
               "VALUES (:I, 1, :K, :A, :B, 0, :P, 'ADET')",
               {{"I", id}, {"K", QStringLiteral("K%1").arg(id)}, {"A", name}, {"B", barcode}, {"P", price}});
        dm->transaction().commitRetaining();
        return id;
    }

    // A new sale as the list starts it.
    void newSale()
    {
        dm->sale().startSale();
    }

    // The counter part of a sale number.
    static int serial(const QString &fisNo)
    {
        int start = fisNo.size();
        while (start > 0 && fisNo[start - 1].isDigit())
            --start;
        return fisNo.mid(start).toInt();
    }

    ds::DataSet *header() { return dm->sale().Q_Perakende_Baslik(); }
    ds::DataSet *lines() { return dm->sale().Q_PH(); }
    int perId() { return f(header(), "PER_ID")->asInteger(); }
    QString fisNo() { return f(header(), "FIS_NO")->asString(); }

    // The quantities of the sale's lines, in their order.
    QList<double> quantities()
    {
        QList<double> out;
        ds::DataSet *l = lines();
        const int at = l->recNo();
        for (l->first(); !l->eof(); l->next())
            out << f(l, "CIKAN")->asFloat();
        if (at > 0)
            l->setRecNo(at);
        return out;
    }

    // The text a refused operation shows; empty when it went through.
    template <class F>
    static QString refusal(F &&action)
    {
        try {
            action();
        } catch (const ds::Refusal &r) {
            return r.text;
        }
        return {};
    }
};
