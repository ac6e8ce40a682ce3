#pragma once

#include <QString>

namespace ui {

// The folder the program's files live in (database.txt, rapor/, ini/, baglanti.ini): the
// executable's folder, unless a test has named another.
QString programDir();
void setProgramDir(const QString &dir);

} // namespace ui
