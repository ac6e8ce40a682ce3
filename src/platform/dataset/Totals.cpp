#include "platform/dataset/Totals.h"

#include "platform/dataset/DataSet.h"
#include "platform/dataset/TableInfo.h"
#include "platform/db/BackgroundQuery.h"

#include <QTimer>

#include <algorithm>

namespace ds {

namespace {

// Carries a dataset's own aggregate as one of its children, so that it lives as long as the
// dataset and the dataset itself need not know of it.
struct AggregateHolder : QObject {
    using QObject::QObject;
    Totals::Aggregate aggregate;
};

AggregateHolder *holderOf(const DataSet &dataSet)
{
    for (QObject *child : dataSet.children())
        if (auto *holder = dynamic_cast<AggregateHolder *>(child))
            return holder;
    return nullptr;
}

} // namespace

void Totals::setAggregate(DataSet &dataSet, Aggregate aggregate)
{
    AggregateHolder *holder = holderOf(dataSet);
    if (!holder)
        holder = new AggregateHolder(&dataSet);
    holder->aggregate = std::move(aggregate);
}

Totals::Totals(DataSet &dataSet, QObject *parent)
    : QObject(parent), m_ds(dataSet), m_query(std::make_unique<db::BackgroundQuery>(dataSet.transaction()))
{
    // Cut short by the window's own work on the database: again once the window is idle. Only
    // a timer is set here: the callback runs inside that work.
    m_query->interrupted = [this] { startWhenIdle(); };
    const auto again = [this] {
        invalidate();
        startWhenIdle();
    };
    connect(&m_ds, &DataSet::rowsReset, this, again);
    connect(&m_ds, &DataSet::rowsRemoved, this, again);
    // A post, a cancel, a refresh: the database's rows may have changed. Fetching more rows
    // changes nothing here and emits neither.
    connect(&m_ds, &DataSet::stateChanged, this, [this, again](DataSet::State s) {
        if (s == DataSet::Browse && m_ds.isActive())
            again();
    });
    connect(&m_ds, &DataSet::rowChanged, this, [this, again] {
        if (m_ds.state() == DataSet::Browse)
            again();
    });
    if (m_ds.isActive())
        startWhenIdle();
}

Totals::~Totals()
{
    m_query->cancel();  // no result may come for an object being destroyed
}

void Totals::setItems(std::vector<Item> items)
{
    const auto same = [](const Item &a, const Item &b) {
        return a.kind == b.kind && (a.kind == Kind::Count || a.field.compare(b.field, Qt::CaseInsensitive) == 0);
    };
    if (std::equal(items.begin(), items.end(), m_items.begin(), m_items.end(), same))
        return;
    m_items = std::move(items);
    invalidate();
    startWhenIdle();
}

bool Totals::isPending() const
{
    return m_ds.isActive() && !m_items.empty() && !m_ready && m_error.isEmpty();
}

bool Totals::isRunning() const
{
    return m_query->isBusy();
}

void Totals::invalidate()
{
    ++m_generation;
    m_query->cancel();
    const bool had = m_ready || !m_error.isEmpty();
    m_ready = false;
    m_values.clear();
    m_error.clear();
    if (had)
        emit changed();
}

void Totals::startWhenIdle()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    // A zero timer runs once the input already waiting has been handled: a burst of changes
    // (keys of a search) costs one aggregate, of the last state.
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        if (isPending() && !isRunning())
            start();
    });
}

QString Totals::aggregateOverRows() const
{
    QStringList columns;
    for (const Item &item : m_items) {
        if (item.kind == Kind::Count)
            columns << QStringLiteral("COUNT(*)");
        else if (m_ds.findField(item.field))
            columns << QStringLiteral("SUM(%1)").arg(quoteIdentifier(item.field));
        else
            columns << QStringLiteral("CAST(NULL AS DOUBLE PRECISION)");  // a column the rows lack
    }
    return QStringLiteral("SELECT %1 FROM (\n%2\n) AS TOTALS_SOURCE")
        .arg(columns.join(QStringLiteral(", ")), m_ds.openedSelect());
}

void Totals::start()
{
    if (!m_ds.isActive() || m_items.empty())
        return;
    QString sql;
    if (const AggregateHolder *holder = holderOf(m_ds); holder && holder->aggregate)
        sql = holder->aggregate(m_items, m_ds.openedSelect());
    if (sql.isEmpty())
        sql = aggregateOverRows();
    const quint64 generation = m_generation;
    m_query->start(sql, m_ds.openedParams(), [this, generation](const std::vector<QVariant> &row, const QString &error) {
        // On the worker thread: the figures go to this object's thread.
        QMetaObject::invokeMethod(this, [this, generation, row, error] { deliver(generation, row, error); },
                                  Qt::QueuedConnection);
    });
}

void Totals::deliver(quint64 generation, const std::vector<QVariant> &row, const QString &error)
{
    if (generation != m_generation)
        return;  // for rows since replaced
    if (!error.isEmpty()) {
        m_error = error;
    } else {
        m_values = row;
        m_values.resize(m_items.size());
        m_ready = true;
    }
    emit changed();
}

} // namespace ds
