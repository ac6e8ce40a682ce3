#pragma once

#include "platform/db/Connection.h"

#include <QStringList>

namespace dorvika {

// The text of schema.sql, compiled into the program.
extern const char *const schemaSqlText;

// Makes a new database at params.database with the tables, generators, rules and seed rows.
// Refuses a local file that already exists; a failure part-way leaves no database behind.
void createDatabase(const db::ConnectParams &params);

// Everything the program needs that the attached database lacks: tables, columns, generators,
// indexes, rules (triggers, procedures, functions) and seed rows. Empty when complete.
QStringList checkDatabase(db::Connection &connection);

} // namespace dorvika
