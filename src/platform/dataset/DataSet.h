#pragma once

#include "platform/dataset/Abort.h"
#include "platform/dataset/DataSetError.h"
#include "platform/dataset/Field.h"
#include "platform/db/Transaction.h"

#include <QFlags>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace db {
class Query;
} // namespace db

namespace ds {

// How many rows a grid or a search reads from the cursor at a time: a screenful or two. More
// would cost a search that matches sparsely (a "contains" search) a scan well past what the
// first screen shows.
inline constexpr int kFetchBatch = 64;

class DataSource;
struct TableInfo;
struct WritePlan;

enum class GeneratorWhen { OnNewRecord, OnPost };

enum class LocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)

// Rows of a select statement with a current row, editable through the fields, written back to
// one table. Works in the one shared transaction: every post and delete runs its statement at
// once (no cached updates) and the posted row is read back, so what the database fills or
// computes shows at once.
//
// Reading. sql() holds the select lines; parameters are named (:FRM_ID) and set by name.
// A dataset with a table name and no select text reads the whole table (in key order).
// Rows are fetched from the open cursor as they are needed: open reads the first row only;
// next, last, recordCount, locate and a grid's fetchMore read on.
//
// Writing. With a table name, the insert, update, delete and refresh statements are built from
// the table's columns (in table order, those that have a field) and its primary key:
//   insert  every column from parameters named like the columns;
//   update  every column, the key included, WHERE key = :OLD_key;
//   delete  WHERE key = :OLD_key;
//   refresh every column WHERE key = :key.
// The OLD_ values are the key as last read, so changing the key itself works.
// A table without a primary key (the one-row settings table) is written by matching the row's
// last-read values: WHERE every column IS NOT DISTINCT FROM :OLD_column, inside a savepoint;
// unless exactly one row was affected, the savepoint is rolled back and a DataSetError says so.
// Such a row cannot be written if it has an identical twin, and another row is never touched.
// Without a table name the dataset is read-only (a query).
//
// A post that the database refuses (a constraint, a lock held by another connection: the
// transaction never waits) leaves the dataset in Edit or Insert with the typed values and
// rethrows the DbError. An update or delete that finds no row by its key throws a DataSetError.
// Moving to another row posts a modified row first and drops an untouched new one; text still
// in an editor counts (see DataSource::addPendingWriter). Cancel and delete drop that text.
//
// The transaction may end and start again under an open dataset (Transaction::commitAndRestart):
// the rows read so far, the current row, the state and the parameters stay as they are, and the
// statement is run again in the new transaction only when rows beyond those are wanted; the rows
// already held are then passed over (by key for a table with a key, by count otherwise). A
// dataset in Edit or Insert is unfinished work, and the transaction does not end under it.
//
// Events. Before-handlers may throw (Abort or anything else) to stop the operation, which then
// leaves the dataset as it was. Qt signals let data sources and grids follow; details follow
// their master through plain calls, so an error while reopening one reaches the caller.
class DataSet : public QObject, private db::TransactionFollower {
    Q_OBJECT
public:
    enum State { Inactive, Browse, Edit, Insert };
    Q_ENUM(State)
    using Handler = std::function<void(DataSet &)>;

    explicit DataSet(db::Transaction &transaction, QObject *parent = nullptr);
    ~DataSet() override;

    db::Transaction &transaction() const { return m_tr; }
    // Runs the dataset's later statements in another transaction of the same connection (a card
    // that saves on its own). An open cursor goes on reading in the transaction it was opened in.
    void setTransaction(db::Transaction &transaction);

    // --- what to read
    QStringList &sql() { return m_sql; }
    const QStringList &sql() const { return m_sql; }
    // Names without the colon, any case. A parameter the text does not use is ignored on open.
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;
    const QVariantMap &params() const { return m_params; }

    // --- where to write
    void setTableName(const QString &table);
    const QString &tableName() const { return m_tableName; }
    // Columns that get no field and are left out of every write statement.
    void setExcludedFields(const QStringList &names);
    const QStringList &excludedFields() const { return m_excluded; }
    bool canModify() const { return !m_tableName.isEmpty(); }
    // The key field is drawn from the generator while it is empty: OnNewRecord when a row is
    // started (before afterInsert), OnPost when an inserted row is posted (before beforePost).
    void setGenerator(const QString &fieldName, const QString &generator, GeneratorWhen when);

