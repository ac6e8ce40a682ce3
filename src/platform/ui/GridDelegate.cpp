#include "platform/ui/GridDelegate.h"

#include "platform/ui/Application.h"
#include "platform/ui/Grid.h"

#include <QKeyEvent>

namespace ui {

GridDelegate::GridDelegate(Grid &grid, QObject *parent) : QStyledItemDelegate(parent), m_grid(grid)
{
}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (m_grid.m_beforeEdit) {
        bool allowed = false;
        try {
            allowed = m_grid.m_beforeEdit(m_grid.rowOf(index), m_grid.fieldNameOf(index));
        } catch (...) {
            Application::reportError(std::current_exception());
        }
        if (!allowed)
            return nullptr;  // the view opens no editor
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    m_commitFailed = false;
    try {
        QStyledItemDelegate::setModelData(editor, model, index);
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
            if (m_commitFailed)
                return true;  // the editor stays, with the text the field refused
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            if (m_grid.m_enterMoves)
                m_grid.moveToNextCell(true);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace ui
