#pragma once

#include <QIcon>
#include <QPixmap>

// The program's pictures, drawn at run time so no image files need to ship.
namespace Pictures {

// The main window's image list, by index: 0 stock list, 1 entries, 2 exits, 3 retail,
// 4 reports, 5 parameters, 7 exit, 8 help.
QIcon imageList(int index);
QPixmap login();
QPixmap busy();

} // namespace Pictures
