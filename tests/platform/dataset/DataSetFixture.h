#pragma once

// A fresh database per test and the few rows the dataset tests start from.

#include "TestDatabase.h"

#include "platform/dataset/DataSet.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

#include <memory>

class DataSetTest : public ::testing::Test {
protected:
    TestDatabase db;

    // A dataset writing to `table`; without select text it reads the whole table.
    std::unique_ptr<ds::DataSet> table(const QString &name, const QString &select = QString())
    {
        auto d = std::make_unique<ds::DataSet>(db.transaction());
        d->setObjectName(name);
        d->setTableName(name);
        if (!select.isEmpty())
            d->sql() << select;
        return d;
    }

    // A read-only dataset.
    std::unique_ptr<ds::DataSet> query(const QString &select)
    {
        auto d = std::make_unique<ds::DataSet>(db.transaction());
        d->sql() << select;
        return d;
    }

    // Stock cards 1..n of the seed company: "STOK 1", ..., sale price 1.5 * id. The key
    // generator is moved past them.
    void addStocks(int n, int firstId = 1)
    {
        db::Query q(db.transaction());
        q.prepare(QStringLiteral("INSERT INTO T_STOK (STOK_ID, FRM_ID, STOK_KODU, STOK_ADI, SATIS_FIYATI, KDV) "
                                 "VALUES (:ID, 1, :KOD, :AD, :FIYAT, 18)"));
        for (int id = firstId; id < firstId + n; ++id) {
            q.setParam(QStringLiteral("ID"), id);
            q.setParam(QStringLiteral("KOD"), QStringLiteral("K%1").arg(id));
            q.setParam(QStringLiteral("AD"), QStringLiteral("STOK %1").arg(id));
            q.setParam(QStringLiteral("FIYAT"), 1.5 * id);
            q.execute();
        }
        advanceGenerator(QStringLiteral("T_STOK_STOK_ID_GEN"), n);
    }

    void advanceGenerator(const QString &generator, int by)
    {
        db.scalar(QStringLiteral("SELECT GEN_ID(%1, CAST(:N AS INTEGER)) FROM RDB$DATABASE").arg(generator), {{"N", by}});
    }

    QVariant generatorNow(const QString &generator)
    {
        return db.scalar(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(generator));
    }
};
