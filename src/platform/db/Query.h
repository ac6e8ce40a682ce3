#pragma once

#include "platform/db/FbPtr.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <vector>

namespace Firebird {
class IStatement;
class IResultSet;
class IMessageMetadata;
} // namespace Firebird

namespace db {

class Transaction;

enum class ColumnType { SmallInt, Integer, BigInt, Double, Text, Date, Time, Timestamp, Boolean, Blob };

// What a statement says about one of its result columns.
struct Column {
    QString name;      // the alias, as the statement names it
    QString field;     // the underlying table column, if any
    QString relation;  // the underlying table, if any
    ColumnType type = ColumnType::Text;
    int size = 0;      // characters for text columns, bytes otherwise
    bool nullable = true;
};

// A statement text with named parameters (:NAME). Names are matched without regard to case;
// a name may occur several times. Values are always bound, never spliced into the text.
struct NamedSql {
    QString text;        // with every :NAME replaced by ?
    QStringList params;  // upper-cased name of each ?, in order
};
NamedSql parseNamedSql(const QString &sql);

// A prepared statement run in one transaction. Values are QVariants: a null or invalid
// QVariant is SQL NULL; integers come back as int or qlonglong, floats and scaled numbers as
// double, text as QString, DATE as QDate, TIME as QTime, TIMESTAMP as QDateTime.
class Query {
public:
    explicit Query(Transaction &transaction);
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    void prepare(const QString &sql);
    bool isPrepared() const { return bool(m_stmt); }
    const QString &sql() const { return m_sql; }
    bool isSelect() const;
    // The engine's plan for the prepared statement ("PLAN (T ORDER IX_...)"), as isql shows it.
    QString plan() const;

    // Unique parameter names, upper-cased, in order of first use.
    QStringList paramNames() const;
    bool hasParam(const QString &name) const;
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;
    void clearParams();

    const std::vector<Column> &columns() const { return m_columns; }
    int columnIndex(const QString &name) const;  // -1 when there is none

    // Opens the cursor of a select; a statement that returns a single row instead
    // (RETURNING, EXECUTE PROCEDURE) runs at once and its row comes from the first next().
    void open();
    bool next();
    bool isOpen() const { return bool(m_rs) || m_singleton; }
    void close();
    // Runs a statement that returns no cursor; a singleton result (RETURNING, EXECUTE
    // PROCEDURE) can then be read with value().
    void execute();
    qint64 rowsAffected() const;

    QVariant value(int index) const;
    QVariant value(const QString &name) const;

    Transaction &transaction() const { return m_tr; }

private:
    void freeStatement();
    // The input message for the current parameter values, filled into `buffer`.
    FbPtr<Firebird::IMessageMetadata> bindInput(std::vector<unsigned char> &buffer);
    QString charset() const;

    Transaction &m_tr;
    QString m_sql;
    NamedSql m_named;
    std::vector<QVariant> m_values;  // per distinct name, parallel to paramNames()
    QStringList m_distinct;
    FbPtr<Firebird::IStatement> m_stmt;
    FbPtr<Firebird::IResultSet> m_rs;
    FbPtr<Firebird::IMessageMetadata> m_outMeta;
    std::vector<unsigned char> m_outBuf;
    std::vector<unsigned> m_described;  // described SQL type of each column
    std::vector<unsigned> m_charsets;   // described character set of each column
    // Where each column sits in m_outBuf, read once at prepare so that reading a value needs no
    // call into the client library (a dataset reads a hundred thousand rows this way).
    struct OutColumn {
        unsigned offset = 0, nullOffset = 0, type = 0, charset = 0, length = 0, subType = 0;
    };
    std::vector<OutColumn> m_out;
    std::vector<Column> m_columns;
    bool m_hasRow = false;
    bool m_singleton = false;  // a row returned by execute(), handed out by the next next()
};

// One-off statements in a transaction, values bound by name (":NAME"), prepared and freed on the
// spot. execute() gives the rows the statement touched; fetchOne() the first column of the first
// row of a select, a null QVariant when there is none.
qint64 execute(Transaction &transaction, const QString &sql, const QVariantMap &values = {});
QVariant fetchOne(Transaction &transaction, const QString &sql, const QVariantMap &values = {});

// Next value of a generator ("SELECT GEN_ID(name, increment) FROM RDB$DATABASE").
qint64 generatorValue(Transaction &transaction, const QString &generator, int increment = 1);

} // namespace db
