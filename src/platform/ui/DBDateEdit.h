#pragma once

#include "platform/ui/FieldBound.h"

#include <QDateEdit>

namespace ui {

// A date box bound to a date field, in the Turkish short form "dd.MM.yyyy", with a calendar.
// An empty field shows an empty box. Every date the user sets (typing, arrows, calendar) is
// written at once, starting the edit. Delete or Backspace with the whole text selected empties
// the field; an arrow key in an empty box starts from today.
class DBDateEdit : public QDateEdit, public FieldBound {
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget *parent = nullptr);

    using FieldBound::setReadOnly;
    // The box shows no date.
    bool isNull() const;
    // Empties the box and the field, as the user would.
    void clearDate();

    void stepBy(int steps) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void showField();
    void writeDate(const QDate &date);
    void showDate(const QDate &date);

    bool m_showing = false;
};

} // namespace ui
