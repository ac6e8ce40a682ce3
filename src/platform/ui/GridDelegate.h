#pragma once

#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

namespace ui {

class Grid;

// Draws and edits a grid's cells: the grid's font hook may change a cell's font before it is
// drawn, the grid's before-edit hook may refuse an editor, a value the field refuses is shown in
// the error box (Enter then keeps the editor open), and with "Enter moves to the next cell"
// Enter commits and goes on to the next editable cell.
//
// The first key typed into an editor starts the dataset's edit, so that the navigator's post and
// cancel see a row in edit. The grid has the open editor written before its dataset posts (or
// leaves the row) and dropped before it cancels or deletes the row: what the grid shows is then
// what is stored.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridDelegate(Grid &grid, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    // Writes the open editor's value into its cell when the user changed it (a value the field
    // refuses throws, and the editor stays), then closes the editor. Only into the dataset's
    // current row: an editor left on another row is closed unwritten.
    void commitOpenEditor();
    // Closes the open editor without writing what it holds.
    void dropOpenEditor();

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    // Writes the editor's value into its cell; throws what the field refuses.
    void writeEditor(QWidget *editor, const QModelIndex &index) const;
    void startEdit();
    void closeOpenEditor(EndEditHint hint);

    Grid &m_grid;
    mutable bool m_commitFailed = false;
    mutable QPointer<QWidget> m_editor;  // the cell editor open now, and its cell
    mutable QPersistentModelIndex m_editorIndex;
};

} // namespace ui
