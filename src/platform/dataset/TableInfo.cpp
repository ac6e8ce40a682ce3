/*
 * Reads a table's or view's columns and primary key from the Firebird system tables and builds the
 * SQL a dataset uses to write rows of it. tableInfo serves each result from a process-wide cache
 * shared by every thread and fills it through readTableInfo. buildWritePlan then turns a TableInfo
 * and a field mapping into insert, update, delete and refresh statements, keyed by the primary key
 * or, when there is none, by every non-blob column.
 */
#include "platform/dataset/TableInfo.h"

#include "platform/dataset/DataSetError.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>

namespace ds {

namespace {

using CacheKey = std::tuple<const db::Connection *, QString, QString>;

// A view's column is written when it shows a column of a table or view; one from a procedure or
// an expression is read only. A view has no primary key of its own: it is keyed by that of the
// first table it shows whole (every column of the table's key), which identifies its rows when
// the view joins that table with at most one row of anything else.
std::shared_ptr<const TableInfo> readTableInfo(db::Transaction &tr, const QString &table)
{
    auto info = std::make_shared<TableInfo>();
    info->name = table;
    db::Query q(tr);
    // The third column is 1 for a read-only column: COMPUTED BY, or a view column with no base
    // field or whose view context is not of type 0 or 1. COALESCE to -1 makes a column with no
    // matching view context count as read only.
    q.prepare(QStringLiteral(
        "SELECT RF.RDB$FIELD_NAME, F.RDB$FIELD_TYPE, "
        "IIF(F.RDB$COMPUTED_BLR IS NOT NULL OR (R.RDB$VIEW_BLR IS NOT NULL AND "
        "(RF.RDB$BASE_FIELD IS NULL OR COALESCE(VR.RDB$CONTEXT_TYPE, -1) NOT IN (0, 1))), 1, 0), "
        "IIF(R.RDB$VIEW_BLR IS NULL, 0, 1) "
        "FROM RDB$RELATION_FIELDS RF "
        "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
        "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "LEFT JOIN RDB$VIEW_RELATIONS VR ON VR.RDB$VIEW_NAME = RF.RDB$RELATION_NAME "
        "AND VR.RDB$VIEW_CONTEXT = RF.RDB$VIEW_CONTEXT "
        "WHERE RF.RDB$RELATION_NAME = :T ORDER BY RF.RDB$FIELD_POSITION"));
    q.setParam(QStringLiteral("T"), table);
    q.open();
    bool view = false;
    while (q.next()) {
        TableColumn c;
        c.name = q.value(0).toString().trimmed();
        // The blob flag later keeps the column out of the keyless WHERE, since buildWritePlan
        // marks only non-blob columns comparable.
        c.blob = q.value(1).toInt() == 261;
        c.computed = q.value(2).toInt() == 1;
        // Every row of one relation carries the same view flag, so the value from the last row
        // stands.
        view = q.value(3).toInt() == 1;
        info->columns.push_back(c);
    }
    // A name with no columns matches no relation, so the key lookups below never run for it.
    if (info->columns.empty())
        throw DataSetError(QStringLiteral("Tablo bulunamadı: %1").arg(table));

    // For a table the key is the primary key's index segments in position order; a table without a
    // primary key keeps an empty key and is written keyless.
    if (!view) {
        q.prepare(QStringLiteral(
            "SELECT S.RDB$FIELD_NAME FROM RDB$RELATION_CONSTRAINTS RC "
            "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = RC.RDB$INDEX_NAME "
            "WHERE RC.RDB$RELATION_NAME = :T AND RC.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
            "ORDER BY S.RDB$FIELD_POSITION"));
        q.setParam(QStringLiteral("T"), table);
        q.open();
        while (q.next())
            info->key << q.value(0).toString().trimmed();
        return info;
    }
    // Each table context's key columns as the view shows them, with the size of the whole key.
    q.prepare(QStringLiteral(
        "SELECT VR.RDB$VIEW_CONTEXT, RF.RDB$FIELD_NAME, "
        "(SELECT COUNT(*) FROM RDB$INDEX_SEGMENTS A WHERE A.RDB$INDEX_NAME = RC.RDB$INDEX_NAME) "
        "FROM RDB$VIEW_RELATIONS VR "
        "JOIN RDB$RELATION_CONSTRAINTS RC ON RC.RDB$RELATION_NAME = VR.RDB$RELATION_NAME "
        "AND RC.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
        "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = RC.RDB$INDEX_NAME "
        "JOIN RDB$RELATION_FIELDS RF ON RF.RDB$RELATION_NAME = VR.RDB$VIEW_NAME "
        "AND RF.RDB$VIEW_CONTEXT = VR.RDB$VIEW_CONTEXT AND RF.RDB$BASE_FIELD = S.RDB$FIELD_NAME "
        "WHERE VR.RDB$VIEW_NAME = :T AND VR.RDB$CONTEXT_TYPE = 0 "
        "ORDER BY VR.RDB$VIEW_CONTEXT, S.RDB$FIELD_POSITION"));
    q.setParam(QStringLiteral("T"), table);
    q.open();
    std::map<int, std::pair<QStringList, int>> keys;  // context: the key columns shown, the key's size
    while (q.next()) {
        // operator[] creates the context's entry on its first row; the key size repeats on each
        // row of that context.
        auto &[columns, size] = keys[q.value(0).toInt()];
        columns << q.value(1).toString().trimmed();
        size = q.value(2).toInt();
    }
    // The map iterates contexts in ascending order, so the lowest context showing its whole key
    // wins. A context whose key is (A, B) but shows only A gives 1 of 2 and is skipped; if none
    // qualifies, the view stays keyless.
    for (const auto &[context, key] : keys)
        if (key.first.size() == key.second) {
            info->key = key.first;
            break;
        }
    return info;
}

// A parameter name must be a plain identifier; a column with another spelling gets a made-up one.
QString paramName(const QString &column, int position)
{
    // Compiled once and shared. "Qty" gives "QTY", while a column at index 3 spelled "Birim Fiyat"
    // gives "C3_"; the index is the column's position in the table, so made-up names stay
    // distinct.
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    return ident.match(column).hasMatch() ? column.toUpper() : QStringLiteral("C%1_").arg(position);
}

} // namespace

WritePlan::WritePlan() = default;
WritePlan::~WritePlan() = default;

// Entries are keyed by connection address, database name and table, and nothing here removes them,
// so a changed table is seen only in a new cache key.
std::shared_ptr<const TableInfo> tableInfo(db::Transaction &tr, const QString &table)
{
    static std::mutex mutex;
    static std::map<CacheKey, std::shared_ptr<const TableInfo>> cache;
    db::Connection &conn = tr.connection();
    const CacheKey key{&conn, conn.params().database, table};
    {
        const std::lock_guard lock(mutex);
        if (const auto it = cache.find(key); it != cache.end())
            return it->second;
    }
    // The lock is released during the read so a slow metadata query does not hold up other tables;
    // two threads missing the same key both read it, and the later store stands.
    auto info = readTableInfo(tr, table);
    const std::lock_guard lock(mutex);
    cache[key] = info;
    return info;
}

QString quoteIdentifier(const QString &name)
{
    // Embedded quotes are doubled: My"T becomes "My""T".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

std::unique_ptr<WritePlan> buildWritePlan(const TableInfo &table, const std::vector<int> &fieldOfColumn)
{
    auto plan = std::make_unique<WritePlan>();
    // fieldOfColumn is indexed by table column, so it needs at least one entry per column of
    // `table`.
    plan->fieldOfColumn = fieldOfColumn;
    for (size_t i = 0; i < table.columns.size(); ++i) {
        if (fieldOfColumn[i] < 0)
            continue;
        const TableColumn &tc = table.columns[i];
        WriteColumn c;
        c.column = tc.name;
        c.param = paramName(tc.name, int(i));
        c.field = fieldOfColumn[i];
        // Key membership is an exact, case-sensitive name match against the key list.
        c.key = table.key.contains(tc.name);
        c.writable = !tc.computed;
        c.comparable = !tc.blob;
        plan->columns.push_back(c);
    }
    plan->keyless = table.key.isEmpty();
    // Every key column must have a field, or the update and delete statements could not name the
    // row.
    if (!plan->keyless)
        for (const QString &k : table.key) {
            const bool selected = std::any_of(plan->columns.begin(), plan->columns.end(),
                                              [&](const WriteColumn &c) { return c.column == k; });
            if (!selected)
                throw DataSetError(QStringLiteral("%1 tablosunun anahtarı %2 seçilmemiş; kayıt yazılamaz.")
                                       .arg(table.name, k));
        }

    const QString t = quoteIdentifier(table.name);
    QStringList names, values, sets, keyWhere, oldKeyWhere, oldAllWhere, newAllWhere, all;
    for (const WriteColumn &c : plan->columns) {
        const QString q = quoteIdentifier(c.column);
        all << q;
        if (c.writable) {
            names << q;
            values << QLatin1Char(':') + c.param;
            sets << QStringLiteral("%1 = :%2").arg(q, c.param);
        }
        if (c.key) {
            keyWhere << QStringLiteral("%1 = :%2").arg(q, c.param);
            oldKeyWhere << QStringLiteral("%1 = :OLD_%2").arg(q, c.param);
        }
        // IS NOT DISTINCT FROM treats two NULLs as equal, so a row with NULL columns can still be
        // matched in the keyless case.
        if (c.comparable) {
            oldAllWhere << QStringLiteral("%1 IS NOT DISTINCT FROM :OLD_%2").arg(q, c.param);
            newAllWhere << QStringLiteral("%1 IS NOT DISTINCT FROM :%2").arg(q, c.param);
        }
    }
    // A keyless table whose only mapped columns are blobs has nothing to compare rows by.
    if (plan->keyless && oldAllWhere.isEmpty())
        throw DataSetError(QStringLiteral("%1 tablosunun satırı ayırt edilemiyor; kayıt yazılamaz.").arg(table.name));
    const QString and_ = QStringLiteral(" AND ");
    // Update and delete match the row as read, through the OLD_ parameters; refresh matches it as
    // just written, through the plain ones.
    const QString oldWhere = (plan->keyless ? oldAllWhere : oldKeyWhere).join(and_);
    const QString newWhere = (plan->keyless ? newAllWhere : keyWhere).join(and_);
    plan->insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(t, names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
    if (!plan->keyless) {
        QStringList keys;
        for (const QString &k : table.key)
            keys << quoteIdentifier(k);
        // RETURNING hands back the key columns, so a value a trigger filled in reaches the
        // dataset.
        plan->insertSql += QStringLiteral(" RETURNING ") + keys.join(QStringLiteral(", "));
    }
    plan->updateSql = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(t, sets.join(QStringLiteral(", ")), oldWhere);
    plan->deleteSql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(t, oldWhere);
    // Refresh reads every mapped column, computed ones included, since the database may have
    // changed them on write.
    plan->refreshSql = QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(all.join(QStringLiteral(", ")), t, newWhere);
    return plan;
}

} // namespace ds
