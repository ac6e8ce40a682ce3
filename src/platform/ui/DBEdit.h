#pragma once

#include "platform/ui/FieldBound.h"

#include <QLineEdit>

namespace ui {

// A text box bound to a field. It shows the field's display text, and its edit text while it has
// the focus ("1.234,50" / "1234,5"); with no open dataset it is empty and read-only.
//
// Typing puts the dataset into edit at the first key. Each change the field can take is written
// at once (through the field's edit text, so "12,5" is 12.5), so a post started from a tool
// button or a function key sees what is on screen. A text the field cannot take yet ("-", "abc"
// for a number) stays in the box unwritten; leaving the box (or Enter) writes it, and the
// field's error is shown in the error box. The box then keeps the text, selected, and takes the
// focus back, so the user can correct it; the field keeps its last good value meanwhile.
// Moving to another row or cancelling shows the field again and drops an unwritten text.
class DBEdit : public QLineEdit, public FieldBound {
    Q_OBJECT
public:
    explicit DBEdit(QWidget *parent = nullptr);

    using FieldBound::setReadOnly;
    // Upper-cases what is typed by Turkish rules (i -> İ, ı -> I).
    void setTurkishUpperCase(bool on);
    bool turkishUpperCase() const;
    // Typed text the field has not taken yet.
    bool hasUnwrittenText() const { return m_unwritten; }

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void rebinding(ds::DataSource *previous, ds::DataSource *next) override;
    void showField();
    void userEdited(const QString &text);
    void commit();

    bool m_unwritten = false;
};

} // namespace ui
