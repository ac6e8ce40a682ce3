#pragma once

// Internal to the dataset layer: what a table looks like and the statements that write it.

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace db {
class Query;
class Transaction;
} // namespace db

namespace ds {

struct TableColumn {
    QString name;
    bool blob = false;
    bool computed = false;  // COMPUTED BY, or a view's column from a procedure or an expression: read, never written
};

struct TableInfo {
    QString name;
    std::vector<TableColumn> columns;  // in table order
    QStringList key;                   // primary key columns; empty when there is none
};

// The table's (or view's) columns and primary key from the system tables, read once per
// connection and table. A view is keyed by the key of the first table it shows whole. Throws
// DataSetError when the table does not exist.
std::shared_ptr<const TableInfo> tableInfo(db::Transaction &transaction, const QString &table);

// A name from the database's own metadata, quoted so that any spelling survives.
QString quoteIdentifier(const QString &name);

struct WriteColumn {
    QString column;
    QString param;  // the parameter named like the column
    int field = -1; // index of the dataset field holding the value
    bool key = false;
    bool writable = true;
    bool comparable = true;  // usable in the keyless WHERE
};

// The four write statements of a dataset over one table, for the columns it has fields for.
// The queries are prepared when first used and kept while the dataset's columns stay the same.
struct WritePlan {
    WritePlan();
    ~WritePlan();
    std::vector<WriteColumn> columns;
    bool keyless = false;
    std::vector<int> fieldOfColumn;  // what the plan was built for
    QString insertSql;  // returns the key, which a trigger may have filled
    QString updateSql, deleteSql, refreshSql;
    std::unique_ptr<db::Query> insert, update, remove, refresh;
};

// fieldOfColumn: for each table column, the index of the field holding it, or -1.
std::unique_ptr<WritePlan> buildWritePlan(const TableInfo &table, const std::vector<int> &fieldOfColumn);

} // namespace ds
