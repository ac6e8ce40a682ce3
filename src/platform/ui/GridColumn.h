#pragma once

#include <QString>

namespace ui {

class Grid;

// How a grid shows one field. Made and owned by the grid (Grid::column); setters return the
// column so that settings chain: grid->column("STOK_ADI")->setCaption("Stok Adı")->setWidth(200).
class GridColumn {
public:
    enum class Summary { None, Sum, Count };

    GridColumn(const GridColumn &) = delete;
    GridColumn &operator=(const GridColumn &) = delete;

    const QString &fieldName() const { return m_fieldName; }

    // The field name when no caption is set.
    QString caption() const { return m_caption.isEmpty() ? m_fieldName : m_caption; }
    GridColumn *setCaption(const QString &caption);

    // Pixels; 0 is the grid's default width.
    int width() const { return m_width; }
    GridColumn *setWidth(int width);

    bool isVisible() const { return m_visible; }
    GridColumn *setVisible(bool visible);

    // The user cannot edit the column's cells (the field's own read-only flag counts too).
    bool isReadOnly() const { return m_readOnly; }
    GridColumn *setReadOnly(bool readOnly);

    // A number or date pattern (see ds::formatFloat, ds::formatDateTime) for this column only;
    // empty: the field's display text.
    const QString &displayFormat() const { return m_displayFormat; }
    GridColumn *setDisplayFormat(const QString &format);

    // What the footer shows under the column: the sum of its values or the number of rows
    // (of the rows the filter lets through), formatted with the pattern. Setting a summary
    // shows the footer.
    Summary summary() const { return m_summary; }
    const QString &summaryFormat() const { return m_summaryFormat; }
    GridColumn *setSummary(Summary summary, const QString &format = QString());

private:
    friend class Grid;
    GridColumn(Grid &grid, const QString &fieldName);
    GridColumn *changed();

    Grid &m_grid;
    QString m_fieldName;
    QString m_caption;
    int m_width = 0;
    bool m_visible = true;
    bool m_readOnly = false;
    QString m_displayFormat;
    Summary m_summary = Summary::None;
    QString m_summaryFormat;
};

} // namespace ui
