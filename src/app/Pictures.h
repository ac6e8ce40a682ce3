#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

#include <initializer_list>

class QAbstractButton;

// The program's pictures, drawn at run time so no image files need to ship.
namespace Pictures {

// The main window's image list, by index: 0 stock list, 1 entries, 2 exits, 3 retail,
// 4 reports, 5 parameters, 7 exit, 8 help.
QIcon imageList(int index);
// Tool buttons' pictures: each button gets a square picture of `size` with its short mark on a
// badge of its colour.
struct Mark {
    QAbstractButton *button;
    const char *text;  // UTF-8
    QColor color;
};
void mark(std::initializer_list<Mark> marks, int size);
QPixmap login();
QPixmap busy();

} // namespace Pictures
