#include "platform/ui/DBComboBox.h"

#include "platform/dataset/DataSource.h"

#include <QLineEdit>
#include <QScopedValueRollback>

namespace ui {

DBComboBox::DBComboBox(QWidget *parent) : QComboBox(parent), FieldBound(this, &DBComboBox::showField)
{
    setEditable(true);
    // The list is fixed: Enter must not add what was typed to it.
    setInsertPolicy(QComboBox::NoInsert);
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

void DBComboBox::setItems(const QStringList &items)
{
    const QScopedValueRollback guard(m_showing, true);
    clear();
    addItems(items);
    showField();
}

void DBComboBox::showField()
{
    const QScopedValueRollback guard(m_showing, true);
    const ds::Field *f = link()->field();
    const QString text = f ? f->editText() : QString();
    if (isEditable()) {
        if (QLineEdit *edit = lineEdit())
            edit->setReadOnly(!link()->canModify());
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
    if (link()->tryWrite([&](ds::Field &f) { f.setEditText(text); }) != FieldLink::WriteResult::Written)
        showField();
}

} // namespace ui
