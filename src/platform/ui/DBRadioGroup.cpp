/*
 * Builds radio buttons from a list of captions and keeps the checked one equal to the bound
 * field's text. build replaces all buttons whenever the items or the column count change, then
 * showField maps the field's asString to a caption index through showIndex. choose, reached from a
 * user click through idClicked or from setItemIndex, writes the caption to the field first and
 * only when the write succeeds records the index in m_shown and emits itemChosen. m_shown is the
 * index on screen, so choosing it again does nothing.
 */
#include "platform/ui/DBRadioGroup.h"

#include "platform/dataset/DataSource.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

#include <algorithm>

namespace ui {

// Delegates to the titled constructor with an empty title.
DBRadioGroup::DBRadioGroup(QWidget *parent) : DBRadioGroup(QString(), parent)
{
}

DBRadioGroup::DBRadioGroup(const QString &title, QWidget *parent)
    : QGroupBox(title, parent), FieldBound(this, &DBRadioGroup::showField), m_group(new QButtonGroup(this)),
      m_layout(new QGridLayout(this))
{
    // idClicked comes from the user only, not from setChecked.
    connect(m_group, &QButtonGroup::idClicked, this, &DBRadioGroup::choose);
}

void DBRadioGroup::setItems(const QStringList &items)
{
    m_items = items;
    build();
}

void DBRadioGroup::setColumns(int columns)
{
    // Clamped to at least one column, which also keeps the division in build from being by zero.
    m_columns = std::max(1, columns);
    build();
}

QRadioButton *DBRadioGroup::button(int index) const
{
    // build gives each button its item index as id, so button(i) is item i; an index with no
    // button yields nullptr.
    return qobject_cast<QRadioButton *>(m_group->button(index));
}

void DBRadioGroup::build()
{
    // Each old button leaves the group before it is deleted, so the new buttons can take ids from
    // 0 again.
    for (QAbstractButton *b : m_group->buttons()) {
        m_group->removeButton(b);
        delete b;
    }
    const int count = int(m_items.size());
    // Rows per column, rounded up: 5 items in 2 columns give (5 + 1) / 2 = 3, items 0 to 2 in
    // column 0 and 3, 4 in column 1. With no items it is 0, hence the max(1, ...) below.
    const int perColumn = (count + m_columns - 1) / m_columns;
    for (int i = 0; i < count; ++i) {
        auto *b = new QRadioButton(m_items[i], this);
        m_group->addButton(b, i);
        m_layout->addWidget(b, i % std::max(1, perColumn), i / std::max(1, perColumn));
    }
    // The new buttons are all unchecked; when unbound showField returns early, so a choice made
    // before the rebuild is lost.
    m_shown = -1;
    showField();
}

int DBRadioGroup::itemIndex() const
{
    return m_shown;
}

void DBRadioGroup::setItemIndex(int index)
{
    // -1 is accepted and clears the choice; any other index outside the items is ignored.
    if (index >= -1 && index < m_items.size())
        choose(index);
}

void DBRadioGroup::showField()
{
    // Unbound, the group keeps whatever was chosen in it.
    if (!link()->dataSource())
        return;
    const ds::Field *f = link()->field();
    // indexOf matches the caption exactly and case-sensitively; no field, from a closed dataset or
    // a missing name, gives -1.
    showIndex(f ? int(m_items.indexOf(f->asString())) : -1);
}

void DBRadioGroup::showIndex(int index)
{
    m_shown = index;
    if (index >= 0) {
        m_group->button(index)->setChecked(true);
    } else if (QAbstractButton *checked = m_group->checkedButton()) {
        // An exclusive group will not let its last checked button go.
        m_group->setExclusive(false);
        checked->setChecked(false);
        m_group->setExclusive(true);
    }
}

void DBRadioGroup::choose(int index)
{
    // Clicking the already checked button still sends idClicked; this ends it with no write and no
    // signal.
    if (index == m_shown)
        return;
    if (link()->dataSource()) {
        // Choosing none writes an empty caption.
        const QString caption = index >= 0 ? m_items[index] : QString();
        if (link()->tryWrite([&](ds::Field &f) { f.setAsString(caption); }) != FieldLink::WriteResult::Written) {
            // The clicked button is already checked by the group; showing the field again checks
            // the one matching the value the field kept, and no itemChosen is sent.
            showField();
            return;
        }
    }
    // Unbound, the choice lives only here and in the checked button.
    showIndex(index);
    emit itemChosen(index);
}

} // namespace ui
