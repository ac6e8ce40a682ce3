// Reading, moving and writing rows of a dataset against a real embedded database.

#include "DataSetFixture.h"

#include "platform/dataset/TableInfo.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"

#include <QSet>
#include <QSignalSpy>

using ds::DataSet;
using ds::GeneratorWhen;
using ds::LocateOption;

// ---------------------------------------------------------------- reading and moving

TEST_F(DataSetTest, OpenReadsOnlyTheFirstRowAndMovingReadsOn)
{
    // Most tests build a dataset on a fresh database through the fixture's table() and query()
    // helpers, then drive it through moving, locate, edit, post, remove and cancel. Each result is
    // checked against both the dataset's state and what db.scalar reads back. A dataset with a
    // table name writes to that table, while one built from select text alone refuses every
    // change. Rows are fetched only as needed, so fetchedCount and recordCount are checked apart.
    // The last groups cover a keyless table, a row locked by another connection, and a transaction
    // restarted under an open dataset.
    addStocks(1000);
    auto d = query(QStringLiteral("SELECT * FROM T_STOK ORDER BY STOK_ID"));
    d->open();
    // With 1000 rows seeded, a count of 1 shows that opening reads just the first row.
    EXPECT_EQ(d->fetchedCount(), 1);
    EXPECT_TRUE(d->bof());
    EXPECT_FALSE(d->eof());
    EXPECT_EQ(d->recNo(), 1);

    d->next();
    d->next();
    EXPECT_EQ(d->recNo(), 3);
    EXPECT_EQ(d->fieldByName(QStringLiteral("STOK_ID"))->asInteger(), 3);
    // Only three rows were visited, so fewer than 1000 fetched proves reading goes on demand.
    EXPECT_LT(d->fetchedCount(), 1000);

    EXPECT_EQ(d->moveBy(10), 10);
    EXPECT_EQ(d->recNo(), 13);
    // moveBy returns the distance actually moved: from row 13 a step of -100 stops at row 1, which
    // is -12.
    EXPECT_EQ(d->moveBy(-100), -12);
    EXPECT_TRUE(d->bof());

    // The count needs every row read, yet the current row stays where it was.
    EXPECT_EQ(d->recordCount(), 1000);
    d->last();
    EXPECT_EQ(d->recNo(), 1000);
    // last() sets eof on the last row itself, and a further next() stays on row 1000.
    EXPECT_TRUE(d->eof());
    d->next();
    EXPECT_TRUE(d->eof());
    EXPECT_EQ(d->recNo(), 1000);
    d->prior();
    EXPECT_EQ(d->fieldByName(QStringLiteral("STOK_ADI"))->asString(), QStringLiteral("STOK 999"));
    d->first();
    EXPECT_TRUE(d->bof());
    EXPECT_EQ(d->recNo(), 1);

    int seen = 0;
    // This loop counts 1000, so arriving at the last row by next() leaves eof false until one more
    // next(), unlike last().
    for (d->first(); !d->eof(); d->next())
        ++seen;
    EXPECT_EQ(seen, 1000);
}

TEST_F(DataSetTest, ParametersAreBoundByNameAndUnusedOnesIgnored)
{
    addStocks(5);
    auto d = query(QStringLiteral("SELECT * FROM T_STOK WHERE STOK_ID >= :LO AND STOK_ID <= :HI ORDER BY STOK_ID"));
    // Names bind regardless of case, so lo fills :LO, and a name absent from the text is accepted
    // without error.
    d->setParam(QStringLiteral("lo"), 2);
    d->setParam(QStringLiteral("HI"), 4);
    d->setParam(QStringLiteral("NOT_IN_TEXT"), 99);
    d->open();
    EXPECT_EQ(d->recordCount(), 3);
    EXPECT_EQ(d->fieldByName(QStringLiteral("STOK_ID"))->asInteger(), 2);
}

TEST_F(DataSetTest, EmptyResult)
{
    auto d = query(QStringLiteral("SELECT * FROM T_STOK"));
    d->open();
    EXPECT_TRUE(d->isEmpty());
    EXPECT_TRUE(d->bof());
    EXPECT_TRUE(d->eof());
    // recNo 0 means no current row. Fields still exist and read as null, while an unknown name
    // throws.
    EXPECT_EQ(d->recNo(), 0);
    EXPECT_TRUE(d->fieldByName(QStringLiteral("STOK_ADI"))->isNull());
    EXPECT_THROW(d->fieldByName(QStringLiteral("NO_SUCH")), ds::DataSetError);
}

