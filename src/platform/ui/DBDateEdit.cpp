#include "platform/ui/DBDateEdit.h"

#include "platform/dataset/DataSource.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>

namespace ui {

namespace {
// QDateEdit cannot be empty; its minimum shows as the blank special value text instead.
const QDate kNullDate(1900, 1, 1);
} // namespace

DBDateEdit::DBDateEdit(QWidget *parent) : QDateEdit(parent), FieldBound(this, &DBDateEdit::showField)
{
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    setMinimumDate(kNullDate);
    setSpecialValueText(QStringLiteral(" "));
    setCalendarPopup(true);
    connect(this, &QDateEdit::dateChanged, this, [this](const QDate &date) {
        if (!m_showing)
            writeDate(date);
    });
    showField();
}

bool DBDateEdit::isNull() const
{
    return date() == kNullDate;
}

void DBDateEdit::clearDate()
{
    setDate(kNullDate);  // written through dateChanged
}

void DBDateEdit::showDate(const QDate &value)
{
    const QScopedValueRollback guard(m_showing, true);
    setDate(value.isValid() && value > kNullDate ? value : kNullDate);
}

void DBDateEdit::showField()
{
    const ds::Field *f = link()->field();
    QDateEdit::setReadOnly(!link()->canModify());
    QDate value;
    if (f && !f->isNull()) {
        try {
            value = f->asDate();
        } catch (...) {
            // A value that is no date shows as none; the box is for date fields.
        }
    }
    showDate(value);
}

void DBDateEdit::writeDate(const QDate &value)
{
    const QDate stored = value == kNullDate ? QDate() : value;
    if (link()->tryWrite([&](ds::Field &f) { f.setAsDate(stored); }) != FieldLink::WriteResult::Written)
        showField();
}

void DBDateEdit::stepBy(int steps)
{
    if (isNull() && !isReadOnly()) {
        setDate(QDate::currentDate());
        return;
    }
    QDateEdit::stepBy(steps);
}

void DBDateEdit::keyPressEvent(QKeyEvent *event)
{
    const bool erase = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    const QLineEdit *edit = lineEdit();
    if (erase && !isReadOnly() && !isNull() && edit->hasSelectedText()
        && edit->selectedText().size() == edit->text().size()) {
        clearDate();
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

void DBDateEdit::mousePressEvent(QMouseEvent *event)
{
    QDateEdit::mousePressEvent(event);
    // An empty box opens its calendar on this month, not on the stand-in minimum date.
    if (isNull())
        if (QCalendarWidget *calendar = calendarWidget(); calendar && calendar->isVisible())
            calendar->setCurrentPage(QDate::currentDate().year(), QDate::currentDate().month());
}

} // namespace ui
