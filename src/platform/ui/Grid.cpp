/*
 * A data grid widget: a GridView table over a GridModel that wraps a ds::DataSetModel of the bound
 * source, with a GridHeader carrying the sections and filter boxes, a GridFooter for column
 * summaries, a context menu and a floating customisation list. m_columns, an ordered list of
 * GridColumn, is the column layout: applyColumns pushes it into the header, while userResized and
 * userMoved copy the user's changes back, with m_applying keeping the two apart. The view's
 * current row and the dataset's follow each other through followDataSet and viewRowChanged,
 * guarded by m_syncing. Summaries come from a ds::Totals, or are summed over the grid's own rows
 * when filtered or when the totals failed.
 */
#include "platform/ui/Grid.h"

#include "platform/dataset/DataSource.h"  // before DataSetModel.h, which needs it whole
#include "platform/dataset/DataSetModel.h"
#include "platform/dataset/Format.h"
#include "platform/dataset/Totals.h"
#include "platform/ui/Application.h"
#include "platform/ui/GridColumn.h"
#include "platform/ui/GridDelegate.h"
#include "platform/ui/GridFooter.h"
#include "platform/ui/GridHeader.h"
#include "platform/ui/GridModel.h"
#include "platform/ui/GridView.h"
#include "platform/ui/Msg.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSettings>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace ui {

namespace {

// Item data role holding a column's field name in the customisation list, which ties each item to
// its GridColumn.
constexpr int kFieldRole = Qt::UserRole;

bool isEnter(const QKeyEvent *event)
{
    // Return or keypad Enter with no other modifier: keypad Enter carries KeypadModifier, which is
    // masked away, while Shift+Enter does not count.
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

Grid::Grid(QWidget *parent)
    : QWidget(parent), m_view(new GridView(this)), m_header(new GridHeader(m_view)),
      m_model(new GridModel(*this, this)), m_delegate(new GridDelegate(*this, this)),
      m_footer(new GridFooter(*this, this)), m_menu(new QMenu(this)), m_customization(new QListWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    layout->addWidget(m_footer);
    // Hidden until setFooterVisible shows it.
    m_footer->hide();

    m_view->setObjectName(QStringLiteral("view"));
    m_view->setHorizontalHeader(m_header);
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    // Focus given to the grid goes to the table.
    setFocusProxy(m_view);

    // User resizes and moves are copied back into m_columns.
    connect(m_header, &QHeaderView::sectionResized, this, &Grid::userResized);
    connect(m_header, &QHeaderView::sectionMoved, this, &Grid::userMoved);
    // The footer's cells line up with the sections, so it is redrawn when they change size or
    // place.
    connect(m_header, &QHeaderView::sectionResized, this, &Grid::updateFooter);
    connect(m_header, &QHeaderView::sectionMoved, this, &Grid::updateFooter);
    connect(m_header, &GridHeader::filterEdited, this, [this](int logical, const QString &text) {
        // The header reports a logical section; filters are kept by field name so they outlive a
        // reordering or a rebuilt header.
        if (const ds::Field *f = m_dataModel ? m_dataModel->fieldAt(logical) : nullptr)
            setFilterText(f->fieldName(), text);
    });
    // Horizontal scrolling moves the sections, so the filter boxes and the footer are placed
    // again.
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        m_header->placeEditors();
        updateFooter();
    });