    // --- master link: parameters come from the master's current row, from the fields of the
    // same names. The detail, while open, reopens whenever the master opens, closes, scrolls to
    // another row, starts a row, posts, deletes, cancels or refreshes. With no current row in
    // the master (closed, empty) the linked parameters are NULL. Reopening runs the detail's
    // close and open handlers, so its own dependants follow in turn. A detail that holds a
    // table's rows compares its linked parameters with "=": while one of them is NULL (the
    // master has no row, or a new one without its key yet) it has no rows and opens empty
    // without asking the database, which would otherwise walk every row whose column is NULL.
    void setMasterSource(DataSource *source);
    DataSource *masterSource() const;

    // --- fields (kept across reopens; see Field)
    const std::vector<Field *> &fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    Field *field(int index) const;
    Field *findField(const QString &name) const;   // nullptr when there is none
    Field *fieldByName(const QString &name) const; // throws DataSetError when there is none
    // Sets the display format of a field now, or as soon as an open creates it.
    void setDisplayFormat(const QString &fieldName, const QString &format);

    // --- opening and moving
    void open();
    void close();
    // Runs the text as a statement that returns no rows (an UPDATE, an INSERT), with the
    // parameters; the dataset stays closed.
    void execSql();
    qint64 rowsAffected() const { return m_rowsAffected; }
    bool isActive() const { return m_state != Inactive; }
    bool active() const { return isActive(); }
    State state() const { return m_state; }
    bool isEditing() const { return m_state == Edit || m_state == Insert; }

    void first();
    void prior();
    void next();
    void last();  // reads every row
    int moveBy(int distance);  // returns how far it moved
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    bool isEmpty() const { return m_rows.empty(); }
    int recNo() const { return m_cur + 1; }  // 1-based, 0 without a row
    void setRecNo(int recNo);
    int recordCount();  // reads every row
    // Moves to the first row whose fields ("A" or "A;B") hold the values (one value, or a
    // QVariantList), reading on as needed; false leaves the current row. Case-insensitive
    // compares by Turkish upper case (i/İ, ı/I); a partial key matches the start of the text.
    bool locate(const QString &fieldNames, const QVariant &values, LocateOptions options = {});

    // --- editing
    void append();  // a new row after the current one
    void insert();  // a new row at the current position
    void edit();    // on an empty dataset: starts its first row, as append()
    void post();
    void cancel();
    void remove();  // delete the current row
    // Re-reads the current row with the refresh statement; a query (or a table without a key)
    // is reopened instead, staying on the same row number.
    void refresh();
    // Posts a modified row, cancels an untouched new one; what moving away from a row does.
    void checkBrowseMode();
    bool isModified() const { return m_modified; }

    // --- the statement text and parameter values (master values included) of the last open,
    // for another statement over the same rows (Totals)
    const QString &openedSelect() const { return m_selectText; }
    const QVariantMap &openedParams() const { return m_boundParams; }

    // --- for grids: rows read so far, and reading on
    int currentRow() const { return m_cur; }  // 0-based, -1 without a row
    int fetchedCount() const { return int(m_rows.size()); }
    bool canFetchMore() const { return m_cursorOpen; }
    int fetchMore(int count);
    // Invalid for a row not read yet or let go of (forgetRowsBefore).
    QVariant rowValue(int row, int fieldIndex) const;
    // For a reader that passes over the rows once, such as a long report over a query of its
    // own: lets go of the values of the rows before `row`, the current row excepted. They still
    // count (fetchedCount, recordCount) and reading on goes on from where it was; their values
    // read as invalid until the dataset is opened again. No grid may show such a dataset.
    void forgetRowsBefore(int row);
    // How many rows from the first have been let go of since the dataset was opened.
    int forgottenRows() const { return m_forgotten; }

