#pragma once

#include <QStyledItemDelegate>

namespace ui {

class Grid;

// Draws and edits a grid's cells: the grid's font hook may change a cell's font before it is
// drawn, the grid's before-edit hook may refuse an editor, a value the field refuses is shown in
// the error box (Enter then keeps the editor open), and with "Enter moves to the next cell"
// Enter commits and goes on to the next editable cell.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridDelegate(Grid &grid, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    Grid &m_grid;
    mutable bool m_commitFailed = false;
};

} // namespace ui
