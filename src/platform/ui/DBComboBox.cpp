#include "platform/ui/DBComboBox.h"

#include "platform/dataset/DataSource.h"
#include "platform/ui/FieldLink.h"

#include <QLineEdit>
#include <QScopedValueRollback>

namespace ui {

DBComboBox::DBComboBox(QWidget *parent) : QComboBox(parent), m_link(new FieldLink(this))
{
    setEditable(true);
    // The list is fixed: Enter must not add what was typed to it.
    setInsertPolicy(QComboBox::NoInsert);
    connect(m_link, &FieldLink::changed, this, &DBComboBox::showField);
    // Whatever changes the box other than showing the field is written: typing, the list,
    // keys and the wheel.
    connect(this, &QComboBox::editTextChanged, this, [this](const QString &text) {
        if (isEditable())
            writeText(text);
    });
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!isEditable())
            writeText(index >= 0 ? itemText(index) : QString());
    });
    showField();
}

void DBComboBox::bind(ds::DataSource *source, const QString &fieldName)
{
    m_link->bind(source, fieldName);
}

ds::DataSource *DBComboBox::dataSource() const
{
    return m_link->dataSource();
}

QString DBComboBox::fieldName() const
{
    return m_link->fieldName();
}

ds::Field *DBComboBox::field() const
{
    return m_link->field();
}

void DBComboBox::setItems(const QStringList &items)
{
    const QScopedValueRollback guard(m_showing, true);
    clear();
    addItems(items);
    showField();
}

void DBComboBox::setReadOnly(bool readOnly)
{
    m_link->setReadOnly(readOnly);
}

void DBComboBox::showField()
{
    const QScopedValueRollback guard(m_showing, true);
    const ds::Field *f = m_link->field();
    const QString text = f ? f->editText() : QString();
    if (isEditable()) {
        if (QLineEdit *edit = lineEdit())
            edit->setReadOnly(!m_link->canModify());
        setCurrentIndex(findText(text, Qt::MatchExactly));
        if (currentText() != text)
            setEditText(text);
    } else {
        setCurrentIndex(findText(text, Qt::MatchExactly));
    }
}

void DBComboBox::writeText(const QString &text)
{
    if (m_showing)
        return;
    if (m_link->tryWrite([&](ds::Field &f) { f.setEditText(text); }) != FieldLink::WriteResult::Written)
        showField();
}

} // namespace ui