    // A reset of the grid model lays the columns out anew for the new data.
    connect(m_model, &QAbstractItemModel::modelReset, this, &Grid::modelReset);
    // Every change of rows or cells makes the summaries stale.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &Grid::summariesChanged);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &Grid::summariesChanged);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &Grid::summariesChanged);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &Grid::summariesChanged);
    // A row the user moves to in the view is passed on to the dataset.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &Grid::viewRowChanged);
    connect(m_view, &GridView::keyPressing, this, &Grid::keyPressing);
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        // Reports the dataset row and the field name rather than view positions, which a filter or
        // a moved column would shift.
        emit cellDoubleClicked(rowOf(index), fieldNameOf(index));
    });

    m_customizeAction = m_menu->addAction(QStringLiteral("Özelleştir"));
    m_customizeAction->setObjectName(QStringLiteral("actCustomize"));
    m_customizeAction->setCheckable(true);
    connect(m_customizeAction, &QAction::triggered, this, &Grid::setCustomizationVisible);
    QAction *save = m_menu->addAction(QStringLiteral("Kaydet"));
    save->setObjectName(QStringLiteral("actSaveLayout"));
    connect(save, &QAction::triggered, this, &Grid::saveLayout);
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The check mark is set from the box itself, which its own window button may have closed.
        m_customizeAction->setChecked(isCustomizationVisible());
        m_menu->popup(m_view->viewport()->mapToGlobal(pos));
    });

    // The customisation box floats over the window, as a small tool window of the grid.
    m_customization->setObjectName(QStringLiteral("customization"));
    // A tool window floats over its window instead of being laid out inside the grid.
    m_customization->setWindowFlags(Qt::Tool);
    m_customization->setWindowTitle(QStringLiteral("Özelleştir"));
    m_customization->hide();
    connect(m_customization, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        // setVisible is called only when the check differs from the column's visibility.
        if (GridColumn *c = findColumn(item->data(kFieldRole).toString()))
            if (c->isVisible() != (item->checkState() == Qt::Checked))
                c->setVisible(item->checkState() == Qt::Checked);
    });
}

Grid::~Grid()
{
    // The parts ask the grid for captions, formats and hooks until they are gone (a closing
    // window hides them first); they go while the grid can still answer.
    if (m_source)
        m_source->removePendingWriter(this);
    // The view goes before the delegate and the model it uses, and the grid model before the data
    // model under it.
    delete m_customization;
    delete m_footer;
    delete m_view;
    delete m_delegate;
    delete m_model;
    delete m_totals;
    delete m_dataModel;
}

// ---------------------------------------------------------------- data source

void Grid::setDataSource(ds::DataSource *source)
{
    // The same source with a model already built is left as it is; binding null again still runs
    // and clears the totals.
    if (source == m_source && m_dataModel)
        return;
    ds::DataSetModel *old = m_dataModel;
    if (m_source)
        m_source->removePendingWriter(this);
    m_source = source;
    if (source)
        source->addPendingWriter(this, [this] { m_delegate->commitOpenEditor(); },
                                 [this] { m_delegate->dropOpenEditor(); });
    m_dataModel = source ? new ds::DataSetModel(source, this) : nullptr;
    if (m_dataModel)
        connect(m_dataModel, &ds::DataSetModel::currentRowChanged, this, &Grid::followDataSet);
    // The old data model is deleted only after the grid model has moved to the new one, so it
    // never points at a deleted model.
    m_model->setSourceModel(m_dataModel);  // resets: modelReset() lays the columns out
    delete old;
    // Totals are made again for the new dataset, or dropped without one.
    updateTotals();
}

ds::DataSource *Grid::dataSource() const
{
    return m_source;
}

ds::DataSet *Grid::dataSet() const
{
    return m_dataModel ? m_dataModel->dataSet() : nullptr;
}

QTableView *Grid::view() const
{
    return m_view;
}

// ---------------------------------------------------------------- columns

void Grid::setColumns(const QStringList &fieldNames)
{
    // Columns already known by a name are moved over with their settings; other names get new
    // columns. A name given twice finds its first column already moved out, so it gets a second,
    // new column.
    std::vector<std::unique_ptr<GridColumn>> columns;
    for (const QString &name : fieldNames) {
        const auto it = std::find_if(m_columns.begin(), m_columns.end(), [&](const auto &c) {
            return c && c->fieldName().compare(name, Qt::CaseInsensitive) == 0;
        });
        columns.push_back(it != m_columns.end() ? std::move(*it) : std::unique_ptr<GridColumn>(new GridColumn(*this, name)));
    }
    m_columns = std::move(columns);
    // An explicit list stops realizeColumns from adding the dataset's other fields, and the order
    // given here is kept.
    m_explicitColumns = true;
    m_orderFixed = true;
    applyColumns();
    refreshCustomization();
}

