#pragma once

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QFont;
class QKeyEvent;
class QLineEdit;
class QListWidget;
class QMenu;
class QModelIndex;
class QTableView;

namespace ds {
class DataSet;
class DataSetModel;
class DataSource;
class Totals;
} // namespace ds

namespace ui {

class GridColumn;
class GridDelegate;
class GridFooter;
class GridHeader;
class GridModel;
class GridView;

// A table of a dataset's rows: a QTableView over a ds::DataSetModel, with per-column captions,
// widths, visibility, read-only flags and display formats, a filter row under the header, a
// footer with sums and counts, a per-cell font hook, a before-edit hook, Enter to the next cell,
// and a pop-up menu with "Özelleştir" (the column customisation box) and "Kaydet" (the layout
// file).
//
// Columns. setColumns names the fields shown and their order; without it every field of the
// dataset is a column, in the dataset's order. column(name) configures one (made on first use).
// The user's changes (moving, resizing, hiding) stay with the grid while the dataset reopens.
//
// Rows. The grid's current row and the dataset's current row are kept in step both ways. The
// dataset is read lazily as the view scrolls; only a filter row in use reads every row, since
// it must see them all. Row numbers in the hooks and signals are dataset rows.
//
// Editing. Typing into a cell starts the dataset's edit. Whatever posts the row (the navigator,
// a window's button, moving to another row) first writes the open cell editor's text; whatever
// cancels or deletes the row drops it, so nothing typed is written after the user cancelled.
//
// Footer. Counts and sums come from the database (ds::Totals: one aggregate over the dataset's
// own statement and parameters, run in the background), so the rows show and the window takes
// keys at once and the footer follows; until then, and whenever the rows change, it is empty
// (footerPending). While the filter row filters, or when the database cannot aggregate the
// statement, the footer is computed from the rows the grid lets through, every row read.
//
// Layout file. "Kaydet" writes column order, widths and visibility to the layout file (INI, one
// group per field: Index, Width, Visible); restoreLayout reads it back. A missing file, or
// columns in it the grid does not have, are ignored.
class Grid : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool footerPending READ isFooterPending NOTIFY footerChanged)
public:
    using CellFontHook = std::function<void(int row, const QString &fieldName, QFont &font)>;
    using BeforeEditHook = std::function<bool(int row, const QString &fieldName)>;

    explicit Grid(QWidget *parent = nullptr);
    ~Grid() override;

    void setDataSource(ds::DataSource *source);
    ds::DataSource *dataSource() const;
    ds::DataSet *dataSet() const;
    QTableView *view() const;
    GridModel *gridModel() const { return m_model; }

    // --- columns
    void setColumns(const QStringList &fieldNames);
    GridColumn *column(const QString &fieldName);
    GridColumn *findColumn(const QString &fieldName) const;  // nullptr when there is none
    // Field names in the order shown, hidden columns included.
    QStringList columnOrder() const;
    // The dataset row and field of a view index; -1 / empty outside the rows.
    int rowOf(const QModelIndex &viewIndex) const;
    // Makes the cell of the dataset's current row in the column of `fieldName` the view's current
    // cell and focuses the view; nothing when the row or the column is not shown.
    void focusCell(const QString &fieldName);
    QString fieldNameOf(const QModelIndex &viewIndex) const;

    // --- behaviour and looks
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    void setEnterMovesToNextCell(bool on) { m_enterMoves = on; }
    bool enterMovesToNextCell() const { return m_enterMoves; }
    // Alternating rows: rows 0, 2, ... as shown in `even`, the others in `odd`.
    void setRowColors(const QColor &even, const QColor &odd);
    void setCellFontHook(CellFontHook hook);
    // Asked before an editor opens on a cell; false refuses the edit.
    void setBeforeEditHook(BeforeEditHook hook) { m_beforeEdit = std::move(hook); }

    // --- filter row
    void setFilterRowVisible(bool visible);
    bool isFilterRowVisible() const;
    void setFilterText(const QString &fieldName, const QString &text);
    QString filterText(const QString &fieldName) const;
    void clearFilter();
    // The filter box of a column; nullptr without a filter row or an open dataset.
    QLineEdit *filterEditor(const QString &fieldName) const;
    // The number of rows the filter lets through, every row read.
    int visibleRowCount();

    // --- footer
    // Shown when a column has a summary.
    void setFooterVisible(bool visible);
    bool isFooterVisible() const;
    // What the footer shows under a column now; empty while its figures are pending.
    QString footerText(const QString &fieldName);
    // The footer waits for the database's figures.
    bool isFooterPending() const;

    // --- layout file, pop-up menu, customisation box
    void setLayoutFile(const QString &path) { m_layoutFile = path; }
    const QString &layoutFile() const { return m_layoutFile; }
    void restoreLayout();
    void saveLayout();
    QMenu *popupMenu() const { return m_menu; }
    void setCustomizationVisible(bool visible);
    bool isCustomizationVisible() const;
    // The checkable list of columns in the customisation box.
    QListWidget *customizationList() const { return m_customization; }

