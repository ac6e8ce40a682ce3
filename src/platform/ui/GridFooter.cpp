/*
 * Paints, under each shown column that has a summary, the grid's summary text for that column's
 * field, right-aligned in a strip one text line high. Section positions and widths come from the
 * view's horizontal header, so the texts follow resizing, moving and horizontal scrolling of the
 * columns. Nothing is drawn while the grid model has no dataset model.
 */
#include "platform/ui/GridFooter.h"

#include "platform/dataset/DataSource.h"  // before DataSetModel.h, which needs it whole
#include "platform/dataset/DataSetModel.h"
#include "platform/dataset/Field.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridColumn.h"
#include "platform/ui/GridModel.h"

#include <QHeaderView>
#include <QPainter>
#include <QTableView>

namespace ui {

GridFooter::GridFooter(Grid &grid, QWidget *parent) : QWidget(parent), m_grid(grid)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

QSize GridFooter::sizeHint() const
{
    // One line of the widget's font plus 8 pixels of padding; width 0 leaves the width to the
    // layout.
    return {0, fontMetrics().height() + 8};
}

void GridFooter::paintEvent(QPaintEvent *)
{
    const QTableView *view = m_grid.view();
    const QHeaderView *header = view->horizontalHeader();
    const ds::DataSetModel *model = m_grid.gridModel()->dataModel();
    if (!model)
        return;
    // Sections are placed as the header places them, from where the header sits in the grid.
    const int left = view->geometry().x() + header->geometry().x() - geometry().x();
    const QRect visible(left, 0, header->width(), height());
    QPainter p(this);
    p.setClipRect(visible);
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(visible.topLeft(), visible.topRight());
    p.setPen(palette().color(QPalette::ButtonText));
    // The header's logical index is used directly as the dataset column; the grid model filters
    // only rows, so its columns match the dataset's one for one.
    for (int logical = 0; logical < header->count(); ++logical) {
        if (header->isSectionHidden(logical))
            continue;
        const ds::Field *field = model->fieldAt(logical);
        const GridColumn *column = field ? m_grid.findColumn(field->fieldName()) : nullptr;
        if (!column || column->summary() == GridColumn::Summary::None)
            continue;
        // The section's viewport position already includes horizontal scrolling; the clip
        // rectangle keeps texts of sections scrolled left of the header out of the vertical
        // header's area.
        const QRect cell(left + header->sectionViewportPosition(logical), 0, header->sectionSize(logical), height());
        p.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter,
                   m_grid.summaryText(field->fieldName()));
    }
}

} // namespace ui
