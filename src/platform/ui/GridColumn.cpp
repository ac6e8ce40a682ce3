/*
 * Each setter stores its value and then calls changed(), which reports the column to its grid
 * through Grid::columnChanged and returns the column, so calls can chain. setSummary also turns
 * the grid's footer on.
 */
#include "platform/ui/GridColumn.h"

#include "platform/ui/Grid.h"

#include <algorithm>

namespace ui {

GridColumn::GridColumn(Grid &grid, const QString &fieldName) : m_grid(grid), m_fieldName(fieldName)
{
}

GridColumn *GridColumn::changed()
{
    m_grid.columnChanged(*this);
    return this;
}

GridColumn *GridColumn::setCaption(const QString &caption)
{
    m_caption = caption;
    return changed();
}

GridColumn *GridColumn::setWidth(int width)
{
    // Negative widths become 0, the grid's default width, so setWidth(-5) stores 0.
    m_width = std::max(0, width);
    return changed();
}

GridColumn *GridColumn::setVisible(bool visible)
{
    m_visible = visible;
    return changed();
}

GridColumn *GridColumn::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    return changed();
}

GridColumn *GridColumn::setDisplayFormat(const QString &format)
{
    m_displayFormat = format;
    return changed();
}

GridColumn *GridColumn::setSummary(Summary summary, const QString &format)
{
    m_summary = summary;
    m_summaryFormat = format;
    // Only switches the footer on; setting Summary::None leaves it as it was.
    if (summary != Summary::None)
        m_grid.setFooterVisible(true);
    return changed();
}

} // namespace ui
