/*
 * Fills a combo box from every row of a list dataset and keeps its current item in step with a
 * bound field. setListSource watches the list source's row signals, and listChanged marks the list
 * stale and queues a refresh from the event loop; ensureList reads at once instead when no
 * announced row change is still under way. readList stores each row's key as item data and its key
 * text under KeyTextRole, and showField picks the item whose key text equals the field's asString.
 * The m_showing flag separates the box's own filling and setting from the user's choice, which
 * choose writes to the field.
 */
#include "platform/ui/DBLookupComboBox.h"

#include "platform/dataset/DataSource.h"
#include "platform/ui/Application.h"

#include <QScopedValueRollback>

#include <algorithm>

namespace ui {

namespace {
// The key's plain text, which is what is compared with the bound field's.
constexpr int KeyTextRole = Qt::UserRole + 1;
} // namespace

DBLookupComboBox::DBLookupComboBox(QWidget *parent) : QComboBox(parent), FieldBound(this, &DBLookupComboBox::showField)
{
    setEditable(false);
    // activated covers the list; keys and the wheel change the item without it.
    connect(this, &QComboBox::currentIndexChanged, this, &DBLookupComboBox::choose);
    // With no list source yet, readList finds no dataset and leaves the box empty, and the missing
    // field gives index -1.
    showField();
}

void DBLookupComboBox::setListSource(ds::DataSource *source, const QString &keyField, const QString &listField)
{
    // Drops the previous list source's connections, so a replaced source no longer marks this box
    // stale.
    for (const auto &c : m_listConnections)
        disconnect(c);
    m_listConnections.clear();
    m_listSource = source;
    m_keyField = keyField;
    // An empty list field name shows the key field itself, e.g. ("BIRIM", "") lists the BIRIM
    // values.
    m_listField = listField.isEmpty() ? keyField : listField;
    // A new source starts with no change under way; a count left over from the old source would
    // keep ensureList from reading.
    m_listBusy = 0;
    if (source) {
        using S = ds::DataSource;
        // Each "about to" signal raises the count, e.g. rowsAboutToBeRemoved gives 1, and the
        // matching end signal lowers it back to 0.
        const auto begin = [this] { ++m_listBusy; };
        const auto end = [this] {
            // Clamped at 0, so an end signal whose begin came before this connection cannot drive
            // the count negative.
            m_listBusy = std::max(0, m_listBusy - 1);
            listChanged();
        };
        m_listConnections = {
            connect(source, &S::rowsAboutToBeReset, this, begin),
            connect(source, &S::rowsReset, this, end),
            connect(source, &S::rowsAboutToBeInserted, this, begin),
            connect(source, &S::rowsInserted, this, end),
            connect(source, &S::rowsAboutToBeRemoved, this, begin),
            connect(source, &S::rowsRemoved, this, end),
            connect(source, &S::rowChanged, this, &DBLookupComboBox::listChanged),
            connect(source, &S::dataSetChanged, this, &DBLookupComboBox::listChanged),
            connect(source, &QObject::destroyed, this, &DBLookupComboBox::listChanged),
        };
    }
    // Reads the new list now and shows the bound field against it.
    refreshList();
}

ds::DataSource *DBLookupComboBox::listSource() const
{
    return m_listSource;
}

void DBLookupComboBox::listChanged()
{
    if (m_showing)  // our own reading of the list
        return;
    // Marked stale first, so an ensureList before the queued call runs can already read the new
    // rows.
    m_listDirty = true;
    // Not from inside the list dataset's signals: reading on there would nest one change of
    // its rows inside another for whoever else listens.
    if (!m_refreshQueued) {
        m_refreshQueued = true;
        // Queued once; further changes before it runs only set the stale flag again.
        QMetaObject::invokeMethod(this, [this] {
            // From the event loop no change of the list's rows is under way.
            m_refreshQueued = false;
            // From the event loop no begin is waiting for its end, so a count left above zero
            // cannot keep ensureList from reading.
            m_listBusy = 0;
            // ensureList may have read the list meanwhile and cleared the flag; then nothing is
            // left to do.
            if (m_listDirty)
                refreshList();
        }, Qt::QueuedConnection);
    }
}

void DBLookupComboBox::ensureList()
{
    // Reads only when the list is stale, no row change of the list dataset is between its begin
    // and end signals, and the box is not being filled already.
    if (m_listDirty && m_listBusy == 0 && !m_showing)
        readList();
}

void DBLookupComboBox::refreshList()
{
    readList();
    showField();
}

void DBLookupComboBox::readList()
{
    // Held for the whole read: the index changes from clear and addItem do not reach choose, and
    // listChanged ignores signals the read itself raises. The rollback restores the flag even when
    // a row read throws.
    const QScopedValueRollback guard(m_showing, true);
    // Cleared before the early returns, so a closed dataset or a missing field counts as read, an
    // empty list, until the next change.
    m_listDirty = false;
    clear();
    ds::DataSet *d = m_listSource ? m_listSource->dataSet() : nullptr;
    if (!d || !d->isActive())
        return;
    const ds::Field *key = d->findField(m_keyField);
    const ds::Field *shown = d->findField(m_listField);
    // A field with no row index cannot be read by row, so the list stays empty.
    if (!key || !shown || key->index() < 0 || shown->index() < 0)
        return;
    try {
        const int rows = d->recordCount();
        for (int r = 0; r < rows; ++r) {
            const QVariant k = d->rowValue(r, key->index());
            // The item's text is the list field's display text; its data is the raw key value,
            // which choose writes to the field.
            addItem(shown->displayTextOf(d->rowValue(r, shown->index())), k);
            // showField compares the bound field's asString with this text rather than with the
            // stored key value.
            setItemData(count() - 1, key->textOf(k), KeyTextRole);
        }
    } catch (...) {
        // A failing row read keeps the rows read so far and shows the error instead of passing it
        // on.
        Application::reportError(std::current_exception());
    }
}

void DBLookupComboBox::showField()
{
    if (m_showing)
        return;
    // Before the guard is set, since ensureList does not read while m_showing is true.
    ensureList();
    const QScopedValueRollback guard(m_showing, true);
    const ds::Field *f = link()->field();
    // No field, a null value or a value no key text equals gives -1, an empty box.
    setCurrentIndex(f && !f->isNull() ? findData(f->asString(), KeyTextRole, Qt::MatchExactly) : -1);
}

void DBLookupComboBox::showPopup()
{
    // The list is brought up to date even for a box that then refuses to open because the field
    // cannot be written.
    ensureList();
    if (!link()->canModify())
        return;
    QComboBox::showPopup();
}

void DBLookupComboBox::choose(int index)
{
    // A negative index comes from clearing the box or setting it to none; there is nothing to
    // write.
    if (m_showing || index < 0)
        return;
    const QVariant key = itemData(index);
    // Refused or failed: the box shows again the item of the value the field kept, not the item
    // the user picked.
    if (link()->tryWrite([&](ds::Field &f) { f.setValue(key); }) != FieldLink::WriteResult::Written)
        showField();
}

} // namespace ui