GridColumn *Grid::findColumn(const QString &fieldName) const
{
    for (const auto &c : m_columns)
        if (c->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

GridColumn *Grid::column(const QString &fieldName)
{
    if (GridColumn *c = findColumn(fieldName))
        return c;
    // Unknown names get a column appended at once.
    return addColumn(fieldName);
}

GridColumn *Grid::addColumn(const QString &fieldName)
{
    // Appended last; the grid stays without an explicit list, so realizeColumns still adds the
    // other fields.
    m_columns.push_back(std::unique_ptr<GridColumn>(new GridColumn(*this, fieldName)));
    GridColumn *c = m_columns.back().get();
    applyColumns();
    refreshCustomization();
    return c;
}

QStringList Grid::columnOrder() const
{
    QStringList names;
    for (const auto &c : m_columns)
        names << c->fieldName();
    return names;
}

int Grid::logicalOf(const QString &fieldName) const
{
    // The field's column in the data model, -1 without a model or for a name it lacks.
    return m_dataModel ? m_dataModel->columnOf(fieldName) : -1;
}

int Grid::rowOf(const QModelIndex &viewIndex) const
{
    // Maps through the grid model, which may hide rows by the filter, to the dataset's row.
    return viewIndex.isValid() ? m_model->mapToSource(viewIndex).row() : -1;
}

void Grid::focusCell(const QString &fieldName)
{
    const int column = logicalOf(fieldName);
    if (!m_dataModel || column < 0)
        return;
    // The dataset's current row in the given field; a row the filter hides gives an invalid index
    // and nothing happens.
    const QModelIndex target = m_model->mapFromSource(m_dataModel->index(m_dataModel->currentRow(), column));
    if (!target.isValid())
        return;
    m_view->setCurrentIndex(target);
    m_view->setFocus();
}

QString Grid::fieldNameOf(const QModelIndex &viewIndex) const
{
    const ds::Field *f = viewIndex.isValid() && m_dataModel ? m_dataModel->fieldAt(viewIndex.column()) : nullptr;
    return f ? f->fieldName() : QString();
}

void Grid::columnChanged(GridColumn &)
{
    m_model->columnsChanged();
    applyColumns();
    refreshCustomization();
    updateTotals();
    summariesChanged();
}

// Order matters: totals first, then columns made for the open dataset and laid out, filter boxes
// one per new section, summaries marked stale, all rows fetched when a filter or row summing needs
// them, and last the view put on the dataset's row.
void Grid::modelReset()
{
    updateTotals();
    realizeColumns();
    applyColumns();
    rebuildFilterEditors();
    summariesChanged();
    if (needsAllRows())
        queueFetchAll();
    followDataSet();
}

void Grid::rebuildFilterEditors()
{
    // One box per section of the open dataset, with the texts typed so far.
    QStringList texts;
    // One text for every section, hidden ones too, so the header's boxes line up with the logical
    // sections.
    for (int logical = 0; logical < m_model->columnCount(); ++logical) {
        const ds::Field *f = m_dataModel ? m_dataModel->fieldAt(logical) : nullptr;
        texts << (f ? filterText(f->fieldName()) : QString());
    }
    m_header->rebuildEditors(texts);
}

void Grid::realizeColumns()
{
    const ds::DataSet *d = dataSet();
    // With an explicit list or no open dataset no column is added.
    if (m_explicitColumns || !d || !d->isActive())
        return;
    // Without a column list every field is a column, in the dataset's order unless someone
    // has ordered them.
    for (const ds::Field *f : d->fields())
        if (!findColumn(f->fieldName()))
            m_columns.push_back(std::unique_ptr<GridColumn>(new GridColumn(*this, f->fieldName())));
    // Sorted once by field position: columns B, then A and C added here become A, B, C; names the
    // dataset lacks sort last, in their own order.
    if (!m_orderFixed) {
        const auto position = [d](const std::unique_ptr<GridColumn> &c) {
            const ds::Field *f = d->findField(c->fieldName());
            return f && f->index() >= 0 ? f->index() : INT_MAX;
        };
        std::stable_sort(m_columns.begin(), m_columns.end(),
                         [&](const auto &a, const auto &b) { return position(a) < position(b); });
        m_orderFixed = true;
    }
    // A layout read before the dataset opened is applied now that the fields are known.
    applySavedLayout();
    refreshCustomization();
}

void Grid::applyColumns()
{
    if (!m_dataModel)
        return;
    // Counted rather than a flag, so a nested call leaves the outer one still marked when it ends.
    const QScopedValueRollback applying(m_applying, m_applying + 1);
    const int count = m_model->columnCount();
    std::vector<bool> placed(size_t(count), false);
    int visual = 0;
    for (const auto &c : m_columns) {
        const int logical = logicalOf(c->fieldName());
        if (logical < 0 || logical >= count)
            continue;
        placed[size_t(logical)] = true;
        // Each column's section moves to the next visual place: with m_columns C, A and logical A
        // = 0, C = 2, C goes to visual 0 and A to 1.
        m_header->moveSection(m_header->visualIndex(logical), visual++);
        m_view->setColumnHidden(logical, !c->isVisible());
        if (c->isVisible())
            m_header->resizeSection(logical, c->width() > 0 ? c->width() : m_header->defaultSectionSize());
    }
    // Fields that are not columns are not shown.
    for (int logical = 0; logical < count; ++logical)
        if (!placed[size_t(logical)])
            m_view->setColumnHidden(logical, true);
    m_header->placeEditors();
    updateFooter();
}

void Grid::userResized(int logical, int, int newSize)
{
    // Sizes set by applyColumns are not the user's, and a section shrunk to 0 keeps the column's
    // last width.
    if (m_applying || newSize <= 0 || !m_dataModel)
        return;
    if (const ds::Field *f = m_dataModel->fieldAt(logical))
        if (GridColumn *c = findColumn(f->fieldName()))
            c->m_width = newSize;
}

void Grid::userMoved()
{
    if (m_applying || !m_dataModel)
        return;
    // The header's visual order is the new column order; columns the dataset lacks keep
    // their place at the end.
    std::vector<std::unique_ptr<GridColumn>> ordered;
    // The header's visual order becomes the column order, section by section.
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const ds::Field *f = m_dataModel->fieldAt(m_header->logicalIndex(visual));
        if (!f)
            continue;
        const auto it = std::find_if(m_columns.begin(), m_columns.end(), [&](const auto &c) {
            return c && c->fieldName().compare(f->fieldName(), Qt::CaseInsensitive) == 0;
        });
        if (it != m_columns.end())
            ordered.push_back(std::move(*it));
    }
    // Columns not moved above, those the dataset lacks, follow in their old order.
    for (auto &c : m_columns)
        if (c)
            ordered.push_back(std::move(c));
    m_columns = std::move(ordered);
    m_orderFixed = true;
    refreshCustomization();
}

// ---------------------------------------------------------------- looks and behaviour

void Grid::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    // Read-only grids open no cell editor; others open one on double click, the platform's edit
    // key or any typed key.
    m_view->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                                     : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                           | QAbstractItemView::AnyKeyPressed);
    // Read-only grids select whole rows, editable ones single cells.
    m_view->setSelectionBehavior(readOnly ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    m_model->columnsChanged();
}

