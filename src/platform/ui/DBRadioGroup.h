#pragma once

#include "platform/ui/FieldBound.h"

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

namespace ui {

// A group of radio buttons bound to a field that stores the chosen item's caption. The item
// whose caption equals the field's text exactly is shown chosen; a text that matches none
// (an empty field among them) leaves no item chosen and itemIndex() -1. Items are laid out in
// columns, filled top to bottom, then left to right.
class DBRadioGroup : public QGroupBox, public FieldBound {
    Q_OBJECT
public:
    explicit DBRadioGroup(QWidget *parent = nullptr);
    explicit DBRadioGroup(const QString &title, QWidget *parent = nullptr);

    void setItems(const QStringList &items);
    const QStringList &items() const { return m_items; }
    void setColumns(int columns);
    int columns() const { return m_columns; }
    QRadioButton *button(int index) const;

    // The chosen item, -1 for none.
    int itemIndex() const;
    // Chooses an item as the user does: the caption is written to the field when bound.
    void setItemIndex(int index);

signals:
    // The user (or setItemIndex) chose another item; not sent when the field is shown again.
    void itemChosen(int index);

private:
    void build();
    void showField();
    void showIndex(int index);
    void choose(int index);

    QButtonGroup *m_group;
    QGridLayout *m_layout;
    QStringList m_items;
    int m_columns = 1;
    int m_shown = -1;
};

} // namespace ui
