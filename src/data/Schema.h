#pragma once

#include "platform/db/Connection.h"

#include <QStringList>

namespace dorvika {

// The text of schema.sql, compiled into the program.
extern const char *const schemaSqlText;

// Makes a new database at params.database with the tables, generators, rules and seed rows,
// marked with the program's schema version. Refuses a local file that already exists; a
// failure part-way leaves no database behind.
void createDatabase(const db::ConnectParams &params);
// The same from another schema text (an older schema, for tests of the upgrade); such a
// database gets no version record.
void createDatabase(const db::ConnectParams &params, const QString &schemaText);

// Every way the attached database differs from what the program needs, one line each in
// Turkish and English: its version, then each table, column (type, nullability, default,
// position), index (keys, direction), constraint, generator and rule (trigger, procedure,
// function, view: their source) that is missing, extra or defined otherwise than schema.sql
// makes it, then missing seed rows. Empty when it is exactly right.
QStringList checkDatabase(db::Connection &connection);

} // namespace dorvika