void Grid::setRowColors(const QColor &even, const QColor &odd)
{
    m_model->setRowColors(even, odd);
}

void Grid::setCellFontHook(CellFontHook hook)
{
    m_fontHook = std::move(hook);
    // Repainted so the hook's fonts show at once.
    m_view->viewport()->update();
}

// ---------------------------------------------------------------- current row

void Grid::followDataSet()
{
    // A row change started by the grid itself is not followed back.
    if (m_syncing || !m_dataModel)
        return;
    const int row = m_dataModel->currentRow();
    // With no valid current row the view stays where it is.
    if (row < 0 || row >= m_dataModel->rowCount())
        return;
    const QModelIndex current = m_view->currentIndex();
    // Keeps the current column when it is visible, else takes the first visible section in visual
    // order; with none visible column 0 is used.
    int column = current.isValid() && !m_view->isColumnHidden(current.column()) ? current.column() : -1;
    for (int visual = 0; column < 0 && visual < m_header->count(); ++visual)
        if (!m_view->isColumnHidden(m_header->logicalIndex(visual)))
            column = m_header->logicalIndex(visual);
    const QModelIndex target = m_model->mapFromSource(m_dataModel->index(row, std::max(0, column)));
    // Nothing to do when the view is there already or the filter hides the row.
    if (!target.isValid() || target == current)
        return;
    // setCurrentIndex raises currentRowChanged; m_syncing keeps viewRowChanged from sending it
    // back to the dataset.
    const QScopedValueRollback syncing(m_syncing, true);
    m_view->setCurrentIndex(target);
    m_view->scrollTo(target);
}