signals:
    void cellDoubleClicked(int row, const QString &fieldName);
    // A key pressed in the grid (not in a cell editor). A receiver that handles the key accepts
    // the event (it comes ignored); the grid then does nothing else with it.
    void keyPressed(int row, QKeyEvent *event);
    // The footer's figures came in or were dropped.
    void footerChanged();

private:
    friend class GridColumn;
    friend class GridDelegate;
    friend class GridFooter;

    struct SavedColumn {
        QString name;
        int index;
        int width;
        bool visible;
    };

    GridColumn *addColumn(const QString &fieldName);
    void columnChanged(GridColumn &column);
    int logicalOf(const QString &fieldName) const;
    void modelReset();
    void rebuildFilterEditors();
    void realizeColumns();
    void applyColumns();
    void applySavedLayout();
    void userResized(int logical, int oldSize, int newSize);
    void userMoved();
    void refreshCustomization();

    void followDataSet();
    void viewRowChanged(const QModelIndex &current);
    void keyPressing(QKeyEvent *event);
    void moveToNextCell(bool startEdit);

    bool needsAllRows() const;
    bool hasSummaries() const;
    bool summedByRows() const;
    void updateTotals();
    void fetchAll();
    void queueFetchAll();
    void filterChanged();
    void summariesChanged();
    QString summaryText(const QString &fieldName);
    void computeSummaries();
    void updateFooter();

    GridView *m_view;
    GridHeader *m_header;
    GridModel *m_model;
    GridDelegate *m_delegate;
    GridFooter *m_footer;
    QMenu *m_menu;
    QAction *m_customizeAction;
    QListWidget *m_customization;
    QPointer<ds::DataSource> m_source;
    ds::DataSetModel *m_dataModel = nullptr;
    ds::Totals *m_totals = nullptr;  // of the dataset shown, while the footer has summaries

    std::vector<std::unique_ptr<GridColumn>> m_columns;  // in the order shown
    bool m_explicitColumns = false;
    bool m_orderFixed = false;  // set by the user, a layout file or setColumns
    std::optional<std::vector<SavedColumn>> m_savedLayout;  // read, waiting for the columns

    bool m_readOnly = false;
    bool m_enterMoves = false;
    bool m_footerVisible = false;
    QHash<QString, QString> m_filterTexts;  // upper-cased field name -> the text typed
    CellFontHook m_fontHook;
    BeforeEditHook m_beforeEdit;
    QString m_layoutFile;

    int m_applying = 0;      // the grid itself is moving or sizing sections
    bool m_syncing = false;  // the current row is being passed between view and dataset
    bool m_fetchQueued = false;
    bool m_summariesDirty = true;
    QHash<QString, QString> m_summaryTexts;
};

} // namespace ui