TEST_F(DataSetTest, LocateFindsRowsBeyondThoseReadSoFar)
{
    addStocks(600);
    // Rows 590–593 lie far beyond the one row open() fetches, so locate must read on to find them.
    db.exec(QStringLiteral("UPDATE T_STOK SET STOK_ADI = :A WHERE STOK_ID = 590"), {{"A", QStringLiteral("ELMA SUYU")}});
    db.exec(QStringLiteral("UPDATE T_STOK SET STOK_ADI = :A WHERE STOK_ID = 591"), {{"A", QStringLiteral("incir")}});
    db.exec(QStringLiteral("UPDATE T_STOK SET STOK_ADI = :A WHERE STOK_ID = 592"), {{"A", QStringLiteral("IŞIK")}});
    db.exec(QStringLiteral("UPDATE T_STOK SET STOK_ADI = :A WHERE STOK_ID = 593"), {{"A", QStringLiteral("Elma")}});
    auto d = query(QStringLiteral("SELECT * FROM T_STOK ORDER BY STOK_ID"));
    d->open();

    struct Case {
        const char *fields;
        QVariant value;
        ds::LocateOptions options;
        int expectedId;  // 0: not found
    };
    // Matching is case-sensitive and whole by default, while PartialKey matches a prefix. Case
    // folding follows Turkish letters: ışık finds IŞIK but işık does not, and İNC finds incir.
    // Several fields take semicolons and a QVariantList: row 7 costs 1.5 × 7 = 10.5. The text
    // 885,0 matches 1.5 × 590.
    const Case cases[] = {
        {"STOK_ADI", QStringLiteral("ELMA SUYU"), {}, 590},
        {"STOK_ADI", QStringLiteral("elma suyu"), {}, 0},
        {"STOK_ADI", QStringLiteral("elma suyu"), LocateOption::CaseInsensitive, 590},
        {"STOK_ADI", QStringLiteral("Elm"), LocateOption::PartialKey, 593},
        {"STOK_ADI", QStringLiteral("İNC"), LocateOption::CaseInsensitive | LocateOption::PartialKey, 591},
        {"STOK_ADI", QStringLiteral("ışık"), LocateOption::CaseInsensitive, 592},
        {"STOK_ADI", QStringLiteral("işık"), LocateOption::CaseInsensitive, 0},
        {"STOK_ID;SATIS_FIYATI", QVariantList{7, 10.5}, {}, 7},
        {"STOK_ID;SATIS_FIYATI", QVariantList{7, 10.0}, {}, 0},
        {"SATIS_FIYATI", QStringLiteral("885,0"), {}, 590},
    };
    for (const Case &c : cases) {
        // Each search starts from row 3, so a miss can be told by the current row staying at 3.
        d->setRecNo(3);
        const bool found = d->locate(QLatin1String(c.fields), c.value, c.options);
        EXPECT_EQ(found, c.expectedId != 0) << c.fields << " " << c.value.toString().toStdString();
        EXPECT_EQ(d->fieldByName(QStringLiteral("STOK_ID"))->asInteger(), c.expectedId ? c.expectedId : 3)
            << "a failed search leaves the current row";
    }
}

TEST_F(DataSetTest, RefreshOfAQueryReopensOnTheSameRow)
{
    addStocks(10);
    auto d = query(QStringLiteral("SELECT STOK_ID, STOK_ADI FROM T_STOK ORDER BY STOK_ID"));
    d->open();
    d->setRecNo(5);
    db.exec(QStringLiteral("UPDATE T_STOK SET STOK_ADI = 'YENİ' WHERE STOK_ID = 5"));
    // A dataset without a table re-runs its select on refresh and returns to the same record
    // number, so the change made through db.exec shows.
    d->refresh();
    EXPECT_EQ(d->recNo(), 5);
    EXPECT_EQ(d->fieldByName(QStringLiteral("STOK_ADI"))->asString(), QStringLiteral("YENİ"));
}

TEST_F(DataSetTest, AStatementWithoutRowsIsExecutedWithItsParameters)
{
    auto q = query(QStringLiteral("UPDATE T_AYAR SET N_PERAKENDE = N_PERAKENDE + :D_ADIM"));
    q->setParam(QStringLiteral("D_ADIM"), 3);
    q->execSql();
    q->execSql();
    // The settings table holds one row. Two runs each add 3 to the starting 0, giving 6, and
    // execSql leaves the dataset inactive.
    EXPECT_EQ(q->rowsAffected(), 1);
    EXPECT_FALSE(q->isActive());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT N_PERAKENDE FROM T_AYAR")).toInt(), 6);
}