void Grid::viewRowChanged(const QModelIndex &current)
{
    // The view moves on by itself when the row under it goes; the dataset says where it went.
    if (m_syncing || !current.isValid() || !m_dataModel || m_dataModel->isChanging())
        return;
    const int row = rowOf(current);
    try {
        const QScopedValueRollback syncing(m_syncing, true);
        // setCurrentRow can throw; the rollback clears m_syncing even then.
        m_dataModel->setCurrentRow(row);
    } catch (...) {
        Application::reportError(std::current_exception());
        // The dataset stays where it was (a post failed); so does the view, once this
        // selection change is over.
        QMetaObject::invokeMethod(this, &Grid::followDataSet, Qt::QueuedConnection);
        return;
    }
    // Leaving an untouched new row removes it, and the rows under it move up.
    followDataSet();
}

void Grid::keyPressing(QKeyEvent *event)
{
    // Handlers of keyPressed see the key first; accepting it ends the grid's own handling.
    emit keyPressed(rowOf(m_view->currentIndex()), event);
    if (event->isAccepted())
        return;
    // Enter moves only when enabled and no cell editor is open.
    if (m_enterMoves && isEnter(event) && !m_view->isEditing()) {
        moveToNextCell(false);
        event->accept();
    }
}

void Grid::moveToNextCell(bool startEdit)
{
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return;
    const auto shown = [this](int logical) { return !m_view->isColumnHidden(logical); };
    const auto editable = [this](int row, int logical) {
        return bool(m_model->flags(m_model->index(row, logical)) & Qt::ItemIsEditable);
    };
    // Editable grids go from editable cell to editable cell; read-only ones through every column.
    bool anyEditable = false;
    // Editability is judged on the current row.
    for (int logical = 0; logical < m_model->columnCount(); ++logical)
        anyEditable = anyEditable || (shown(logical) && editable(current.row(), logical));
    // A grid with an editable shown column skips shown cells that cannot be edited; a grid with
    // none goes through every shown column.
    const auto wanted = [&](int row, int logical) { return shown(logical) && (!anyEditable || editable(row, logical)); };

    int row = current.row();
    // Starts right of the current cell in visual order; past the last section the search goes on
    // at visual 0 of the next row.
    int visual = m_header->visualIndex(current.column()) + 1;
    for (;;) {
        for (; visual < m_header->count(); ++visual) {
            const int logical = m_header->logicalIndex(visual);
            if (wanted(row, logical)) {
                const QModelIndex next = m_model->index(row, logical);
                m_view->setCurrentIndex(next);
                // Not when the dataset stayed behind (posting the row left failed).
                const bool arrived = m_view->currentIndex() == next && m_dataModel->currentRow() == rowOf(next);
                if (startEdit && arrived && editable(row, logical))
                    m_view->edit(next);
                return;
            }
        }
        // At the last loaded row more rows are fetched first, so Enter carries on into rows not
        // read yet.
        if (row + 1 >= m_model->rowCount() && m_model->canFetchMore(QModelIndex()))
            m_model->fetchMore(QModelIndex());
        // No row below: the move ends with the current cell unchanged.
        if (row + 1 >= m_model->rowCount())
            return;  // the last cell: Enter only commits
        ++row;
        visual = 0;
    }
}

// ---------------------------------------------------------------- filter and footer

bool Grid::hasSummaries() const
{
    // Summaries count only while the footer is visible and some column has one.
    return m_footerVisible && std::any_of(m_columns.begin(), m_columns.end(), [](const auto &c) {
               return c->summary() != GridColumn::Summary::None;
           });
}

// The footer is summed from the grid's own rows rather than by the database.
bool Grid::summedByRows() const
{
    // A filter hides rows the database would count; a failed Totals cannot give results.
    return m_model->hasFilter() || (m_totals && m_totals->hasFailed());
}

bool Grid::needsAllRows() const
{
    // A filter must see every row, and so must a footer summed from rows.
    return m_model->hasFilter() || (hasSummaries() && summedByRows());
}

