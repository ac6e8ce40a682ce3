/*
 * The grid's item delegate, which lets each edit through the grid's hooks and the dataset. It asks
 * the before-edit hook before an editor opens, and the first keystroke starts the dataset's edit.
 * It writes editor values straight into the dataset model, reporting any exception instead of
 * letting it unwind through Qt. It applies the cell font hook, and Enter commits, closes and may
 * move on. It tracks the one open editor and its persistent index, so the grid can write it before
 * a post (commitOpenEditor) or throw it away on cancel (dropOpenEditor).
 */
#include "platform/ui/GridDelegate.h"

#include "platform/dataset/DataSource.h"  // before DataSetModel.h, which needs it whole
#include "platform/dataset/DataSetModel.h"
#include "platform/ui/Application.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridModel.h"

#include <QItemEditorFactory>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>

namespace ui {

GridDelegate::GridDelegate(Grid &grid, QObject *parent) : QStyledItemDelegate(parent), m_grid(grid)
{
}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (m_grid.m_beforeEdit) {
        // Starts false, so a hook that throws refuses the edit as well.
        bool allowed = false;
        try {
            allowed = m_grid.m_beforeEdit(m_grid.rowOf(index), m_grid.fieldNameOf(index));
        } catch (...) {
            Application::reportError(std::current_exception());
        }
        if (!allowed)
            return nullptr;  // the view opens no editor
    }
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    m_editor = editor;
    // A persistent index, so it turns invalid when the editor's row is removed; closeOpenEditor
    // relies on that.
    m_editorIndex = index;
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        connect(line, &QLineEdit::textEdited, this, &GridDelegate::startEdit);
    return editor;
}

void GridDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    // Other editors leave the tracked one alone.
    if (editor == m_editor) {
        m_editor = nullptr;
        m_editorIndex = QPersistentModelIndex();
    }
    QStyledItemDelegate::destroyEditor(editor, index);
}

void GridDelegate::startEdit()
{
    const ds::DataSet *d = m_grid.dataSet();
    ds::DataSource *source = m_grid.dataSource();
    // Each keystroke lands here, and once the dataset is editing there is nothing more to start.
    if (!d || !source || d->isEditing())
        return;
    bool editing = false;
    try {
        editing = source->edit();
    } catch (...) {
        Application::reportError(std::current_exception());
    }
    // A row that may not be changed keeps nothing typed into it.
    if (!editing)
        dropOpenEditor();
}

void GridDelegate::commitOpenEditor()
{
    QWidget *editor = m_editor;
    if (!editor)
        return;
    const QModelIndex index = m_editorIndex;
    const ds::DataSet *d = m_grid.dataSet();
    // The editor is written only while its row is still the dataset's current row, and only if its
    // value differs from the cell's. Opening a cell showing 5 and leaving it at 5 writes nothing.
    if (index.isValid() && d && m_grid.rowOf(index) == d->currentRow()) {
        const QByteArray property = editor->metaObject()->userProperty().name();
        if (editor->property(property.constData()) != index.data(Qt::EditRole))
            writeEditor(editor, index);
    }
    closeOpenEditor(NoHint);
}

void GridDelegate::dropOpenEditor()
{
    closeOpenEditor(RevertModelCache);
}

void GridDelegate::closeOpenEditor(EndEditHint hint)
{
    // An editor whose row went is the view's to take away already.
    if (!m_editorIndex.isValid())
        m_editor = nullptr;
    // The view takes the editor away without committing it (it stops listening to it first).
    if (QWidget *editor = m_editor)
        emit closeEditor(editor, hint);
}

void GridDelegate::writeEditor(QWidget *editor, const QModelIndex &index) const
{
    // Straight into the dataset's model, past Qt's delegate and proxy: a value the field refuses
    // throws, and no exception may unwind through Qt's own frames.
    ds::DataSetModel *target = m_grid.gridModel()->dataModel();
    const QModelIndex source = m_grid.gridModel()->mapToSource(index);
    QByteArray property = editor->metaObject()->userProperty().name();
    // Editors without a user property fall back to the factory's property for the value's type.
    if (property.isEmpty())
        property = QItemEditorFactory::defaultFactory()->valuePropertyName(index.data(Qt::EditRole).userType());
    if (target && source.isValid() && !property.isEmpty())
        target->setData(source, editor->property(property.constData()), Qt::EditRole);
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const
{
    // Reset first so the flag describes only this commit; eventFilter reads it straight after
    // emitting commitData.
    m_commitFailed = false;
    try {
        writeEditor(editor, index);
    } catch (...) {
        m_commitFailed = true;
        Application::reportError(std::current_exception());
    }
}

void GridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (!m_grid.m_fontHook)
        return;
    // The hook edits a copy, and the font metrics are rebuilt so that text measurement matches the
    // font the hook chose.
    QFont font = option->font;
    m_grid.m_fontHook(m_grid.rowOf(index), m_grid.fieldNameOf(index), font);
    option->font = font;
    option->fontMetrics = QFontMetrics(font);
}

bool GridDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *editor = qobject_cast<QWidget *>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            emit commitData(editor);
            // setModelData set this flag when the field threw.
            if (m_commitFailed)
                return true;  // the editor stays, with the text the field refused
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            // The move happens only after a commit that did not fail and after the editor has
            // closed; true opens an editor on the next cell.
            if (m_grid.m_enterMoves)
                Application::guarded([this] { m_grid.moveToNextCell(true); });
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace ui