    // --- events
    Handler beforeOpen, afterOpen, beforeClose, afterClose;
    Handler beforeInsert, afterInsert, beforeEdit, afterEdit;
    Handler beforePost, afterPost, beforeDelete, afterDelete;
    Handler beforeCancel, afterCancel, beforeScroll, afterScroll;

signals:
    void stateChanged(ds::DataSet::State state);
    void currentRowChanged(int row);
    void fieldChanged(ds::Field *field);
    // The current row may now be another row or hold other values: opened, closed, scrolled to
    // another row, a row started, posted, deleted, cancelled or refreshed. Master links follow it.
    void recordChanged();
    // Row-level changes, in the order a model needs them.
    void rowsAboutToBeReset();
    void rowsReset();
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved(int first, int last);
    void rowChanged(int row);

private:
    friend class Field;
    friend class DataSource;
    using Row = std::vector<QVariant>;
    struct Generator {
        QString field;
        QString name;
        GeneratorWhen when;
    };

    void checkActive() const;
    void checkCanModify() const;
    static void call(const Handler &handler, DataSet &ds);
    QString selectText() const;
    // Returns whether a parameter taken from the master is NULL.
    bool takeMasterParams(const QStringList &names);
    void masterChanged();
    void notifyRecordChanged();
    void forEachSource(void (DataSource::*call)());
    void removeSource(DataSource *source);
    QString label() const;
    void prepareStatement();
    void doOpen();
    void doClose();
    void closeCursor();
    void releaseRows();
    void buildFields();
    int fetch(int count, bool notify);
    bool ensureRow(int row);
    void moveTo(int row);
    void setCurrent(int row);
    void startRow(int position, int returnRow);
    void drawGenerators(GeneratorWhen when);
    QVariant currentValue(int fieldIndex) const;
    void assign(Field &field, const QVariant &value);
    void setRowValue(int row, int fieldIndex, const QVariant &value);

    const TableInfo &tableInfo();
    WritePlan &writePlan();
    static void bindRow(db::Query &q, const WritePlan &plan, const Row &row, const QString &prefix);
    void writeInsert(WritePlan &plan);
    void writeUpdate(WritePlan &plan);
    void writeDelete(WritePlan &plan, const Row &old);
    void runKeyless(db::Query &q, const QString &what);
    bool rereadRow(int row);
    QString keyOf(const Row &row) const;
    void reopenKeepingPosition();
    bool holdsUnfinishedWork() const override { return isEditing(); }
    void transactionEnding() override;
    void resumeCursor();

    std::reference_wrapper<db::Transaction> m_tr;
    QStringList m_sql;
    QVariantMap m_params;  // upper-case names
    QString m_tableName;
    QStringList m_excluded;  // upper-case
    std::vector<Generator> m_generators;
    QPointer<DataSource> m_master;
    std::vector<QPointer<DataSource>> m_sources;  // sources pointing at this dataset
    QHash<QString, QString> m_presetFormats;

    std::vector<std::unique_ptr<Field>> m_allFields;  // every field ever made; pointers stay valid
    std::vector<Field *> m_fields;                     // those of the last open
    std::vector<int> m_fieldColumn;                    // select column of each field

    std::unique_ptr<db::Query> m_select;
    QString m_selectText;
    QVariantMap m_boundParams;  // upper-case names, as bound by the last prepareStatement
    bool m_cursorOpen = false;  // more rows may follow (in the cursor, or after resumeCursor)
    bool m_resume = false;      // the cursor's transaction ended: run the statement again to read on
    bool m_linkedToNull = false;  // see setMasterSource: opened empty, with no cursor
    QSet<QString> m_postedKeys;  // rows this dataset inserted while its cursor was open

    std::vector<Row> m_rows;
    int m_forgotten = 0;  // rows before this one hold no values (forgetRowsBefore)
    int m_cur = -1;
    bool m_bof = true;
    bool m_eof = true;
    State m_state = Inactive;
    bool m_modified = false;
    bool m_reopening = false;  // following the master just now
    qint64 m_rowsAffected = 0;
    Row m_oldRow;         // the row as it was before edit()
    int m_returnRow = -1; // where cancel of an insert goes back to

    std::shared_ptr<const TableInfo> m_table;
    std::unique_ptr<WritePlan> m_plan;
};

} // namespace ds

Q_DECLARE_OPERATORS_FOR_FLAGS(ds::LocateOptions)