void Grid::updateTotals()
{
    ds::DataSet *d = dataSet();
    // No summaries or no dataset: the totals are dropped.
    if (!hasSummaries() || !d) {
        delete m_totals;
        m_totals = nullptr;
        return;
    }
    // Totals made for another dataset are replaced.
    if (m_totals && &m_totals->dataSet() != d) {
        delete m_totals;
        m_totals = nullptr;
    }
    if (!m_totals) {
        m_totals = new ds::Totals(*d, this);
        connect(m_totals, &ds::Totals::changed, this, [this] {
            summariesChanged();
            if (needsAllRows())
                queueFetchAll();  // the database could not sum this statement
            emit footerChanged();
        });
    }
    std::vector<ds::Totals::Item> items;
    for (const auto &c : m_columns) {
        // One item per summing column, in column order; a count names no field.
        if (c->summary() == GridColumn::Summary::Count)
            items.push_back({ds::Totals::Kind::Count, {}});
        else if (c->summary() == GridColumn::Summary::Sum)
            items.push_back({ds::Totals::Kind::Sum, c->fieldName()});
    }
    m_totals->setItems(std::move(items));
}

bool Grid::isFooterPending() const
{
    // Pending only while the footer waits on database totals.
    return m_totals && !summedByRows() && m_totals->isPending();
}

void Grid::fetchAll()
{
    if (!m_dataModel)
        return;
    try {
        // Reads batches until the model has no more; a failing batch keeps the rows read so far.
        while (m_dataModel->canFetchMore(QModelIndex()))
            m_dataModel->fetchMore(QModelIndex());
    } catch (...) {
        Application::reportError(std::current_exception());
    }
}

void Grid::queueFetchAll()
{
    // Not from inside the model's own signals: reading on there would nest one change of the
    // rows in another.
    if (m_fetchQueued)
        return;
    m_fetchQueued = true;
    // Many requests before the event loop runs become one fetch.
    QMetaObject::invokeMethod(this, [this] {
        m_fetchQueued = false;
        // Checked again when it runs, as the filter or footer may have changed meanwhile.
        if (needsAllRows())
            fetchAll();
    }, Qt::QueuedConnection);
}

void Grid::setFilterRowVisible(bool visible)
{
    m_header->setFilterVisible(visible);
    rebuildFilterEditors();
}

bool Grid::isFilterRowVisible() const
{
    return m_header->isFilterVisible();
}

void Grid::setFilterText(const QString &fieldName, const QString &text)
{
    // Upper-cased so "birim" and "BIRIM" are one filter.
    const QString key = fieldName.toUpper();
    // An unchanged text, or an empty text for a field with none, changes nothing.
    if (m_filterTexts.value(key) == text)
        return;
    if (text.isEmpty())
        m_filterTexts.remove(key);
    else
        m_filterTexts.insert(key, text);
    if (QLineEdit *box = filterEditor(fieldName); box && box->text() != text) {
        // The box is set without its own signals, so this call is not started over from the box.
        const QSignalBlocker block(box);
        box->setText(text);
    }
    // Every row is read before filtering, so the filter covers rows not yet loaded.
    fetchAll();
    m_model->setFilter(fieldName, text);
    filterChanged();
}

QString Grid::filterText(const QString &fieldName) const
{
    return m_filterTexts.value(fieldName.toUpper());
}

QLineEdit *Grid::filterEditor(const QString &fieldName) const
{
    return m_header->filterEditor(logicalOf(fieldName));
}

void Grid::clearFilter()
{
    // A copy, since setFilterText removes keys from the map.
    const QStringList keys = m_filterTexts.keys();
    for (const QString &key : keys)
        setFilterText(key, QString());
}

int Grid::visibleRowCount()
{
    // All rows read first, so the count is of every row the filter lets through.
    fetchAll();
    return m_model->rowCount();
}

void Grid::filterChanged()
{
    summariesChanged();
    if (!m_dataModel)
        return;
    // A current row the filter hides gives way to the first row shown, as the user sees it.
    const int row = m_dataModel->currentRow();
    // The current row is hidden when its cell in column 0 has no place in the grid model.
    const bool hidden = row >= 0 && !m_model->mapFromSource(m_dataModel->index(row, 0)).isValid();
    if (hidden && m_model->rowCount() > 0) {
        const QModelIndex current = m_view->currentIndex();
        // Moves the view to the first row shown, keeping its column; viewRowChanged then moves the
        // dataset there.
        m_view->setCurrentIndex(m_model->index(0, current.isValid() ? current.column() : 0));
    } else {
        followDataSet();
    }
}

