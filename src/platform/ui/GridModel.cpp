/*
 * Wraps the dataset model to give a grid's view its cell texts, captions, edit flags, row colours
 * and row filtering, all taken from the grid's column settings. cellText is the one place a shown
 * text is made: data() returns it for display and filterAcceptsRow tests the filters against it,
 * so a filter sees formatted text. Filters are kept per upper-cased field name, and both typed and
 * cell texts are upper-cased with turkishUpper before a substring test. The grid must call
 * columnsChanged after its columns change, since nothing here notices that on its own.
 */
#include "platform/ui/GridModel.h"

#include "platform/dataset/DataSource.h"  // before DataSetModel.h, which needs it whole
#include "platform/dataset/DataSetModel.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/Format.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridColumn.h"
#include "platform/ui/TurkishUpperCase.h"

namespace ui {

GridModel::GridModel(const Grid &grid, QObject *parent) : QSortFilterProxyModel(parent), m_grid(grid)
{
}

ds::DataSetModel *GridModel::dataModel() const
{
    // nullptr when there is no source model or it is not a DataSetModel; every caller here checks
    // for that.
    return qobject_cast<ds::DataSetModel *>(sourceModel());
}

void GridModel::setFilter(const QString &fieldName, const QString &text)
{
    // Upper-cased so that "name" and "NAME" share one filter.
    const QString key = fieldName.toUpper();
    if (text.isEmpty())
        m_filters.remove(key);
    else
        m_filters.insert(key, turkishUpper(text));
    // Makes the proxy run filterAcceptsRow again for every source row.
    invalidateRowsFilter();
}

QString GridModel::filter(const QString &fieldName) const
{
    return m_filters.value(fieldName.toUpper());
}

QString GridModel::cellText(int sourceRow, int sourceColumn) const
{
    const ds::DataSetModel *m = dataModel();
    if (!m)
        return QString();
    const QModelIndex index = m->index(sourceRow, sourceColumn);
    const ds::Field *field = m->fieldAt(sourceColumn);
    const GridColumn *column = field ? m_grid.findColumn(field->fieldName()) : nullptr;
    // Without a column or a format, the dataset's own display text.
    if (!column || column->displayFormat().isEmpty())
        return m->data(index, Qt::DisplayRole).toString();
    // The raw typed value, so the format is applied to the number or date rather than to text
    // already formatted.
    const QVariant value = m->data(index, ds::DataSetModel::ValueRole);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        // Integers go through double, so a float format also serves integer fields.
        return ds::formatFloat(column->displayFormat(), value.toDouble());
    case QMetaType::QDate:
        // A date is widened to a date-time so the same formatter serves both.
        return ds::formatDateTime(column->displayFormat(), QDateTime(value.toDate(), QTime()));
    case QMetaType::QDateTime:
        return ds::formatDateTime(column->displayFormat(), value.toDateTime());
    default:
        return m->data(index, Qt::DisplayRole).toString();
    }
}

void GridModel::columnsChanged()
{
    const int columns = columnCount();
    if (columns == 0)
        return;
    // With no rows only the captions are refreshed; index() on an empty model would give invalid
    // corners.
    emit headerDataChanged(Qt::Horizontal, 0, columns - 1);
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columns - 1));
    // A format may change what the filter sees.
    if (hasFilter())
        invalidateRowsFilter();
}

void GridModel::setRowColors(const QColor &even, const QColor &odd)
{
    m_evenRows = even;
    m_oddRows = odd;
    // Only the background role changes, and only when there are cells to refresh.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::DisplayRole && index.isValid()) {
        // Mapped to the source so cellText reads the dataset's own row and column, whatever rows
        // the filter hides.
        const QModelIndex source = mapToSource(index);
        return cellText(source.row(), source.column());
    }
    if (role == Qt::BackgroundRole && index.isValid()) {
        // The rows' own colours, so that the empty space beside and below them stays plain.
        const QColor &color = index.row() % 2 == 0 ? m_evenRows : m_oddRows;
        // An invalid colour falls through to the base class, which gives the dataset's own
        // background.
        if (color.isValid())
            return color;
    }
    return QSortFilterProxyModel::data(index, role);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        const ds::DataSetModel *m = dataModel();
        const ds::Field *field = m ? m->fieldAt(section) : nullptr;
        // Fields without a grid column keep the dataset's header text.
        if (const GridColumn *column = field ? m_grid.findColumn(field->fieldName()) : nullptr)
            return column->caption();
    }
    return QSortFilterProxyModel::headerData(section, orientation, role);
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QSortFilterProxyModel::flags(index);
    // Only narrows: a cell the dataset does not let edit never becomes editable here.
    if (!(f & Qt::ItemIsEditable))
        return f;
    const ds::DataSetModel *m = dataModel();
    const ds::Field *field = m ? m->fieldAt(index.column()) : nullptr;
    const GridColumn *column = field ? m_grid.findColumn(field->fieldName()) : nullptr;
    if (m_grid.isReadOnly() || (column && column->isReadOnly()))
        f &= ~Qt::ItemIsEditable;
    return f;
}

bool GridModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const ds::DataSetModel *m = dataModel();
    // No filters, no dataset model, or a row with a parent: every row passes.
    if (m_filters.isEmpty() || !m || sourceParent.isValid())
        return true;
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it) {
        // A filter on a field the dataset does not have is skipped rather than hiding rows.
        const int column = m->columnOf(it.key());
        if (column < 0)
            continue;
        // Every filter must match: with "al" typed (stored "AL"), a cell "Kalem" becomes "KALEM",
        // contains it, and the row passes that filter.
        if (!turkishUpper(cellText(sourceRow, column)).contains(it.value()))
            return false;
    }
    return true;
}

} // namespace ui
