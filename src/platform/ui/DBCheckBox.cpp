#include "platform/ui/DBCheckBox.h"

#include "platform/dataset/DataSource.h"
#include "platform/ui/FieldLink.h"

namespace ui {

DBCheckBox::DBCheckBox(QWidget *parent) : DBCheckBox(QString(), parent)
{
}

DBCheckBox::DBCheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent), m_link(new FieldLink(this))
{
    connect(m_link, &FieldLink::changed, this, &DBCheckBox::showField);
    // clicked comes from the user only (mouse, space), not from setChecked.
    connect(this, &QCheckBox::clicked, this, &DBCheckBox::userClicked);
    showField();
}

void DBCheckBox::bind(ds::DataSource *source, const QString &fieldName)
{
    m_link->bind(source, fieldName);
}

ds::DataSource *DBCheckBox::dataSource() const
{
    return m_link->dataSource();
}

QString DBCheckBox::fieldName() const
{
    return m_link->fieldName();
}

ds::Field *DBCheckBox::field() const
{
    return m_link->field();
}

void DBCheckBox::setValues(const QString &checked, const QString &unchecked)
{
    m_checked = checked;
    m_unchecked = unchecked;
    showField();
}

void DBCheckBox::setReadOnly(bool readOnly)
{
    m_link->setReadOnly(readOnly);
}

void DBCheckBox::showField()
{
    const ds::Field *f = m_link->field();
    setChecked(f && f->asString() == m_checked);
}

void DBCheckBox::userClicked(bool checked)
{
    const QString &text = checked ? m_checked : m_unchecked;
    if (m_link->tryWrite([&](ds::Field &f) { f.setAsString(text); }) != FieldLink::WriteResult::Written)
        showField();
}

} // namespace ui