void Grid::setFooterVisible(bool visible)
{
    m_footerVisible = visible;
    m_footer->setVisible(visible);
    // Totals are made or dropped as the footer shows or hides.
    updateTotals();
    if (needsAllRows())
        queueFetchAll();
}

bool Grid::isFooterVisible() const
{
    return m_footerVisible;
}

QString Grid::footerText(const QString &fieldName)
{
    // Unlike summaryText, reads every row first when summing by rows, so the text covers all rows,
    // not only those loaded.
    if (summedByRows())
        fetchAll();
    return summaryText(fieldName);
}

QString Grid::summaryText(const QString &fieldName)
{
    computeSummaries();
    // Empty for a column without a summary or while the totals are not ready.
    return m_summaryTexts.value(fieldName.toUpper());
}

void Grid::summariesChanged()
{
    m_summariesDirty = true;
    // The texts are computed again only when next asked for.
    updateFooter();
}

void Grid::computeSummaries()
{
    if (!m_summariesDirty)
        return;
    // Cleared first, so a closed dataset or waiting totals leave empty texts until the next change
    // marks them stale.
    m_summariesDirty = false;
    m_summaryTexts.clear();
    const ds::DataSet *d = dataSet();
    if (!d || !d->isActive())
        return;
    if (m_totals && !summedByRows()) {
        // Not ready: empty texts until Totals::changed marks the summaries stale again.
        if (!m_totals->isReady())
            return;
        const auto &items = m_totals->items();
        for (const auto &c : m_columns) {
            if (c->summary() == GridColumn::Summary::None)
                continue;
            const bool count = c->summary() == GridColumn::Summary::Count;
            const auto it = std::find_if(items.begin(), items.end(), [&](const ds::Totals::Item &i) {
                return count ? i.kind == ds::Totals::Kind::Count
                             : i.kind == ds::Totals::Kind::Sum && i.field.compare(c->fieldName(), Qt::CaseInsensitive) == 0;
            });
            if (it == items.end())
                continue;
            // Values follow the items by position.
            const QVariant v = m_totals->values()[size_t(it - items.begin())];
            m_summaryTexts.insert(c->fieldName().toUpper(),
                                  ds::formatFloat(c->summaryFormat(), v.isValid() ? v.toDouble() : 0));
        }
        return;
    }
    const int rows = m_model->rowCount();
    for (const auto &c : m_columns) {
        const int logical = logicalOf(c->fieldName());
        if (c->summary() == GridColumn::Summary::None || logical < 0)
            continue;
        double value = 0;
        if (c->summary() == GridColumn::Summary::Count) {
            // The count is of rows the grid shows: 120 rows with a filter keeping 7 count 7.
            value = rows;
        } else {
            for (int r = 0; r < rows; ++r) {
                const QVariant v = m_model->index(r, logical).data(ds::DataSetModel::ValueRole);
                // Empty cells are skipped, not counted as errors.
                if (v.isValid())
                    value += v.toDouble();
            }
        }
        m_summaryTexts.insert(c->fieldName().toUpper(), ds::formatFloat(c->summaryFormat(), value));
    }
}

void Grid::updateFooter()
{
    m_footer->update();
}

// ---------------------------------------------------------------- layout file

void Grid::saveLayout()
{
    if (m_layoutFile.isEmpty())
        return;
    // The file's folder is made first.
    QDir().mkpath(QFileInfo(m_layoutFile).absolutePath());
    QSettings settings(m_layoutFile, QSettings::IniFormat);
    // Cleared so columns no longer in the grid leave no group behind.
    settings.clear();
    int index = 0;
    for (const auto &c : m_columns) {
        settings.beginGroup(c->fieldName());
        // Index is the column's place among all columns, hidden ones included.
        settings.setValue(QStringLiteral("Index"), index++);
        settings.setValue(QStringLiteral("Width"), c->width());
        settings.setValue(QStringLiteral("Visible"), c->isVisible());
        settings.endGroup();
    }
    settings.sync();
    if (settings.status() != QSettings::NoError)
        Msg::error(QStringLiteral("Tablo düzeni kaydedilemedi: %1").arg(QDir::toNativeSeparators(m_layoutFile)));
}

