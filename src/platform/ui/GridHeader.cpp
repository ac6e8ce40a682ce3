/*
 * Adds a filter row to a horizontal header: one line edit per section, placed in a bottom viewport
 * margin below the captions. Showing or hiding the row rebuilds the boxes, and sizeHint and
 * updateGeometries make the header taller by one box's height. Each box's typing is re-emitted as
 * filterEdited with the logical index it was built for. placeEditors runs after every resize, move
 * and geometry change, so the boxes stay under their sections.
 */
#include "platform/ui/GridHeader.h"

#include <QLineEdit>

namespace ui {

GridHeader::GridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(true);
    // Resizing, dragging, scrolling, hiding and header layout changes all end in one of these
    // three signals.
    connect(this, &QHeaderView::sectionResized, this, &GridHeader::placeEditors);
    connect(this, &QHeaderView::sectionMoved, this, &GridHeader::placeEditors);
    connect(this, &QHeaderView::geometriesChanged, this, &GridHeader::placeEditors);
}

int GridHeader::filterHeight() const
{
    if (!m_filterVisible)
        return 0;
    // Measured once from a throwaway line edit and cached; 0 means not yet measured.
    if (m_editorHeight == 0)
        m_editorHeight = QLineEdit().sizeHint().height();
    return m_editorHeight;
}

void GridHeader::setFilterVisible(bool visible)
{
    if (m_filterVisible == visible)
        return;
    m_filterVisible = visible;
    QStringList texts;
    for (const QLineEdit *e : m_editors)
        texts << e->text();
    rebuildEditors(texts);
    updateGeometries();
    emit geometriesChanged();  // the table view makes room for the taller header
}

QLineEdit *GridHeader::filterEditor(int logicalIndex) const
{
    return logicalIndex >= 0 && logicalIndex < int(m_editors.size()) ? m_editors[size_t(logicalIndex)] : nullptr;
}

void GridHeader::rebuildEditors(const QStringList &texts)
{
    // The old boxes always go first; with the row hidden none are made, so filterEditor then
    // returns nullptr for every section.
    for (QLineEdit *e : m_editors)
        delete e;
    m_editors.clear();
    if (!m_filterVisible)
        return;
    for (int i = 0; i < count(); ++i) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("filter%1").arg(i));
        // value() gives an empty string past the list's end, so a shorter list leaves the later
        // boxes empty.
        e->setText(texts.value(i));
        e->setClearButtonEnabled(true);
        // The index is captured by value and the boxes are kept by logical index, so moving
        // sections never changes which field a box filters.
        connect(e, &QLineEdit::textChanged, this, [this, i](const QString &text) { emit filterEdited(i, text); });
        m_editors.push_back(e);
    }
    placeEditors();
}

void GridHeader::placeEditors()
{
    if (m_editors.empty())
        return;
    // Just below the captions' viewport, i.e. in the margin updateGeometries reserves.
    const int top = viewport()->geometry().bottom() + 1;
    const int height = filterHeight();
    for (int i = 0; i < int(m_editors.size()); ++i) {
        QLineEdit *e = m_editors[size_t(i)];
        // Boxes of sections that no longer exist or are hidden are hidden, not deleted, so their
        // texts survive.
        if (i >= count() || isSectionHidden(i)) {
            e->hide();
            continue;
        }
        e->setGeometry(viewport()->geometry().left() + sectionViewportPosition(i), top, sectionSize(i), height);
        e->show();
    }
}

QSize GridHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    // The taller hint makes the table view leave room for the filter row.
    size.rheight() += filterHeight();
    return size;
}

void GridHeader::updateGeometries()
{
    // The captions keep the top; the filter boxes sit in the margin below them.
    setViewportMargins(0, 0, 0, filterHeight());
    QHeaderView::updateGeometries();
    placeEditors();
}

} // namespace ui
