#pragma once

// A fresh database per test, the stock cards the editor and grid tests read, and the error
// boxes they may raise (a test that expects one checks and clears them).

#include "QtPrinters.h"
#include "ScriptedResponder.h"
#include "TestDatabase.h"

#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSource.h"

#include <gtest/gtest.h>

#include <memory>

class DataUiTest : public ::testing::Test {
protected:
    TestDatabase db;
    ScriptedResponder boxes;

    void TearDown() override { EXPECT_EQ(boxes.texts(), QStringList()) << "unexpected message boxes"; }

    // A dataset writing to `table`; without select text it reads the whole table in key order.
    std::unique_ptr<ds::DataSet> table(const QString &name, const QString &select = QString())
    {
        auto d = std::make_unique<ds::DataSet>(db.transaction());
        d->setObjectName(name);
        d->setTableName(name);
        if (!select.isEmpty())
            d->sql() << select;
        return d;
    }

    std::unique_ptr<ds::DataSet> query(const QString &select)
    {
        auto d = std::make_unique<ds::DataSet>(db.transaction());
        d->sql() << select;
        return d;
    }

    // A stock card of the seed company; the key generator stays ahead of the keys used.
    void addStock(int id, const QString &name, double price = 0, const QVariant &shortcut = QVariant())
    {
        db.exec(QStringLiteral("INSERT INTO T_STOK (STOK_ID, FRM_ID, STOK_KODU, STOK_ADI, SATIS_FIYATI, KISA_YOL) "
                               "VALUES (:ID, 1, :KOD, :AD, :FIYAT, :KISA)"),
                {{"ID", id}, {"KOD", QStringLiteral("K%1").arg(id)}, {"AD", name}, {"FIYAT", price}, {"KISA", shortcut}});
        db.scalar(QStringLiteral("SELECT GEN_ID(T_STOK_STOK_ID_GEN, 1) FROM RDB$DATABASE"));
    }
};