TEST_F(DataSetTest, AQueryCannotBeChanged)
{
    addStocks(1);
    auto d = query(QStringLiteral("SELECT * FROM T_STOK"));
    d->open();
    EXPECT_THROW(d->edit(), ds::DataSetError);
    EXPECT_THROW(d->append(), ds::DataSetError);
    EXPECT_THROW(d->remove(), ds::DataSetError);
    // Even setting a field value throws on a dataset with no table to write to.
    EXPECT_THROW(d->fieldByName(QStringLiteral("STOK_ADI"))->setAsString(QStringLiteral("X")), ds::DataSetError);
}

TEST_F(DataSetTest, ReopenKeepsFieldObjectsAndTheirFormats)
{
    addStocks(2);
    auto d = table(QStringLiteral("T_STOK"), QStringLiteral("SELECT * FROM T_STOK ORDER BY STOK_ID"));
    d->setDisplayFormat(QStringLiteral("SATIS_FIYATI"), QStringLiteral("#,##0.00"));
    d->open();
    ds::Field *price = d->fieldByName(QStringLiteral("SATIS_FIYATI"));
    // Row 1 costs 1.5 and shows as 1,50 under the display format.
    EXPECT_EQ(price->displayText(), QStringLiteral("1,50"));
    d->close();
    d->sql().clear();
    d->sql() << QStringLiteral("SELECT * FROM T_STOK WHERE STOK_ID = 2");
    d->open();
    // After closing and reopening on a different select, fieldByName returns the same Field
    // object, and it keeps its format.
    EXPECT_EQ(d->fieldByName(QStringLiteral("SATIS_FIYATI")), price);
    EXPECT_EQ(price->displayText(), QStringLiteral("3,00"));
}

// ---------------------------------------------------------------- writing

TEST_F(DataSetTest, PostedRowsAreReadBackWithWhatTheDatabaseFilledIn)
{
    auto stok = table(QStringLiteral("T_STOK"), QStringLiteral("SELECT * FROM T_STOK ORDER BY STOK_ID"));
    stok->setGenerator(QStringLiteral("STOK_ID"), QStringLiteral("T_STOK_STOK_ID_GEN"), GeneratorWhen::OnPost);
    stok->open();
    stok->append();
    stok->fieldByName(QStringLiteral("FRM_ID"))->setAsInteger(1);
    stok->fieldByName(QStringLiteral("STOK_ADI"))->setAsString(QStringLiteral("ÇAY"));
    // Text with a comma decimal separator is taken as 8.5.
    stok->fieldByName(QStringLiteral("ALIS_FIYATI"))->setAsString(QStringLiteral("8,5"));
    stok->fieldByName(QStringLiteral("KDV"))->setAsFloat(10);
    stok->fieldByName(QStringLiteral("BAKIYE"))->setAsFloat(99);  // the database keeps balances itself
    stok->post();
    EXPECT_EQ(stok->state(), DataSet::Browse);
    const int stokId = stok->fieldByName(QStringLiteral("STOK_ID"))->asInteger();
    EXPECT_GT(stokId, 0);
    // Post reads the row back, so the database's own 0 replaces the 99 typed into a column the
    // dataset does not write.
    EXPECT_EQ(stok->fieldByName(QStringLiteral("BAKIYE"))->value(), QVariant(0.0));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT STOK_ADI FROM T_STOK WHERE STOK_ID = :I"), {{"I", stokId}}), QStringLiteral("ÇAY"));

    auto lines = table(QStringLiteral("T_STOK_HAREKET"), QStringLiteral("SELECT * FROM T_STOK_HAREKET WHERE STOK_ID = :STOK_ID ORDER BY SN"));
    lines->setGenerator(QStringLiteral("SN"), QStringLiteral("T_STOK_HAREKET_SN_GEN"), GeneratorWhen::OnPost);
    lines->setParam(QStringLiteral("STOK_ID"), stokId);
    lines->open();
    lines->append();
    lines->fieldByName(QStringLiteral("STOK_ID"))->setAsInteger(stokId);
    lines->fieldByName(QStringLiteral("TURU_ID"))->setAsInteger(1);
    lines->fieldByName(QStringLiteral("GIREN"))->setAsFloat(2);
    lines->post();
    // Price from the card, amounts and copies from the line rule.
    EXPECT_EQ(lines->fieldByName(QStringLiteral("FIYAT"))->asFloat(), 8.5);
    // 17 is 2 × 8.5, and 18.7 is 17 plus the card's KDV of 10.
    EXPECT_EQ(lines->fieldByName(QStringLiteral("TUTAR"))->asFloat(), 17.0);
    EXPECT_EQ(lines->fieldByName(QStringLiteral("GENEL_TUTAR"))->asFloat(), 18.7);
    EXPECT_EQ(lines->fieldByName(QStringLiteral("STOK_ADI"))->asString(), QStringLiteral("ÇAY"));
    EXPECT_EQ(lines->fieldByName(QStringLiteral("REC_ID"))->asInteger(), 1);

    stok->refresh();
    // The line's GIREN of 2 reaches the card's balance once the card is read again.
    EXPECT_EQ(stok->fieldByName(QStringLiteral("BAKIYE"))->asFloat(), 2.0);
}

