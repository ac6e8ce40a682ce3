#include "platform/dataset/DataSetModel.h"

#include "platform/dataset/DataSource.h"

namespace ds {

DataSetModel::DataSetModel(DataSource *source, QObject *parent) : QAbstractTableModel(parent), m_source(source)
{
    attach();
}

DataSetModel::DataSetModel(DataSet *dataSet, QObject *parent)
    : QAbstractTableModel(parent), m_source(new DataSource(dataSet, this))
{
    attach();
}

void DataSetModel::attach()
{
    if (!m_source)
        return;
    DataSource *s = m_source;
    // Structural changes come in pairs; until the end...() call has returned no rows are
    // fetched, so that whoever hears of one change and asks for more rows at once does not
    // nest a second change inside the first. They get the rows on their next request.
    connect(s, &DataSource::dataSetAboutToChange, this, [this] {
        ++m_changing;
        beginResetModel();
    });
    connect(s, &DataSource::rowsAboutToBeReset, this, [this] {
        ++m_changing;
        beginResetModel();
    });
    connect(s, &DataSource::rowsAboutToBeInserted, this, [this](int first, int last) {
        ++m_changing;
        beginInsertRows(QModelIndex(), first, last);
    });
    connect(s, &DataSource::rowsAboutToBeRemoved, this, [this](int first, int last) {
        ++m_changing;
        beginRemoveRows(QModelIndex(), first, last);
    });
    const auto finished = [this](void (DataSetModel::*endChange)()) {
        return [this, endChange] {
            (this->*endChange)();
            --m_changing;
        };
    };
    connect(s, &DataSource::dataSetChanged, this, finished(&DataSetModel::endResetModel));
    connect(s, &DataSource::rowsReset, this, finished(&DataSetModel::endResetModel));
    connect(s, &DataSource::rowsInserted, this, finished(&DataSetModel::endInsertRows));
    connect(s, &DataSource::rowsRemoved, this, finished(&DataSetModel::endRemoveRows));
    connect(s, &DataSource::rowChanged, this, [this](int row) {
        if (row >= 0 && row < rowCount() && columnCount() > 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(s, &DataSource::currentRowChanged, this, &DataSetModel::currentRowChanged);
}

DataSet *DataSetModel::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

Field *DataSetModel::fieldAt(int column) const
{
    const DataSet *d = dataSet();
    if (!d || !d->isActive() || column < 0 || column >= d->fieldCount())
        return nullptr;
    return d->fields()[size_t(column)];
}

int DataSetModel::columnOf(const QString &fieldName) const
{
    const DataSet *d = dataSet();
    const Field *f = d && d->isActive() ? d->findField(fieldName) : nullptr;
    return f ? f->index() : -1;
}

int DataSetModel::currentRow() const
{
    const DataSet *d = dataSet();
    return d ? d->currentRow() : -1;
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    const DataSet *d = dataSet();
    return parent.isValid() || !d || !d->isActive() ? 0 : d->fetchedCount();
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    const DataSet *d = dataSet();
    return parent.isValid() || !d || !d->isActive() ? 0 : d->fieldCount();
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    const Field *f = index.isValid() ? fieldAt(index.column()) : nullptr;
    if (!f || index.row() >= rowCount())
        return QVariant();
    const QVariant v = dataSet()->rowValue(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        return f->displayTextOf(v);
    case Qt::EditRole:
        return f->editTextOf(v);
    case ValueRole:
        return v;
    case Qt::TextAlignmentRole:
        if (f->isNumeric())
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    const Field *f = fieldAt(section);
    return f ? QVariant(f->fieldName()) : QVariant();
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    const Field *f = index.isValid() ? fieldAt(index.column()) : nullptr;
    if (!f)
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    if (dataSet()->canModify() && !f->readOnly())
        fl |= Qt::ItemIsEditable;
    return fl;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Nothing is written into rows while they are being added or taken away: a view that
    // commits an editor then is writing into a row that is going.
    if (role != Qt::EditRole || !index.isValid() || m_changing > 0 || !(flags(index) & Qt::ItemIsEditable))
        return false;
    DataSet *d = dataSet();
    Field *f = fieldAt(index.column());
    int row = index.row();
    if (d->currentRow() != row && d->isEditing()) {
        // Leaving an edited row posts it; an untouched new row goes, and rows below move up.
        const int editing = d->currentRow();
        const int before = d->fetchedCount();
        d->checkBrowseMode();
        if (d->fetchedCount() < before && editing < row)
            --row;
    }
    if (row >= d->fetchedCount())
        return false;
    if (d->currentRow() != row)
        d->setRecNo(row + 1);
    if (!m_source->edit())
        return false;
    if (value.typeId() == QMetaType::QString)
        f->setEditText(value.toString());
    else
        f->setValue(value);
    return true;
}

bool DataSetModel::canFetchMore(const QModelIndex &parent) const
{
    const DataSet *d = dataSet();
    return m_changing == 0 && !parent.isValid() && d && d->isActive() && d->canFetchMore();
}

void DataSetModel::fetchMore(const QModelIndex &parent)
{
    if (DataSet *d = dataSet(); d && !parent.isValid() && m_changing == 0)
        d->fetchMore(kFetchBatch);
}

void DataSetModel::setCurrentRow(int row)
{
    // A view moves its current row while rows are added or taken away under it. The dataset
    // is changing its rows itself then and tells where its current row ends up; moving it in
    // the middle (which would post or cancel the row being changed) would nest a second change
    // of the rows in the first.
    DataSet *d = dataSet();
    if (d && d->isActive() && m_changing == 0 && row >= 0 && row != d->currentRow())
        d->setRecNo(row + 1);
}

} // namespace ds
