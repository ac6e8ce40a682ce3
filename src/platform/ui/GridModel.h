#pragma once

#include <QColor>
#include <QHash>
#include <QSortFilterProxyModel>

namespace ds {
class DataSetModel;
}

namespace ui {

class Grid;

// What a grid's view shows of its dataset model: the rows its filter row lets through (a cell's
// shown text contains the typed text, compared upper-cased by Turkish rules), captions and
// display formats of the grid's columns, and no editing where the grid or column is read-only.
// Rows keep the dataset's order.
class GridModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit GridModel(const Grid &grid, QObject *parent = nullptr);

    ds::DataSetModel *dataModel() const;

    // Empty text: no filter on the field.
    void setFilter(const QString &fieldName, const QString &text);
    QString filter(const QString &fieldName) const;
    bool hasFilter() const { return !m_filters.isEmpty(); }

    // The text a cell of the dataset model shows in the grid.
    QString cellText(int sourceRow, int sourceColumn) const;

    // Captions, formats or read-only flags changed.
    void columnsChanged();
    // Alternating rows, by the row as shown: 0, 2, ... even. Invalid colours: the view's own.
    void setRowColors(const QColor &even, const QColor &odd);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    const Grid &m_grid;
    QHash<QString, QString> m_filters;  // field name -> typed text, both upper-cased
    QColor m_evenRows;
    QColor m_oddRows;
};

} // namespace ui
