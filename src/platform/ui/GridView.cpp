/*
 * Routes each key press to the grid through keyPressing before the table sees it, and reads more
 * rows from the model after each geometry update while the last row leaves empty space in the
 * viewport.
 */
#include "platform/ui/GridView.h"

#include <QKeyEvent>

namespace ui {

GridView::GridView(QWidget *parent) : QTableView(parent)
{
}

void GridView::keyPressEvent(QKeyEvent *event)
{
    event->ignore();
    emit keyPressing(event);
    if (event->isAccepted())
        return;
    // Re-accepted so the table's handler starts from the usual state and can ignore keys it does
    // not use.
    event->accept();
    QTableView::keyPressEvent(event);
}

void GridView::updateGeometries()
{
    QTableView::updateGeometries();
    // Not now: this may run while the model is telling of new rows.
    if (!m_fetchQueued) {
        // The flag folds several geometry updates in one event-loop turn into a single queued
        // check.
        m_fetchQueued = true;
        QMetaObject::invokeMethod(this, &GridView::fetchForRoom, Qt::QueuedConnection);
    }
}

void GridView::fetchForRoom()
{
    m_fetchQueued = false;
    QAbstractItemModel *m = model();
    if (!m || !m->canFetchMore(rootIndex()))
        return;
    const int last = m->rowCount(rootIndex()) - 1;
    // With a viewport 400 high and the last row at 360, 20 high, 380 ≤ 400 fetches; each fetch
    // adds rows, updates geometries and queues another check, until the viewport is full or the
    // model has no more.
    if (last < 0 || rowViewportPosition(last) + rowHeight(last) <= viewport()->height())
        m->fetchMore(rootIndex());
}

} // namespace ui