void Grid::restoreLayout()
{
    if (m_layoutFile.isEmpty() || !QFileInfo::exists(m_layoutFile))
        return;
    QSettings settings(m_layoutFile, QSettings::IniFormat);
    std::vector<SavedColumn> saved;
    const QStringList groups = settings.childGroups();
    for (const QString &group : groups) {
        settings.beginGroup(group);
        bool ok = false;
        // Groups without a readable Index are left out.
        const int index = settings.value(QStringLiteral("Index")).toInt(&ok);
        if (ok)
            saved.push_back({group, index, settings.value(QStringLiteral("Width"), 0).toInt(),
                             settings.value(QStringLiteral("Visible"), true).toBool()});
        settings.endGroup();
    }
    m_savedLayout = std::move(saved);
    // Applied now, or kept until the dataset opens.
    applySavedLayout();
}

void Grid::applySavedLayout()
{
    if (!m_savedLayout)
        return;
    // Without a column list the columns are the fields, known once the dataset is open.
    const ds::DataSet *d = dataSet();
    // Without a column list the columns are not known yet, so the layout waits.
    if (!m_explicitColumns && !(d && d->isActive()))
        return;
    std::vector<SavedColumn> saved = std::move(*m_savedLayout);
    // Taken out, so each restore is applied only once.
    m_savedLayout.reset();
    // Stable, so groups with the same index keep the file's order.
    std::stable_sort(saved.begin(), saved.end(), [](const auto &a, const auto &b) { return a.index < b.index; });

    std::vector<std::unique_ptr<GridColumn>> ordered;
    for (const SavedColumn &s : saved) {
        const auto it = std::find_if(m_columns.begin(), m_columns.end(), [&](const auto &c) {
            return c && c->fieldName().compare(s.name, Qt::CaseInsensitive) == 0;
        });
        if (it == m_columns.end())
            continue;  // a column this grid does not have
        (*it)->m_width = std::max(0, s.width);
        (*it)->m_visible = s.visible;
        ordered.push_back(std::move(*it));
    }
    // Columns the file does not name keep their place among the others.
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i])
            ordered.insert(ordered.begin() + std::ptrdiff_t(std::min(i, ordered.size())), std::move(m_columns[i]));
    m_columns = std::move(ordered);
    m_orderFixed = true;
    m_model->columnsChanged();
    applyColumns();
    refreshCustomization();
}

// ---------------------------------------------------------------- customisation box

void Grid::setCustomizationVisible(bool visible)
{
    m_customizeAction->setChecked(visible);
    if (!visible) {
        m_customization->hide();
        return;
    }
    refreshCustomization();
    if (!m_customization->isVisible()) {
        // 200 wide, half the grid's height clamped to 150 to 400: a grid 500 high gives 250.
        m_customization->resize(200, std::min(400, std::max(150, height() / 2)));
        // Placed at the grid's top right only when not open already, so a box the user moved stays
        // there.
        m_customization->move(mapToGlobal(QPoint(std::max(0, width() - m_customization->width()), 0)));
    }
    m_customization->show();
    m_customization->raise();
}

bool Grid::isCustomizationVisible() const
{
    return m_customization->isVisible();
}

void Grid::refreshCustomization()
{
    // Check states set here do not come back as itemChanged.
    const QSignalBlocker block(m_customization);
    // Changed in place when the columns are the same: the box may be telling us of a click.
    bool same = m_customization->count() == int(m_columns.size());
    for (int i = 0; same && i < m_customization->count(); ++i)
        same = m_customization->item(i)->data(kFieldRole).toString() == m_columns[size_t(i)]->fieldName();
    if (!same) {
        m_customization->clear();
        for (const auto &c : m_columns) {
            auto *item = new QListWidgetItem(m_customization);
            item->setData(kFieldRole, c->fieldName());
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        }
    }
    for (int i = 0; i < m_customization->count(); ++i) {
        const GridColumn &c = *m_columns[size_t(i)];
        QListWidgetItem *item = m_customization->item(i);
        // Captions and check marks are refreshed each time, even when the items are kept.
        item->setText(c.caption());
        item->setCheckState(c.isVisible() ? Qt::Checked : Qt::Unchecked);
    }
}

} // namespace ui