// T_STOK is a view of the card table and a procedure: it is written by the table's key, and the
// procedure's columns are never written. A table is described by its own constraints.
TEST_F(DataSetTest, AViewIsKeyedByItsTablesKeyAndItsProcedureColumnsAreReadOnly)
{
    const struct {
        const char *relation;
        QStringList key, readOnly;
    } cases[] = {
        {"T_STOK", {"STOK_ID"}, {"SON_ALIS", "SON_SATIS", "GIREN", "CIKAN", "BAKIYE", "DEVIR", "BIRIM_MALIYET"}},
        {"X_STOK_KART", {"STOK_ID"}, {}},
        {"T_AYAR", {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.relation);
        const auto info = ds::tableInfo(db.transaction(), QString::fromLatin1(c.relation));
        // T_AYAR has no primary key, so its key list is empty.
        EXPECT_EQ(info->key, c.key);
        QStringList readOnly;
        for (const ds::TableColumn &column : info->columns)
            if (column.computed)
                readOnly << column.name;
        // The computed flag is what marks a column read-only here, and the comparison expects the
        // columns in table order.
        EXPECT_EQ(readOnly, c.readOnly);
    }
}

TEST_F(DataSetTest, KeysAreDrawnOnlyWhileEmptyAtTheChosenMoment)
{
    struct Case {
        GeneratorWhen when;
        QVariant presetKey;
        bool keySetInAfterInsert;
        bool keySetInBeforePost;
    };
    // OnNewRecord fills the key at append, before afterInsert runs. OnPost fills it only after
    // insert handlers but before beforePost, and only if the key is still empty then. The third
    // case sets 5000 in afterInsert, so nothing is drawn.
    const Case cases[] = {
        {GeneratorWhen::OnNewRecord, QVariant(), true, true},
        {GeneratorWhen::OnPost, QVariant(), false, true},
        {GeneratorWhen::OnPost, 5000, false, true},
    };
    const QString gen = QStringLiteral("T_STOK_BASLIK_BASLIK_ID_GEN");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.when == GeneratorWhen::OnPost ? "on post" : "on new record");
        auto d = table(QStringLiteral("T_STOK_BASLIK"), QStringLiteral("SELECT * FROM T_STOK_BASLIK"));
        d->setGenerator(QStringLiteral("BASLIK_ID"), gen, c.when);
        bool setInAfterInsert = false, setInBeforePost = false;
        d->afterInsert = [&](DataSet &x) {
            setInAfterInsert = !x.fieldByName(QStringLiteral("BASLIK_ID"))->isNull();
            if (c.presetKey.isValid())
                x.fieldByName(QStringLiteral("BASLIK_ID"))->setValue(c.presetKey);
        };
        d->beforePost = [&](DataSet &x) { setInBeforePost = !x.fieldByName(QStringLiteral("BASLIK_ID"))->isNull(); };
        d->open();
        // The generator is read just before append, so a drawn key must be exactly this value plus
        // 1.
        const qint64 genBefore = generatorNow(gen).toLongLong();
        d->append();
        d->post();
        EXPECT_EQ(setInAfterInsert, c.keySetInAfterInsert);
        EXPECT_EQ(setInBeforePost, c.keySetInBeforePost);
        const QVariant key = d->fieldByName(QStringLiteral("BASLIK_ID"))->value();
        if (c.presetKey.isValid()) {
            EXPECT_EQ(key.toInt(), c.presetKey.toInt());
            EXPECT_EQ(generatorNow(gen).toLongLong(), genBefore) << "a set key draws nothing";
        } else {
            EXPECT_EQ(key.toLongLong(), genBefore + 1);
        }
        // All three cases insert into the same table, and each checks that its own key was written
        // once.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM T_STOK_BASLIK WHERE BASLIK_ID = :K"), {{"K", key}}).toInt(), 1);
    }
}

