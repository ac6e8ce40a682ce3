/*
 * Runs a select in a transaction and holds its result as a buffer of rows, read lazily as moves
 * and counts ask for them, with a current row and a state of Inactive, Browse, Edit or Insert.
 * Edits begin with edit, append or insert and end with post or cancel; moving first posts or
 * cancels them through checkBrowseMode. Writes go through a WritePlan built from the table's info,
 * and posted rows are read back. A master DataSource supplies parameter values, and bound
 * DataSources and views learn of changes through signals and direct calls. When the transaction
 * ends, the cursor is closed and reopened on the next fetch.
 */
#include "platform/dataset/DataSet.h"

#include "platform/dataset/DataSource.h"
#include "platform/dataset/Format.h"
#include "platform/dataset/TableInfo.h"
#include "platform/db/Query.h"
#include "platform/db/Savepoint.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace ds {

namespace {

// SmallInt and Integer both become Integer; a type outside the switch gives Unknown.
FieldType fieldType(db::ColumnType t)
{
    switch (t) {
    case db::ColumnType::SmallInt:
    case db::ColumnType::Integer: return FieldType::Integer;
    case db::ColumnType::BigInt: return FieldType::LargeInt;
    case db::ColumnType::Double: return FieldType::Float;
    case db::ColumnType::Text: return FieldType::String;
    case db::ColumnType::Date: return FieldType::Date;
    case db::ColumnType::Time: return FieldType::Time;
    case db::ColumnType::Timestamp: return FieldType::DateTime;
    case db::ColumnType::Boolean: return FieldType::Boolean;
    case db::ColumnType::Blob: return FieldType::Blob;
    }
    return FieldType::Unknown;
}

// A quoted name keeps its case and has doubled quotes undone, so "Ab""c" gives Ab"c. Any other
// name is upper-cased, so "items" and "ITEMS" name the same table.
QString normalizeName(const QString &name)
{
    const QString t = name.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"')))
        return t.mid(1, t.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return t.toUpper();
}

} // namespace

DataSet::DataSet(db::Transaction &transaction, QObject *parent)
    : QObject(parent), db::TransactionFollower(transaction), m_tr(transaction)
{
}

// The same transaction keeps its prepared statements; prepareStatement re-prepares the select when
// its transaction differs.
void DataSet::setTransaction(db::Transaction &transaction)
{
    if (&transaction == &m_tr.get())
        return;
    m_tr = transaction;
    // The prepared write statements belong to the old transaction.
    m_plan.reset();
}

DataSet::~DataSet()
{
    // Takes itself out of the master's detail list so the master no longer holds a pointer to it.
    if (m_master)
        m_master->m_details.erase(std::remove(m_master->m_details.begin(), m_master->m_details.end(), this),
                                  m_master->m_details.end());
    m_cursorOpen = false;
    // Queries release their statements in their own destructors; nothing else to tell anyone.
}

// The name used in error messages: objectName, else the table name, else a fixed Turkish label.
QString DataSet::label() const
{
    if (!objectName().isEmpty())
        return objectName();
    return m_tableName.isEmpty() ? QStringLiteral("Veri kümesi") : m_tableName;
}

void DataSet::call(const Handler &handler, DataSet &ds)
{
    // Handlers are optional; an unset one is skipped.
    if (handler)
        handler(ds);
}

void DataSet::checkActive() const
{
    if (!isActive())
        throw DataSetError(QStringLiteral("%1 kapalı; bu işlem yapılamaz.").arg(label()));
}

void DataSet::checkCanModify() const
{
    if (!canModify())
        throw DataSetError(QStringLiteral("%1 salt okunur; değiştirilemez.").arg(label()));
}

// ---------------------------------------------------------------- settings

void DataSet::setParam(const QString &name, const QVariant &value)
{
    // setParam and param both upper-case the name, so "id" and "ID" are the same entry.
    m_params[name.toUpper()] = value;
}

QVariant DataSet::param(const QString &name) const
{
    return m_params.value(name.toUpper());
}

void DataSet::setTableName(const QString &table)
{
    // A new table drops the cached table info, the write plan and the posted keys, all of which
    // came from the old table.
    const QString t = normalizeName(table);
    if (t == m_tableName)
        return;
    m_tableName = t;
    m_table.reset();
    m_plan.reset();
    m_postedKeys.clear();
}

void DataSet::setExcludedFields(const QStringList &names)
{
    // Names are kept trimmed and upper-cased, the form in which buildFields and selectText compare
    // column names against them.
    m_excluded.clear();
    for (const QString &n : names)
        m_excluded << n.trimmed().toUpper();
}

void DataSet::setGenerator(const QString &fieldName, const QString &generator, GeneratorWhen when)
{
    // One generator per field, matched without regard to case; a second call for the same field
    // replaces the first.
    auto it = std::find_if(m_generators.begin(), m_generators.end(), [&](const Generator &g) {
        return g.field.compare(fieldName, Qt::CaseInsensitive) == 0;
    });
    if (it == m_generators.end())
        m_generators.push_back({fieldName, generator, when});
    else
        *it = {fieldName, generator, when};
}

void DataSet::setMasterSource(DataSource *source)
{
    if (m_master == source)
        return;
    // Moves this dataset from the old master's detail list to the new one, then reopens it if it
    // is active so its parameters come from the new master.
    if (m_master)
        m_master->m_details.erase(std::remove(m_master->m_details.begin(), m_master->m_details.end(), this),
                                  m_master->m_details.end());
    m_master = source;
    if (source)
        source->m_details.push_back(this);
    masterChanged();
}

DataSource *DataSet::masterSource() const
{
    return m_master;
}

void DataSet::removeSource(DataSource *source)
{
    // Also drops sources already destroyed, whose QPointer has become null.
    m_sources.erase(std::remove_if(m_sources.begin(), m_sources.end(),
                                   [&](const QPointer<DataSource> &s) { return !s || s == source; }),
                    m_sources.end());
}

// ---------------------------------------------------------------- fields

Field *DataSet::field(int index) const
{
    if (index < 0 || index >= fieldCount())
        throw DataSetError(QStringLiteral("%1: alan numarası geçersiz: %2").arg(label()).arg(index));
    return m_fields[size_t(index)];
}

Field *DataSet::findField(const QString &name) const
{
    for (Field *f : m_fields)
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

Field *DataSet::fieldByName(const QString &name) const
{
    if (Field *f = findField(name))
        return f;
    throw DataSetError(QStringLiteral("%1: %2 alanı bulunamadı.").arg(label(), name));
}

void DataSet::setDisplayFormat(const QString &fieldName, const QString &format)
{
    // Kept for fields not built yet, and applied now to every existing field of that name,
    // including one missing from the current select.
    m_presetFormats[fieldName.toUpper()] = format;
    for (const auto &f : m_allFields)
        if (f->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            f->setDisplayFormat(format);
}

// Field objects are reused by name across reopens, so pointers callers hold stay valid; a field
// missing from this select stays alive with index −1. m_fieldColumn maps each field to its column
// in the cursor, which differs once columns are excluded.
void DataSet::buildFields()
{
    m_fields.clear();
    m_fieldColumn.clear();
    for (const auto &f : m_allFields)
        f->m_index = -1;
    QSet<QString> used;
    const auto &cols = m_select->columns();
    for (size_t i = 0; i < cols.size(); ++i) {
        const db::Column &col = cols[i];
        const QString name = col.name.isEmpty() ? col.field : col.name;
        if (m_excluded.contains(name.toUpper()))
            continue;
        // A join may bring the same name twice; the second becomes NAME_1.
        QString unique = name;
        // For the columns ID, NAME, ID this gives ID, NAME, ID_1; if ID_1 is taken too, the next
        // tried is ID_2.
        for (int k = 1; used.contains(unique.toUpper()); ++k)
            unique = name + QLatin1Char('_') + QString::number(k);
        used.insert(unique.toUpper());

        Field *f = nullptr;
        for (const auto &existing : m_allFields)
            if (existing->fieldName().compare(unique, Qt::CaseInsensitive) == 0) {
                f = existing.get();
                break;
            }
        if (!f) {
            m_allFields.push_back(std::make_unique<Field>(*this, unique));
            f = m_allFields.back().get();
            if (const auto it = m_presetFormats.constFind(unique.toUpper()); it != m_presetFormats.cend())
                f->setDisplayFormat(*it);
        }
        f->m_type = fieldType(col.type);
        // A size is recorded only for text columns.
        f->m_size = col.type == db::ColumnType::Text ? col.size : 0;
        f->m_required = !col.nullable;
        f->m_originField = col.field;
        f->m_originTable = col.relation;
        f->m_index = int(m_fields.size());
        m_fields.push_back(f);
        m_fieldColumn.push_back(int(i));
    }
}

QVariant DataSet::currentValue(int fieldIndex) const
{
    // A null variant when there is no current row or the index is negative.
    if (fieldIndex < 0 || m_cur < 0 || size_t(m_cur) >= m_rows.size())
        return QVariant();
    return m_rows[size_t(m_cur)][size_t(fieldIndex)];
}

QVariant DataSet::rowValue(int row, int fieldIndex) const
{
    if (row < 0 || size_t(row) >= m_rows.size() || fieldIndex < 0 || size_t(fieldIndex) >= m_rows[size_t(row)].size())
        return QVariant();
    return m_rows[size_t(row)][size_t(fieldIndex)];
}

void DataSet::forgetRowsBefore(int row)
{
    // Frees the values of rows before `row` but keeps their slots, so row numbers do not shift.
    // The current row is spared, and since m_forgotten only grows, a later call skips rows already
    // freed.
    row = std::min(row, int(m_rows.size()));
    for (int r = m_forgotten; r < row; ++r)
        if (r != m_cur)
            Row().swap(m_rows[size_t(r)]);
    m_forgotten = std::max(m_forgotten, row);
}

void DataSet::setRowValue(int row, int fieldIndex, const QVariant &value)
{
    // No bounds check: callers pass a row and field that exist.
    m_rows[size_t(row)][size_t(fieldIndex)] = value;
}

void DataSet::assign(Field &field, const QVariant &value)
{
    // The field must belong to this dataset and be in its current select, and the dataset must be
    // editing.
    if (&field.m_ds != this || field.m_index < 0)
        throw DataSetError(QStringLiteral("%1: %2 alanı bu veri kümesinde yok.").arg(label(), field.fieldName()));
    if (!isEditing())
        throw DataSetError(QStringLiteral("%1 düzenleme ya da ekleme durumunda değil; %2 alanı değiştirilemez.")
                               .arg(label(), field.fieldName()));
    setRowValue(m_cur, field.m_index, value);
    // Marks the row changed, so checkBrowseMode posts it rather than cancels it.
    m_modified = true;
    emit fieldChanged(&field);
    emit rowChanged(m_cur);
}

// ---------------------------------------------------------------- open and close

QString DataSet::selectText() const
{
    const QString text = m_sql.join(QLatin1Char('\n'));
    // Explicit SQL wins; the table is used only when every SQL line is blank.
    if (!text.trimmed().isEmpty())
        return text;
    if (m_tableName.isEmpty())
        throw DataSetError(QStringLiteral("%1: sorgu metni boş.").arg(label()));
    // A table alone: every column, in key order so that lists come out the same each time.
    const TableInfo &t = const_cast<DataSet *>(this)->tableInfo();
    QStringList cols;
    for (const TableColumn &c : t.columns)
        if (!m_excluded.contains(c.name.toUpper()))
            cols << quoteIdentifier(c.name);
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QStringLiteral(", ")), quoteIdentifier(t.name));
    if (!t.key.isEmpty()) {
        QStringList keys;
        for (const QString &k : t.key)
            keys << quoteIdentifier(k);
        sql += QStringLiteral(" ORDER BY ") + keys.join(QStringLiteral(", "));
    }
    return sql;
}

bool DataSet::takeMasterParams(const QStringList &names)
{
    // Each query parameter that names a field of the master gets that field's value, or null when
    // the master is closed or has no row. The result says whether any such value is null;
    // parameters with no matching master field keep their set value.
    DataSet *master = m_master ? m_master->dataSet() : nullptr;
    if (!master || master == this)
        return false;
    const bool hasRow = master->isActive() && master->m_cur >= 0;
    bool linkedToNull = false;
    for (const QString &name : names)
        if (Field *f = master->findField(name)) {
            const QVariant v = hasRow ? f->value() : QVariant();
            linkedToNull = linkedToNull || v.isNull();
            m_params[name.toUpper()] = v;
        }
    return linkedToNull;
}

void DataSet::prepareStatement()
{
    const QString text = selectText();
    // Re-prepares only when the text or the transaction changed; parameters are bound again on
    // every open.
    if (!m_select || text != m_selectText || &m_select->transaction() != &m_tr.get()) {
        m_select.reset();
        auto q = std::make_unique<db::Query>(m_tr);
        q->prepare(text);
        m_select = std::move(q);
        m_selectText = text;
    }
    const QStringList names = m_select->paramNames();
    // A modifiable detail whose master value is null opens empty without running its query; a
    // read-only one runs it with the null.
    m_linkedToNull = takeMasterParams(names) && canModify();
    m_boundParams.clear();
    for (const QString &p : names) {
        m_select->setParam(p, m_params.value(p));
        m_boundParams.insert(p, m_params.value(p));
    }
}

void DataSet::doOpen()
{
    // On any failure the dataset is left fully closed and the error goes on;
    // stateChanged(Inactive) is emitted only when it was open before.
    const State before = m_state;
    emit rowsAboutToBeReset();
    try {
        prepareStatement();
        if (!m_linkedToNull) {
            m_select->open();
            m_cursorOpen = true;
        }
        buildFields();
        releaseRows();
        m_postedKeys.clear();
        m_oldRow.clear();
        m_state = Browse;
        // Only the first row is read, without insert signals, because the whole model is being
        // reset; the rest come on demand.
        fetch(1, false);
        m_cur = m_rows.empty() ? -1 : 0;
        m_bof = true;
        m_eof = m_rows.empty();
        m_modified = false;
    } catch (...) {
        closeCursor();
        m_rows.clear();
        m_forgotten = 0;
        m_cur = -1;
        m_state = Inactive;
        m_bof = m_eof = true;
        emit rowsReset();
        if (before != Inactive)
            emit stateChanged(Inactive);
        throw;
    }
    emit rowsReset();
}

void DataSet::open()
{
    // Opening an open dataset does nothing, and beforeOpen is not called.
    if (isActive())
        return;
    call(beforeOpen, *this);
    doOpen();
    emit stateChanged(m_state);
    emit currentRowChanged(m_cur);
    notifyRecordChanged();
    call(afterOpen, *this);
    call(afterScroll, *this);
}

void DataSet::execSql()
{
    // Runs the statement for its effect, not as a cursor; rowsAffected stays 0 if execute throws.
    close();
    prepareStatement();
    m_rowsAffected = 0;
    m_select->execute();
    m_rowsAffected = m_select->rowsAffected();
}

void DataSet::closeCursor()
{
    if (m_cursorOpen && m_select)
        m_select->close();
    m_cursorOpen = false;
    // Clearing m_resume means a cursor dropped when the transaction ended is not reopened.
    m_resume = false;
    m_postedKeys.clear();
}

void DataSet::transactionEnding()
{
    // Closes an open cursor and marks it for resumption, so the next fetch reopens it through
    // resumeCursor; a second call while already marked does nothing.
    if (!m_cursorOpen || m_resume)
        return;
    m_select->close();
    m_resume = true;
}

void DataSet::resumeCursor()
{
    m_resume = false;
    // Reopening runs the query again from its start. With a key, rows already held are skipped by
    // key while fetch reads; without one, as many rows as the buffer holds are skipped by count.
    m_select->open();  // the values bound at the last open are still there
    if (canModify() && !writePlan().keyless) {
        // Rows posted or committed since then may now come anywhere in the cursor; the key
        // tells those already held.
        m_postedKeys.clear();
        for (const Row &r : m_rows)
            m_postedKeys.insert(keyOf(r));
        return;
    }
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (!m_select->next()) {
            closeCursor();
            return;
        }
}

// Freeing a buffer of many thousands of rows takes long enough to be felt between two keys of
// a search; in a program with an event loop the old rows go once the new ones are on screen.
// Without a running loop (a batch run, a tool) nothing would ever free them: they go at once.
void DataSet::releaseRows()
{
    constexpr size_t kFreeLaterFrom = 10000;
    QCoreApplication *app = QCoreApplication::instance();
    // Freeing later needs the application's own thread with an event loop running; small buffers
    // are freed at once.
    if (m_rows.size() < kFreeLaterFrom || !app || QThread::currentThread() != app->thread()
        || app->thread()->loopLevel() == 0) {
        m_rows.clear();
        m_forgotten = 0;
        return;
    }
    // The old rows move into a shared vector owned by a zero-delay timer lambda; the vector is
    // freed when the loop runs the call and drops the lambda.
    auto old = std::make_shared<std::vector<Row>>(std::move(m_rows));
    m_rows = {};
    m_forgotten = 0;
    QTimer::singleShot(0, app, [old] {});  // the rows go with the call
}

void DataSet::doClose()
{
    emit rowsAboutToBeReset();
    closeCursor();
    releaseRows();
    m_oldRow.clear();
    m_cur = -1;
    m_state = Inactive;
    m_modified = false;
    m_bof = m_eof = true;
    emit rowsReset();
}

void DataSet::close()
{
    if (!isActive())
        return;
    // beforeClose runs before anything changes, so a handler that throws leaves the dataset open.
    call(beforeClose, *this);
    doClose();
    emit stateChanged(Inactive);
    emit currentRowChanged(-1);
    notifyRecordChanged();
    call(afterClose, *this);
}

void DataSet::masterChanged()
{
    // A chain that loops back to itself reopens once, not forever.
    if (!isActive() || m_reopening)
        return;
    // The flag is reset on failure too, so a later master change can still reopen it.
    m_reopening = true;
    try {
        close();
        open();
    } catch (...) {
        m_reopening = false;
        throw;
    }
    m_reopening = false;
}

void DataSet::forEachSource(void (DataSource::*call)())
{
    const auto sources = m_sources;  // copied: a call may attach or detach sources
    for (const QPointer<DataSource> &s : sources)
        if (s)
            (s->*call)();
}

void DataSet::notifyRecordChanged()
{
    emit recordChanged();
    // Details are reopened by plain calls, not through Qt signals, so that an error in a
    // detail reaches whoever moved the master.
    forEachSource(&DataSource::notifyDetails);
}

// ---------------------------------------------------------------- reading rows

QString DataSet::keyOf(const Row &row) const
{
    // Key values joined with the control character 0x1F, so the key (1, 'A') gives "1", 0x1F, "A".
    // Needs m_plan, which fetch builds through writePlan before comparing keys.
    QStringList parts;
    for (const WriteColumn &c : m_plan->columns)
        if (c.key)
            parts << row[size_t(c.field)].toString();
    return parts.join(QChar(0x1f));
}

int DataSet::fetch(int count, bool notify)
{
    // Reads up to `count` rows into a local batch and appends them under one pair of insert
    // signals. On an error, the rows read so far are still appended and the cursor is closed
    // before the error goes on.
    if (!m_cursorOpen || count <= 0)
        return 0;
    std::vector<Row> got;
    // Capped at 1024, so recordCount's INT_MAX does not reserve that much.
    got.reserve(size_t(std::min(count, 1024)));
    const size_t n = m_fields.size();
    const auto append = [&] {
        if (got.empty())
            return;
        const int first = int(m_rows.size());
        const int last = first + int(got.size()) - 1;
        if (notify)
            emit rowsAboutToBeInserted(first, last);
        m_rows.insert(m_rows.end(), std::make_move_iterator(got.begin()), std::make_move_iterator(got.end()));
        if (notify)
            emit rowsInserted(first, last);
    };
    try {
        if (m_resume)
            resumeCursor();
        // The rows posted are told by their key; a change of transaction (a card's own, begun
        // or ended while rows were still to be read) dropped the plan that names the key.
        if (!m_postedKeys.isEmpty())
            writePlan();
        // notify is false only from doOpen, where a model reset already covers the new rows.
        while (m_cursorOpen && int(got.size()) < count) {
            if (!m_select->next()) {
                closeCursor();
                break;
            }
            Row r(n);
            for (size_t i = 0; i < n; ++i)
                r[i] = m_select->value(m_fieldColumn[i]);
            // The cursor may come upon a row this dataset inserted after it was opened; that
            // row is already in the buffer where it was started.
            if (!m_postedKeys.isEmpty() && m_postedKeys.contains(keyOf(r)))
                continue;
            got.push_back(std::move(r));
        }
    } catch (...) {
        closeCursor();
        append();
        throw;
    }
    const int fetched = int(got.size());
    append();
    return fetched;
}

bool DataSet::ensureRow(int row)
{
    // Reads at least kFetchBatch rows at a time until `row` is held or the cursor is done; with 10
    // rows held, asking for row 500 reads max(kFetchBatch, 491).
    while (row >= int(m_rows.size()) && m_cursorOpen)
        fetch(std::max(kFetchBatch, row - int(m_rows.size()) + 1), true);
    return row < int(m_rows.size());
}

int DataSet::fetchMore(int count)
{
    if (!isActive())
        return 0;
    return fetch(count, true);
}

int DataSet::recordCount()
{
    if (!isActive())
        return 0;
    // Counting reads the whole result, since rows otherwise arrive only as needed.
    fetch(INT_MAX, true);
    return int(m_rows.size());
}

// ---------------------------------------------------------------- moving

void DataSet::setCurrent(int row)
{
    // Signals only on a real move.
    if (row == m_cur)
        return;
    m_cur = row;
    emit currentRowChanged(row);
    notifyRecordChanged();
}

void DataSet::moveTo(int row)
{
    call(beforeScroll, *this);
    setCurrent(row);
    // A move clears both BOF and EOF; callers set them afterwards where the move reached an end.
    m_bof = m_eof = false;
    call(afterScroll, *this);
}

void DataSet::first()
{
    checkActive();
    // Each move first posts or cancels a pending edit through checkBrowseMode.
    checkBrowseMode();
    if (!m_rows.empty())
        moveTo(0);
    m_bof = true;
    m_eof = m_rows.empty();
}

void DataSet::last()
{
    checkActive();
    checkBrowseMode();
    // Reads every row so the last one is known.
    recordCount();
    if (!m_rows.empty())
        moveTo(int(m_rows.size()) - 1);
    m_eof = true;
    m_bof = m_rows.empty();
}

void DataSet::next()
{
    checkActive();
    checkBrowseMode();
    // A negative m_cur means the buffer is empty; next then only sets EOF.
    if (m_cur >= 0 && ensureRow(m_cur + 1))
        moveTo(m_cur + 1);
    else
        m_eof = true;
}

void DataSet::prior()
{
    checkActive();
    checkBrowseMode();
    if (m_cur > 0)
        moveTo(m_cur - 1);
    else
        m_bof = true;
}

// Returns the distance actually moved. With 5 rows and row 3 current, moveBy(10) stops at row 4,
// sets EOF and returns 1; moveBy(−10) goes to row 0, sets BOF and returns −3.
int DataSet::moveBy(int distance)
{
    checkActive();
    checkBrowseMode();
    if (m_rows.empty() || distance == 0)
        return 0;
    int target = m_cur + distance;
    bool hitEnd = false;
    if (distance > 0 && !ensureRow(target)) {
        target = int(m_rows.size()) - 1;
        hitEnd = true;
    }
    if (target < 0) {
        target = 0;
        hitEnd = true;
    }
    const int from = m_cur;
    if (target != from)
        moveTo(target);
    if (hitEnd) {
        if (distance > 0)
            m_eof = true;
        else
            m_bof = true;
    }
    return target - from;
}

void DataSet::setRecNo(int recNo)
{
    checkActive();
    checkBrowseMode();
    if (m_rows.empty())
        return;
    // recNo counts from 1; a value below 1 goes to the first row, and one past the end goes to the
    // last.
    const int row = std::max(recNo, 1) - 1;
    moveTo(ensureRow(row) ? row : int(m_rows.size()) - 1);
}

bool DataSet::locate(const QString &fieldNames, const QVariant &values, LocateOptions options)
{
    checkActive();
    checkBrowseMode();
    QStringList names;
    // Field names are separated by ';', with a matching list of values, e.g. "CODE;NAME" with
    // QVariantList{5, "ab"}.
    for (const QString &n : fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        names << n.trimmed();
    QVariantList vals;
    if (values.typeId() == QMetaType::QVariantList || values.typeId() == QMetaType::QStringList)
        vals = values.toList();
    else
        vals << values;
    if (names.isEmpty() || vals.size() != names.size())
        throw DataSetError(QStringLiteral("%1: aranan alanlar ve değerler uyuşmuyor.").arg(label()));

    // Text is compared as strings, Turkish-upper-cased when case is ignored and as a prefix with
    // PartialKey. Other types are compared with the sought value converted through the field,
    // numbers as doubles; a null matches only a null.
    const bool ci = options.testFlag(LocateOption::CaseInsensitive);
    const bool partial = options.testFlag(LocateOption::PartialKey);
    struct Key {
        int index;
        bool text;
        bool numeric;
        QString s;
        QVariant v;
    };
    std::vector<Key> keys;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const Field *f = fieldByName(names[i]);
        Key k{f->index(), f->dataType() == FieldType::String, f->isNumeric(), {}, {}};
        if (k.text) {
            // An invalid value is sought as empty text, which a null or empty string matches.
            k.s = vals[i].isValid() ? vals[i].toString() : QString();
            if (ci)
                k.s = turkishUpper(k.s);
        } else {
            k.v = f->convert(vals[i]);
        }
        keys.push_back(k);
    }
    const auto matches = [&](const Row &row) {
        for (const Key &k : keys) {
            const QVariant &x = row[size_t(k.index)];
            if (k.text) {
                QString xs = x.toString();
                if (ci)
                    xs = turkishUpper(xs);
                if (partial ? !xs.startsWith(k.s) : xs != k.s)
                    return false;
            } else if (!k.v.isValid() || !x.isValid()) {
                if (k.v.isValid() != x.isValid())
                    return false;
            } else if (k.numeric ? x.toDouble() != k.v.toDouble() : x != k.v) {
                return false;
            }
        }
        return true;
    };
    // Searches from the first row, reading as it goes, so a miss reads the whole result and leaves
    // the position where it was.
    for (int r = 0; ensureRow(r); ++r)
        if (matches(m_rows[size_t(r)])) {
            moveTo(r);
            return true;
        }
    return false;
}

// ---------------------------------------------------------------- editing

void DataSet::checkBrowseMode()
{
    // Text still in an editor counts: a new row whose only change is there is not untouched,
    // and a row left with text typed into its editor is changed.
    forEachSource(&DataSource::writePending);
    if (!isEditing())
        return;
    // An edit that changed nothing, or an untouched new row, is cancelled rather than written.
    if (m_modified)
        post();
    else
        cancel();
}

void DataSet::drawGenerators(GeneratorWhen when)
{
    for (const Generator &g : m_generators) {
        if (g.when != when)
            continue;
        Field *f = fieldByName(g.field);
        // Only a null field is filled, so a value set by the caller or a handler is kept.
        if (f->isNull())
            f->setValue(db::generatorValue(m_tr, g.name));
    }
}

// Inserts an empty row at `position` and makes it current in Insert state; returnRow is where
// cancel goes back to. If a generator throws, the row is removed again and the dataset is back in
// Browse before the error goes on.
void DataSet::startRow(int position, int returnRow)
{
    call(beforeScroll, *this);
    emit rowsAboutToBeInserted(position, position);
    m_rows.insert(m_rows.begin() + position, Row(m_fields.size()));
    emit rowsInserted(position, position);
    m_returnRow = returnRow;
    m_cur = position;
    m_state = Insert;
    m_bof = m_eof = false;
    try {
        drawGenerators(GeneratorWhen::OnNewRecord);
    } catch (...) {
        emit rowsAboutToBeRemoved(position, position);
        m_rows.erase(m_rows.begin() + position);
        emit rowsRemoved(position, position);
        // returnRow is clamped into the rows left; an empty buffer leaves no current row.
        m_cur = m_rows.empty() ? -1 : std::clamp(returnRow, 0, int(m_rows.size()) - 1);
        m_state = Browse;
        emit currentRowChanged(m_cur);
        throw;
    }
    m_modified = false;
    emit stateChanged(Insert);
    emit currentRowChanged(m_cur);
    notifyRecordChanged();
    call(afterInsert, *this);
    call(afterScroll, *this);
}

void DataSet::append()
{
    checkActive();
    checkCanModify();
    checkBrowseMode();
    call(beforeInsert, *this);
    // Append puts the new row after the current one, not at the end of the result.
    startRow(m_rows.empty() ? 0 : m_cur + 1, m_cur);
}

void DataSet::insert()
{
    checkActive();
    checkCanModify();
    checkBrowseMode();
    call(beforeInsert, *this);
    // Insert puts the new row at the current one, pushing that one down, or at 0 when the buffer
    // is empty.
    const int pos = std::max(m_cur, 0);
    startRow(pos, pos);
}

void DataSet::edit()
{
    checkActive();
    checkCanModify();
    if (isEditing())
        return;
    // Editing an empty dataset starts a new row instead; cancelling it leaves no current row
    // again.
    if (m_rows.empty()) {
        // Nothing to post or to leave: text waiting in a bound editor is what wants this row,
        // and writing it first would start the same edit again, without end.
        call(beforeInsert, *this);
        startRow(0, -1);
        return;
    }
    call(beforeEdit, *this);
    // The row as it was is kept for cancel and for the OLD_ parameters that find the row in update
    // and delete.
    m_oldRow = m_rows[size_t(m_cur)];
    m_state = Edit;
    m_modified = false;
    emit stateChanged(Edit);
    call(afterEdit, *this);
}

void DataSet::post()
{
    checkActive();
    if (!isEditing())
        return;
    // Text still in a bound editor belongs to this post.
    forEachSource(&DataSource::writePending);
    // The order is pending editor text, OnPost generators, beforePost, then the write; a throw at
    // any of these leaves the row still being edited.
    const bool inserting = m_state == Insert;
    if (inserting)
        drawGenerators(GeneratorWhen::OnPost);
    call(beforePost, *this);
    WritePlan &plan = writePlan();
    if (inserting)
        writeInsert(plan);
    else
        writeUpdate(plan);

    // Written: from here on the row is the database's, whatever the re-read says.
    m_state = Browse;
    m_modified = false;
    m_oldRow.clear();
    const auto finish = [&] {
        emit rowChanged(m_cur);
        emit stateChanged(Browse);
        notifyRecordChanged();
    };
    try {
        // The row is read back so that defaults and triggers show. An inserted row's key goes into
        // m_postedKeys, so the still-open cursor skips that row when it reaches it.
        rereadRow(m_cur);
        if (inserting && m_cursorOpen && !plan.keyless)
            m_postedKeys.insert(keyOf(m_rows[size_t(m_cur)]));
    } catch (...) {
        // A failed re-read still announces Browse before the error goes on.
        finish();
        throw;
    }
    finish();
    call(afterPost, *this);
}

void DataSet::cancel()
{
    checkActive();
    if (!isEditing())
        return;
    call(beforeCancel, *this);
    forEachSource(&DataSource::dropPending);
    // A new row is removed; an edited one gets its old values back.
    if (m_state == Insert) {
        const int row = m_cur;
        emit rowsAboutToBeRemoved(row, row);
        m_rows.erase(m_rows.begin() + row);
        emit rowsRemoved(row, row);
        m_cur = m_rows.empty() ? -1 : std::clamp(m_returnRow, 0, int(m_rows.size()) - 1);
        m_bof = m_eof = m_rows.empty();
    } else {
        m_rows[size_t(m_cur)] = std::move(m_oldRow);
        emit rowChanged(m_cur);
    }
    m_state = Browse;
    m_oldRow.clear();
    m_modified = false;
    emit stateChanged(Browse);
    emit currentRowChanged(m_cur);
    notifyRecordChanged();
    call(afterCancel, *this);
}

// Removing a new row is only a cancel. Otherwise the row is deleted in the database by its
// pre-edit values, then from the buffer.
void DataSet::remove()
{
    checkActive();
    if (m_state == Insert) {
        cancel();
        return;
    }
    checkCanModify();
    if (m_cur < 0)
        throw DataSetError(QStringLiteral("%1 boş; silinecek kayıt yok.").arg(label()));
    call(beforeDelete, *this);
    // During an edit, the old values are the ones the database holds.
    const Row old = m_state == Edit ? m_oldRow : m_rows[size_t(m_cur)];
    writeDelete(writePlan(), old);
    forEachSource(&DataSource::dropPending);

    const bool wasEditing = m_state == Edit;
    m_state = Browse;
    m_oldRow.clear();
    m_modified = false;
    const int row = m_cur;
    emit rowsAboutToBeRemoved(row, row);
    m_rows.erase(m_rows.begin() + row);
    emit rowsRemoved(row, row);
    ensureRow(row);  // the row after it takes its place
    // If the last row went, the one before becomes current, or −1 when none are left.
    m_cur = std::min(row, int(m_rows.size()) - 1);
    m_bof = m_eof = m_rows.empty();
    if (wasEditing)
        emit stateChanged(Browse);
    emit currentRowChanged(m_cur);
    notifyRecordChanged();
    call(afterDelete, *this);
    call(afterScroll, *this);
}

void DataSet::refresh()
{
    checkActive();
    checkBrowseMode();
    // canModify is tested first because tableInfo throws on a read-only dataset. With a key and a
    // current row, only that row is read again; otherwise the whole query is reopened.
    if (!canModify() || tableInfo().key.isEmpty() || m_cur < 0) {
        reopenKeepingPosition();
        return;
    }
    if (rereadRow(m_cur)) {
        emit rowChanged(m_cur);
    } else {
        // Gone from the table: it goes from the buffer too.
        const int row = m_cur;
        emit rowsAboutToBeRemoved(row, row);
        m_rows.erase(m_rows.begin() + row);
        emit rowsRemoved(row, row);
        ensureRow(row);
        m_cur = std::min(row, int(m_rows.size()) - 1);
        emit currentRowChanged(m_cur);
    }
    notifyRecordChanged();
}

// Keeps the position by row number, not by key, and goes to the last row when fewer rows come
// back; no open or scroll handlers are called.
void DataSet::reopenKeepingPosition()
{
    const int pos = m_cur;
    closeCursor();
    doOpen();
    if (pos > 0)
        m_cur = ensureRow(pos) ? pos : int(m_rows.size()) - 1;
    m_bof = m_cur <= 0;
    m_eof = m_rows.empty();
    emit currentRowChanged(m_cur);
    notifyRecordChanged();
}

// ---------------------------------------------------------------- writing

const TableInfo &DataSet::tableInfo()
{
    checkCanModify();
    // Needs a modifiable dataset; the result is cached until setTableName changes the table.
    if (!m_table)
        m_table = ds::tableInfo(m_tr, m_tableName);
    return *m_table;
}

WritePlan &DataSet::writePlan()
{
    // Maps each table column to the field whose origin is that table and column, or −1 when it is
    // not selected. The plan is rebuilt only when this mapping changes, e.g. after a reopen with
    // other columns.
    const TableInfo &t = tableInfo();
    std::vector<int> fieldOfColumn(t.columns.size(), -1);
    for (size_t i = 0; i < t.columns.size(); ++i)
        for (const Field *f : m_fields)
            if (f->originTable() == t.name && f->origin() == t.columns[i].name) {
                fieldOfColumn[i] = f->index();
                break;
            }
    if (!m_plan || m_plan->fieldOfColumn != fieldOfColumn)
        m_plan = buildWritePlan(t, fieldOfColumn);
    return *m_plan;
}

void DataSet::bindRow(db::Query &q, const WritePlan &plan, const Row &row, const QString &prefix)
{
    // Binds only the parameters the statement has, so one plan serves statements that name
    // different columns; the prefix OLD_ selects the pre-edit slots.
    for (const WriteColumn &c : plan.columns) {
        const QString name = prefix + c.param;
        if (q.hasParam(name))
            q.setParam(name, row[size_t(c.field)]);
    }
}

static db::Query &prepared(std::unique_ptr<db::Query> &q, db::Transaction &tr, const QString &sql)
{
    // Each statement is prepared on first use and kept in the plan until the plan is dropped.
    if (!q) {
        auto fresh = std::make_unique<db::Query>(tr);
        fresh->prepare(sql);
        q = std::move(fresh);
    }
    return *q;
}

void DataSet::writeInsert(WritePlan &plan)
{
    db::Query &q = prepared(plan.insert, m_tr, plan.insertSql);
    Row &row = m_rows[size_t(m_cur)];
    bindRow(q, plan, row, QString());
    q.execute();
    if (plan.keyless)
        return;
    // The key as the database has it, in case a trigger filled it in.
    int j = 0;
    for (const WriteColumn &c : plan.columns)
        if (c.key)
            if (const QVariant v = q.value(j++); v.isValid())
                row[size_t(c.field)] = v;
}

void DataSet::runKeyless(db::Query &q, const QString &what)
{
    // Without a key the row is matched by all its old values, so the statement may touch no row or
    // several. The savepoint is kept only when exactly one row changed; otherwise an error
    // explains which case it was.
    db::Savepoint sp(m_tr, QStringLiteral("DS_ROW_WRITE"));
    q.execute();
    const qint64 n = q.rowsAffected();
    if (n == 1) {
        sp.keep();
        return;
    }
    if (n == 0)
        throw DataSetError(QStringLiteral("%1: satır %2; okunduğundan beri değişmiş ya da silinmiş. Veriyi yenileyip tekrar deneyin.")
                               .arg(label(), what));
    throw DataSetError(QStringLiteral("%1: aynı değerleri taşıyan %2 satır var; anahtarı olmayan tabloda satır ayırt edilemediği için hiçbiri %3.")
                           .arg(label()).arg(n).arg(what));
}

void DataSet::writeUpdate(WritePlan &plan)
{
    db::Query &q = prepared(plan.update, m_tr, plan.updateSql);
    bindRow(q, plan, m_rows[size_t(m_cur)], QString());
    bindRow(q, plan, m_oldRow, QStringLiteral("OLD_"));
    if (plan.keyless) {
        runKeyless(q, QStringLiteral("güncellenemedi"));
        return;
    }
    q.execute();
    // No row changed means the key no longer matches anything.
    if (q.rowsAffected() == 0)
        throw DataSetError(QStringLiteral("%1: kayıt bulunamadı; başka bir bağlantı silmiş ya da anahtarını değiştirmiş olabilir. Değişiklik yazılmadı.")
                               .arg(label()));
}

void DataSet::writeDelete(WritePlan &plan, const Row &old)
{
    db::Query &q = prepared(plan.remove, m_tr, plan.deleteSql);
    bindRow(q, plan, old, QStringLiteral("OLD_"));
    if (plan.keyless) {
        runKeyless(q, QStringLiteral("silinemedi"));
        return;
    }
    q.execute();
    if (q.rowsAffected() == 0)
        throw DataSetError(QStringLiteral("%1: kayıt bulunamadı; başka bir bağlantı silmiş olabilir.").arg(label()));
}

bool DataSet::rereadRow(int row)
{
    // Binds the row's current values to the refresh query and overwrites the plan's columns with
    // what it returns; when the row is gone, the result is false and the buffer is unchanged.
    WritePlan &plan = writePlan();
    db::Query &q = prepared(plan.refresh, m_tr, plan.refreshSql);
    Row &r = m_rows[size_t(row)];
    bindRow(q, plan, r, QString());
    q.open();
    const bool found = q.next();
    if (found)
        for (size_t j = 0; j < plan.columns.size(); ++j)
            r[size_t(plan.columns[j].field)] = q.value(int(j));
    q.close();
    return found;
}

} // namespace ds
