#pragma once

#include <QHeaderView>

#include <vector>

class QLineEdit;

namespace ui {

// A grid's column header with the filter row under the captions: one text box per section,
// kept under its section as columns are resized, moved, hidden and scrolled.
class GridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit GridHeader(QWidget *parent = nullptr);

    void setFilterVisible(bool visible);
    bool isFilterVisible() const { return m_filterVisible; }
    // The box of a section (logical index); nullptr without a filter row or outside the sections.
    QLineEdit *filterEditor(int logicalIndex) const;
    // Makes one box per section, with the given texts.
    void rebuildEditors(const QStringList &texts);
    void placeEditors();

    QSize sizeHint() const override;

signals:
    void filterEdited(int logicalIndex, const QString &text);

protected:
    void updateGeometries() override;

private:
    int filterHeight() const;

    std::vector<QLineEdit *> m_editors;  // by logical index; children of the header
    bool m_filterVisible = false;
    mutable int m_editorHeight = 0;
};

} // namespace ui
