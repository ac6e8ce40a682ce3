#include "platform/dataset/DataSource.h"

#include <QScopedValueRollback>

#include <algorithm>

namespace ds {

DataSource::DataSource(DataSet *dataSet, QObject *parent) : QObject(parent)
{
    setDataSet(dataSet);
}

DataSource::~DataSource()
{
    for (auto &c : m_connections)
        disconnect(c);
    if (m_ds)
        m_ds->removeSource(this);
    for (const QPointer<DataSet> &d : m_details)
        if (d && d->m_master == this)
            d->m_master = nullptr;
}

void DataSource::setDataSet(DataSet *dataSet)
{
    if (dataSet == m_ds)
        return;
    emit dataSetAboutToChange();
    for (auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    if (m_ds)
        m_ds->removeSource(this);
    m_ds = dataSet;
    if (m_ds) {
        m_ds->m_sources.push_back(this);
        connectDataSet();
    }
    emit dataSetChanged();
    // The details now follow another dataset's current row.
    notifyDetails();
}

void DataSource::connectDataSet()
{
    DataSet *d = m_ds;
    m_connections = {
        connect(d, &DataSet::stateChanged, this, &DataSource::stateChanged),
        connect(d, &DataSet::currentRowChanged, this, &DataSource::currentRowChanged),
        connect(d, &DataSet::fieldChanged, this, &DataSource::fieldChanged),
        connect(d, &DataSet::recordChanged, this, &DataSource::recordChanged),
        connect(d, &DataSet::rowsAboutToBeReset, this, &DataSource::rowsAboutToBeReset),
        connect(d, &DataSet::rowsReset, this, &DataSource::rowsReset),
        connect(d, &DataSet::rowsAboutToBeInserted, this, &DataSource::rowsAboutToBeInserted),
        connect(d, &DataSet::rowsInserted, this, &DataSource::rowsInserted),
        connect(d, &DataSet::rowsAboutToBeRemoved, this, &DataSource::rowsAboutToBeRemoved),
        connect(d, &DataSet::rowsRemoved, this, &DataSource::rowsRemoved),
        connect(d, &DataSet::rowChanged, this, &DataSource::rowChanged),
        // A dataset going away leaves the source empty, and whoever is attached learns it.
        connect(d, &QObject::destroyed, this, [this] {
            emit dataSetAboutToChange();
            m_connections.clear();
            emit dataSetChanged();
        }),
    };
}

bool DataSource::edit()
{
    if (!m_ds || !m_ds->isActive())
        return false;
    if (m_ds->isEditing())
        return true;
    if (!m_autoEdit || !m_ds->canModify())
        return false;
    m_ds->edit();
    return m_ds->isEditing();
}

void DataSource::addPendingWriter(QObject *owner, std::function<void()> write, std::function<void()> drop)
{
    removePendingWriter(owner);
    m_writers.push_back({owner, std::move(write), std::move(drop)});
}

void DataSource::removePendingWriter(QObject *owner)
{
    std::erase_if(m_writers, [owner](const PendingWriter &w) { return w.owner == owner || !w.owner; });
}

void DataSource::writePending()
{
    // A write under way may post or move its dataset, which asks for the pending text again:
    // that text is the one being written, so it is not started a second time.
    if (m_writingPending)
        return;
    const QScopedValueRollback busy(m_writingPending, true);
    const auto writers = m_writers;
    for (const PendingWriter &w : writers)
        if (w.owner && w.write)
            w.write();
}

void DataSource::dropPending()
{
    const auto writers = m_writers;
    for (const PendingWriter &w : writers)
        if (w.owner && w.drop)
            w.drop();
}

void DataSource::notifyDetails()
{
    // Copied: a detail's handlers may link or unlink datasets while we go.
    const auto details = m_details;
    for (const QPointer<DataSet> &d : details)
        if (d && d->m_master == this)
            d->masterChanged();
}

} // namespace ds
