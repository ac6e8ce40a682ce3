#pragma once

#include <QString>

namespace platform {

// Where the program's files live.
//
// Portable: database.txt beside the executable (or a folder a test named with setProgramDir).
// Then every file is in that one folder: database.txt, baglanti.ini, ini/, rapor/, log/, and
// by default the database itself under data/.
//
// Installed: no database.txt beside the executable, whose folder may not be writable. The
// settings (database.txt, baglanti.ini, ini/) go to the user's configuration folder
// ($XDG_CONFIG_HOME/dorvika, ~/.config/dorvika), the database, its backups, the log and the
// templates the user edits to the data folder ($XDG_DATA_HOME/dorvika, ~/.local/share/dorvika).
// The installed templates (<prefix>/share/dorvika/rapor) are read, never written.
//
// Below the windows, so that the data module reads its files from the same place the windows do.

// True in the portable layout.
bool isPortable();
// The settings folder: the portable folder, or the user's configuration folder.
QString programDir();
// The data folder: the portable folder, or the user's data folder.
QString dataDir();
// Names the portable folder (tests); an empty name goes back to the executable's folder.
void setProgramDir(const QString &dir);

// The template `name` (e.g. "F_Satis.fr3") to read: the user's copy in dataDir()/rapor when there
// is one, else the installed one, else the copy beside the executable. The user's path when none
// exists anywhere.
QString templateFile(const QString &name);
// Where an edited template loaded from `loadedPath` is saved: the same file unless it is an
// installed one (read-only), then the user's copy in dataDir()/rapor.
QString templateSavePath(const QString &loadedPath);

} // namespace platform
