/*
 * Keeps a check box and a field's text in step. showField ticks the box when the field equals the
 * ticked text, and a user click writes the matching text.
 */
#include "platform/ui/DBCheckBox.h"

#include "platform/dataset/DataSource.h"

namespace ui {

DBCheckBox::DBCheckBox(QWidget *parent) : DBCheckBox(QString(), parent)
{
}

DBCheckBox::DBCheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent), FieldBound(this, &DBCheckBox::showField)
{
    // clicked comes from the user only (mouse, space), not from setChecked.
    connect(this, &QCheckBox::clicked, this, &DBCheckBox::userClicked);
    showField();
}

void DBCheckBox::setValues(const QString &checked, const QString &unchecked)
{
    m_checked = checked;
    m_unchecked = unchecked;
    showField();
}

void DBCheckBox::showField()
{
    const ds::Field *f = link()->field();
    setChecked(f && f->asString() == m_checked);
}

void DBCheckBox::userClicked(bool checked)
{
    const QString &text = checked ? m_checked : m_unchecked;
    // Any result other than Written puts the box back to what the field holds, undoing the click
    // the field did not take.
    if (link()->tryWrite([&](ds::Field &f) { f.setAsString(text); }) != FieldLink::WriteResult::Written)
        showField();
}

} // namespace ui
