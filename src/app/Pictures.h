#pragma once

#include <QIcon>
#include <QPixmap>

// The program's pictures, drawn at run time so no image files need to ship.
namespace Pictures {

// The main window's image list, by index: 0 stock list, 1 entries, 2 exits, 3 retail,
// 4 reports, 5 parameters, 7 exit, 8 help.
QIcon imageList(int index);
// A square picture of the given size with a short mark on a coloured badge (tool buttons).
QIcon mark(const QString &text, const QColor &color, int size);
QPixmap login();
QPixmap busy();

} // namespace Pictures
