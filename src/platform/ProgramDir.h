#pragma once

#include <QString>

namespace platform {

// The folder the program's files live in (database.txt, rapor/, ini/, baglanti.ini): the
// executable's folder, unless a test has named another. Below the windows, so that the data
// module reads its files from the same place the windows do.
QString programDir();
void setProgramDir(const QString &dir);

} // namespace platform
