#pragma once

// The default database and the first start of an installed program.
//
// The default database is the first line of database.txt in the settings folder
// (platform::programDir()); without one, DORVIKA.FDB in the data folder: data/DORVIKA.FDB in a
// portable folder, DORVIKA.FDB in the user's data folder when installed.

#include <QString>

namespace dorvika {

// The database the program and dorvika-db use when none is named.
QString defaultDatabase();

// An installed program's first start: with no database.txt in the user's settings folder, makes
// the database in the data folder (schema, rules, seed rows), its backups folder, the settings
// folder with ini/, and database.txt naming the database. Returns what the user is told about it
// (Turkish), empty when there was nothing to do (portable, or already set up). Throws
// db::DbError when a folder or the database cannot be made.
QString setUpUserFolders();

} // namespace dorvika
