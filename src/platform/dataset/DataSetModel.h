#pragma once

#include "platform/dataset/DataSource.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace ds {

class DataSet;
class DataSource;
class Field;

// The rows of a dataset for a grid: one column per field, one row per row read so far. Rows
// come in as the view asks for more (canFetchMore/fetchMore), so a large list opens at once.
// Display shows the field's display format, edit the editor text; writing a cell moves the
// dataset to that row, starts the edit (if the source's autoEdit allows) and assigns through
// the field. The dataset's current row and the grid's current row are kept in step through
// currentRowChanged and setCurrentRow.
//
// Errors (a failed post when the grid moves off an edited row, a text the field refuses)
// propagate to the caller; the application object shows them.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(DataSource *source, QObject *parent = nullptr);
    // A model with its own data source over the dataset.
    explicit DataSetModel(DataSet *dataSet, QObject *parent = nullptr);

    DataSource *dataSource() const { return m_source; }
    DataSet *dataSet() const;
    Field *fieldAt(int column) const;       // nullptr outside the columns
    int columnOf(const QString &fieldName) const;  // -1 when there is none
    int currentRow() const;
    // Rows are being added or removed: between the model's begin and end of such a change.
    bool isChanging() const { return m_changing > 0; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // The raw value of a cell (NULL is an invalid QVariant), for footers and sorting.
    static constexpr int ValueRole = Qt::UserRole;

public slots:
    // Makes a grid row the dataset's current row (posting an edited row first). Ignored while
    // the dataset's rows are being added or removed: the dataset then says where it is.
    void setCurrentRow(int row);

signals:
    void currentRowChanged(int row);

private:
    void attach();

    QPointer<DataSource> m_source;
    int m_changing = 0;  // structural changes announced and not yet finished
};

} // namespace ds
