#pragma once

#include <QTableView>

namespace ui {

// The table inside a grid. It hands each key press to the grid first (window key handlers,
// Enter to the next cell) and lets the view have it only when nobody took it. It reads on
// from the model while there is room below the last row: QAbstractItemView only does so when
// the first column is shown, and a grid's first field is often hidden.
class GridView : public QTableView {
    Q_OBJECT
public:
    explicit GridView(QWidget *parent = nullptr);

    using QTableView::edit;
    bool isEditing() const { return state() == EditingState; }

signals:
    // The receiver accepts the event to take the key; it comes ignored.
    void keyPressing(QKeyEvent *event);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void updateGeometries() override;

private:
    void fetchForRoom();

    bool m_fetchQueued = false;
};

} // namespace ui
