#pragma once

#include <QWidget>

#include <initializer_list>

class QToolButton;

namespace ds {
class DataSet;
}

namespace ui {

// A record navigator for the small list windows: one button per dataset operation, named
// "nav" + the operation (navFirst, navInsert, ...). Delete asks before it removes the row.
class Navigator : public QWidget {
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };

    explicit Navigator(QWidget *parent = nullptr);
    void setup(ds::DataSet *dataSet, std::initializer_list<Button> buttons);
    QToolButton *button(Button b) const;

private:
    void run(Button b);
    ds::DataSet *m_ds = nullptr;
    QToolButton *m_buttons[Refresh + 1] = {};
};

} // namespace ui