TEST_F(DataSetTest, UpdateFindsTheRowByItsOldKeySoTheKeyItselfCanChange)
{
    auto units = table(QStringLiteral("P_STOK_BIRIM"));
    units->open();
    EXPECT_EQ(units->recordCount(), 6);
    // BIRIM is the key of this six-row table, and KG is one of its seeded values.
    ASSERT_TRUE(units->locate(QStringLiteral("BIRIM"), QStringLiteral("KG")));
    units->edit();
    units->fieldByName(QStringLiteral("BIRIM"))->setAsString(QStringLiteral("KİLO"));
    units->post();
    // The UPDATE found the row by its old value KG, so the row was renamed rather than a new one
    // added, and the count stays 6.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM P_STOK_BIRIM WHERE BIRIM = 'KG'")).toInt(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM P_STOK_BIRIM WHERE BIRIM = 'KİLO'")).toInt(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM P_STOK_BIRIM")).toInt(), 6);

    // Edited again under its new key.
    units->edit();
    units->fieldByName(QStringLiteral("BIRIM"))->setAsString(QStringLiteral("KILOGRAM"));
    units->post();
    // The second edit must use KİLO, the key just posted, as its old key; a count of 1 shows one
    // row renamed again.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM P_STOK_BIRIM WHERE BIRIM IN ('KİLO', 'KILOGRAM')")).toInt(), 1);
}

TEST_F(DataSetTest, DeleteRemovesTheRowAndTheNextOneBecomesCurrent)
{
    addStocks(3);
    auto d = table(QStringLiteral("T_STOK"), QStringLiteral("SELECT * FROM T_STOK ORDER BY STOK_ID"));
    d->open();
    d->next();
    d->remove();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT LIST(STOK_ID) FROM T_STOK")).toString(), QStringLiteral("1,3"));
    // After deleting row 2 the next row, 3, becomes current.
    EXPECT_EQ(d->fieldByName(QStringLiteral("STOK_ID"))->asInteger(), 3);
    d->remove();
    EXPECT_EQ(d->fieldByName(QStringLiteral("STOK_ID"))->asInteger(), 1) << "deleting the last row goes back one";
    d->remove();
    EXPECT_TRUE(d->isEmpty());
    // Removing from an empty dataset throws.
    EXPECT_THROW(d->remove(), ds::DataSetError);
}

TEST_F(DataSetTest, DeletingAnEditedRowDeletesItByItsOldKey)
{
    auto units = table(QStringLiteral("P_STOK_BIRIM"));
    units->open();
    units->edit();
    units->fieldByName(QStringLiteral("BIRIM"))->setAsString(QStringLiteral("TYPED"));
    units->remove();
    // The first row is ADET. The typed TYPED is ignored and the delete matches the row's old key.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM P_STOK_BIRIM WHERE BIRIM = 'ADET'")).toInt(), 0);
    EXPECT_EQ(units->state(), DataSet::Browse);
}

