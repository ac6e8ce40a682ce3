#pragma once

// Firebird's own backup and restore (gbak), run by the service manager of the engine that
// serves the database: the embedded engine inside this process for a local file, so a backup
// reads the file while this process has it open; the server for "host:/path", and then the
// backup file too is a path on the server.

#include "platform/db/Connection.h"

#include <functional>

namespace db {

// Each line gbak writes as it works ("gbak:writing data for table T_STOK").
using ServiceLines = std::function<void(const QString &line)>;

// Writes a backup of params.database into `backupFile`. Throws DbError with the engine's reason.
void backupDatabase(const ConnectParams &params, const QString &backupFile, const ServiceLines &lines = {});

// Makes a new database at params.database from `backupFile`; never replaces an existing one.
// Throws DbError with the engine's reason (a damaged or foreign file among them).
void restoreDatabase(const ConnectParams &params, const QString &backupFile, const ServiceLines &lines = {});

} // namespace db
