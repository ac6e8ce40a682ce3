#pragma once

#include <QWidget>

namespace ui {

class Grid;

// The strip under a grid's rows that shows the columns' summaries, each under its column.
class GridFooter : public QWidget {
    Q_OBJECT
public:
    explicit GridFooter(Grid &grid, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Grid &m_grid;
};

} // namespace ui