TEST_F(DataSetTest, FailedPostKeepsTheStateAndTheTypedValues)
{
    struct Case {
        const char *what;
        bool insert;
        QVariant value;
    };
    const Case cases[] = {
        {"duplicate key", true, QStringLiteral("KG")},
        {"NOT NULL key", false, QVariant()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto units = table(QStringLiteral("P_STOK_BIRIM"));
        units->open();
        if (c.insert)
            units->append();
        else
            units->edit();
        ds::Field *unit = units->fieldByName(QStringLiteral("BIRIM"));
        unit->setValue(c.value);
        EXPECT_THROW(units->post(), db::DbError);
        // After a rejected post, the dataset stays in its editing state and the typed value is
        // kept for correction.
        EXPECT_EQ(units->state(), c.insert ? DataSet::Insert : DataSet::Edit);
        EXPECT_EQ(unit->value(), c.value);
        // Still usable: a good value posts.
        unit->setAsString(QStringLiteral("GRAM"));
        units->post();
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM P_STOK_BIRIM WHERE BIRIM = 'GRAM'")).toInt(), 1);
        // In the edit case ADET was renamed to GRAM. UPDATE OR INSERT brings ADET back and does no
        // harm in the insert case, where ADET was never touched.
        db.exec(QStringLiteral("DELETE FROM P_STOK_BIRIM WHERE BIRIM = 'GRAM'"));
        db.exec(QStringLiteral("UPDATE OR INSERT INTO P_STOK_BIRIM (BIRIM) VALUES ('ADET')"));
    }
}

TEST_F(DataSetTest, CancelDropsANewRowAndRestoresAnEditedOne)
{
    addStocks(3);
    auto d = table(QStringLiteral("T_STOK"), QStringLiteral("SELECT * FROM T_STOK ORDER BY STOK_ID"));
    d->open();
    d->next();
    d->insert();
    EXPECT_EQ(d->recNo(), 2);
    // The new row is held beside the three fetched rows, so fetchedCount is 4.
    EXPECT_EQ(d->fetchedCount(), 4);
    d->fieldByName(QStringLiteral("STOK_ADI"))->setAsString(QStringLiteral("YENİ"));
    d->cancel();
    // Cancelling an insert returns to the row it was inserted before, and the record count is 3
    // again.
    EXPECT_EQ(d->fieldByName(QStringLiteral("STOK_ID"))->asInteger(), 2);
    EXPECT_EQ(d->recordCount(), 3);

    d->edit();
    d->fieldByName(QStringLiteral("STOK_ADI"))->setAsString(QStringLiteral("DEĞİŞTİ"));
    d->cancel();
    // Cancelling an edit restores the read value, and the database never saw the change.
    EXPECT_EQ(d->fieldByName(QStringLiteral("STOK_ADI"))->asString(), QStringLiteral("STOK 2"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT STOK_ADI FROM T_STOK WHERE STOK_ID = 2")), QStringLiteral("STOK 2"));

    // Moving off a new row nobody touched drops it; moving off an edited row posts it.
    d->append();
    d->first();
    EXPECT_EQ(d->recordCount(), 3);
    d->edit();
    d->fieldByName(QStringLiteral("STOK_ADI"))->setAsString(QStringLiteral("KAYDEDİLDİ"));
    d->next();
    // Moving with next() posted the edited row.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT STOK_ADI FROM T_STOK WHERE STOK_ID = 1")), QStringLiteral("KAYDEDİLDİ"));
}

TEST_F(DataSetTest, ABeforeHandlerThatThrowsStopsTheOperation)
{
    addStocks(2);
    const auto editName = [](DataSet &d) {
        d.edit();
        d.fieldByName(QStringLiteral("STOK_ADI"))->setAsString(QStringLiteral("X"));
    };
    const auto nothing = [](DataSet &) {};
    struct Case {
        const char *what;
        DataSet::Handler DataSet::*handler;
        std::function<void(DataSet &)> prepare;
        std::function<void(DataSet &)> act;
        DataSet::State stateAfter;
    };
    // Post and cancel cases start in Edit through editName, so a stopped call must leave Edit. The
    // others start and stay in Browse.
    const Case cases[] = {
        {"post", &DataSet::beforePost, editName, [](DataSet &d) { d.post(); }, DataSet::Edit},
        {"delete", &DataSet::beforeDelete, nothing, [](DataSet &d) { d.remove(); }, DataSet::Browse},
        {"insert", &DataSet::beforeInsert, nothing, [](DataSet &d) { d.append(); }, DataSet::Browse},
        {"edit", &DataSet::beforeEdit, nothing, [](DataSet &d) { d.edit(); }, DataSet::Browse},
        {"cancel", &DataSet::beforeCancel, editName, [](DataSet &d) { d.cancel(); }, DataSet::Edit},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto d = table(QStringLiteral("T_STOK"), QStringLiteral("SELECT * FROM T_STOK ORDER BY STOK_ID"));
        d->open();
        c.prepare(*d);
        (*d).*(c.handler) = [](DataSet &) { throw ds::Abort{}; };
        bool afterRan = false;
        // All five after-handlers share one flag, so any of them running fails the case.
        d->afterPost = d->afterDelete = d->afterInsert = d->afterEdit = d->afterCancel = [&](DataSet &) { afterRan = true; };
        EXPECT_THROW(c.act(*d), ds::Abort);
        EXPECT_EQ(d->state(), c.stateAfter);
        EXPECT_FALSE(afterRan);
        // The aborted append must not have added a row to those held.
        EXPECT_EQ(d->fetchedCount(), 1);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT LIST(STOK_ADI, '|') FROM T_STOK")), QStringLiteral("STOK 1|STOK 2"));
    }
}

TEST_F(DataSetTest, RowsPostedWhileTheCursorIsOpenAreNotReadTwice)
{
    addStocks(300);
    auto d = table(QStringLiteral("T_STOK"), QStringLiteral("SELECT * FROM T_STOK"));
    d->setGenerator(QStringLiteral("STOK_ID"), QStringLiteral("T_STOK_STOK_ID_GEN"), GeneratorWhen::OnPost);
    d->open();
    d->append();
    d->fieldByName(QStringLiteral("STOK_ADI"))->setAsString(QStringLiteral("SONRADAN"));
    d->post();
    // 301 rather than 302: the posted row is held once, and reading the rest of the cursor must
    // not add it again.
    EXPECT_EQ(d->recordCount(), 301);
    EXPECT_TRUE(d->locate(QStringLiteral("STOK_ADI"), QStringLiteral("SONRADAN")));
    // Only one row was held when appending, so the new row sits at position 2.
    EXPECT_EQ(d->recNo(), 2);
}

// ---------------------------------------------------------------- the settings table has no key

TEST_F(DataSetTest, TheKeylessSettingsRowIsWrittenByItsOldValues)
{
    auto ayar = table(QStringLiteral("T_AYAR"));
    ayar->open();
    ASSERT_EQ(ayar->recordCount(), 1);
    ayar->edit();
    ayar->fieldByName(QStringLiteral("N_PERAKENDE"))->setAsInteger(41);
    ayar->fieldByName(QStringLiteral("ISKONTO"))->setAsString(QStringLiteral("2,5"));
    ayar->post();
    EXPECT_EQ(db.row(QStringLiteral("SELECT N_PERAKENDE, ISKONTO FROM T_AYAR")),
              (QVariantMap{{"N_PERAKENDE", 41}, {"ISKONTO", 2.5}}));

    // Changed behind the dataset's back: refresh reads it again.
    db.exec(QStringLiteral("UPDATE T_AYAR SET N_PERAKENDE = N_PERAKENDE + 1"));
    ayar->refresh();
    EXPECT_EQ(ayar->fieldByName(QStringLiteral("N_PERAKENDE"))->asInteger(), 42);

    // Changed again behind its back and not refreshed: the old values match no row.
    db.exec(QStringLiteral("UPDATE T_AYAR SET N_PERAKENDE = 50"));
    ayar->edit();
    ayar->fieldByName(QStringLiteral("M_PERAKENDE"))->setAsString(QStringLiteral("S-"));
    // The old values hold 42 but the row now holds 50, so the UPDATE matches no row and the post
    // throws.
    EXPECT_THROW(ayar->post(), ds::DataSetError);
    EXPECT_EQ(ayar->state(), DataSet::Edit);
    // M_PERAKENDE keeps its previous value in the database, and the dataset stays in Edit for
    // another try.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT M_PERAKENDE FROM T_AYAR")), QStringLiteral("P-"));
}

TEST_F(DataSetTest, AKeylessRowWithATwinIsNeitherUpdatedNorDeleted)
{
    // The copied settings row makes two rows equal in every column.
    db.exec(QStringLiteral("INSERT INTO T_AYAR SELECT * FROM T_AYAR"));
    auto ayar = table(QStringLiteral("T_AYAR"));
    ayar->open();
    ASSERT_EQ(ayar->recordCount(), 2);
    ayar->edit();
    ayar->fieldByName(QStringLiteral("N_PERAKENDE"))->setAsInteger(7);
    try {
        ayar->post();
        FAIL() << "posted a row that cannot be told from its twin";
    } catch (const ds::DataSetError &e) {
        // The error names the count of matching rows, 2, instead of changing both rows.
        EXPECT_TRUE(e.message().contains(QStringLiteral("2 satır"))) << e.what();
    }
    EXPECT_EQ(ayar->state(), DataSet::Edit);
    ayar->cancel();
    // Deleting is refused for the same reason, so both twins keep N_PERAKENDE 0.
    EXPECT_THROW(ayar->remove(), ds::DataSetError);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM T_AYAR WHERE N_PERAKENDE = 0")).toInt(), 2);
}

// ---------------------------------------------------------------- the transaction never waits

TEST_F(DataSetTest, ARowLockedByAnotherConnectionFailsAtOnceAndStaysInEdit)
{
    addStocks(2);
    // The seeded rows are committed so that the other connection can see them and lock row 1.
    db.transaction().commitRetaining();
    auto d = table(QStringLiteral("T_STOK"), QStringLiteral("SELECT * FROM T_STOK ORDER BY STOK_ID"));
    d->open();

    db::Connection other;
    other.open(db.params());
    db::Transaction otherTr(other);
    otherTr.start();
    db::Query q(otherTr);
    q.prepare(QStringLiteral("UPDATE T_STOK SET STOK_ADI = 'ÖTEKİ' WHERE STOK_ID = 1"));
    // The other transaction's change to row 1 stays uncommitted, so the row remains locked.
    q.execute();

    d->edit();
    d->fieldByName(QStringLiteral("STOK_ADI"))->setAsString(QStringLiteral("BENİM"));
    try {
        d->post();
        FAIL() << "the post waited or went through";
    } catch (const db::DbError &e) {
        // The error must come at once and mention a concurrent update rather than blocking.
        EXPECT_TRUE(e.message().contains(QStringLiteral("concurrent"), Qt::CaseInsensitive)) << e.what();
    }
    EXPECT_EQ(d->state(), DataSet::Edit);
    EXPECT_EQ(d->fieldByName(QStringLiteral("STOK_ADI"))->asString(), QStringLiteral("BENİM"));
    otherTr.rollback();
    // Once the other transaction rolls back, the same typed value posts.
    d->post();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT STOK_ADI FROM T_STOK WHERE STOK_ID = 1")), QStringLiteral("BENİM"));
}

// The transaction ends and starts again under an open dataset half-way through its rows: it stays
// on its row with the rows it holds (a grid sees nothing), and reads on in the new transaction
// without losing or repeating a row, including a row it posted and one another connection
// committed meanwhile (beyond the rows held, for a query without a key).
TEST_F(DataSetTest, ARestartedTransactionKeepsThePlaceAndReadsOnWithoutGapsOrRepeats)
{
    struct Case {
        const char *what;
        bool keyed;
    };
    for (const Case c : {Case{"table with a key", true}, Case{"query", false}}) {
        SCOPED_TRACE(c.what);
        TestDatabase fresh;
        db::Transaction &tr = fresh.transaction();
        tr.executeImmediate(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 300) DO BEGIN "
                                  "INSERT INTO T_STOK (STOK_ID, FRM_ID, STOK_ADI) VALUES (:I, 1, 'S' || :I); "
                                  "I = I + 1; END END"));
        tr.commitRetaining();
        ds::DataSet d(tr);
        if (c.keyed)
            d.setTableName(QStringLiteral("T_STOK"));
        d.sql() << QStringLiteral("SELECT STOK_ID, STOK_ADI FROM T_STOK ORDER BY STOK_ID");
        d.open();
        // Going to row 100 holds at least 100 rows, yet fewer than 300 (checked below), so the
        // restart happens with rows still unread.
        d.setRecNo(100);
        int expected = 301;
        if (c.keyed) {
            d.append();
            d.fieldByName(QStringLiteral("STOK_ID"))->setAsInteger(1000);
            d.fieldByName(QStringLiteral("STOK_ADI"))->setAsString(QStringLiteral("KENDİ"));
            // The transaction reports unfinished work while the new row is in Insert state; after
            // post, and in the query case, it reports none.
            EXPECT_TRUE(tr.holdsUnfinishedWork());
            d.post();
            ++expected;
            d.setRecNo(100);
        }
        EXPECT_FALSE(tr.holdsUnfinishedWork());
        const int held = d.fetchedCount();
        ASSERT_LT(held, 300);
        // Row 2000 is committed by another connection, so only the new transaction started by
        // commitAndRestart can see it.
        runElsewhere(fresh.params(), QStringLiteral("INSERT INTO T_STOK (STOK_ID, FRM_ID, STOK_ADI) VALUES (2000, 1, 'BAŞKA')"));

        QSignalSpy resets(&d, &ds::DataSet::rowsAboutToBeReset);
        QSignalSpy moves(&d, &ds::DataSet::currentRowChanged);
        tr.commitAndRestart();
        EXPECT_EQ(d.state(), ds::DataSet::Browse);
        EXPECT_EQ(d.recNo(), 100);
        EXPECT_EQ(d.fieldByName(QStringLiteral("STOK_ID"))->asInteger(), 100);
        EXPECT_EQ(d.fetchedCount(), held);
        EXPECT_EQ(resets.count(), 0);
        // No reset or row-change signal is sent, so a view bound to the dataset is not disturbed.
        EXPECT_EQ(moves.count(), 0);

        // 300 seeded rows plus 2000, and plus the dataset's own 1000 in the keyed case.
        EXPECT_EQ(d.recordCount(), expected);
        QSet<int> ids;
        for (int row = 0; row < d.fetchedCount(); ++row)
            ids.insert(d.rowValue(row, 0).toInt());
        EXPECT_EQ(ids.size(), expected);
        // Column 0 is STOK_ID. A set as large as the record count means no ID was read twice, and
        // 2000 shows the other connection's row was found.
        EXPECT_TRUE(ids.contains(2000));
    }
}
