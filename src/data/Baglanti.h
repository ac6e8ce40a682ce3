#pragma once

// How the program connects to its database.
//
// The program's own database user unless the settings name another. A database belongs to the
// user that made it, so databases are made with this user too: through the embedded engine no
// other user may read the tables. Text goes over the connection in the shop's Turkish code page.
//
// The settings live beside the program, in "baglanti.ini":
//   [Baglanti]
//   Kullanici=...      database user
//   Sifre=...          its password
//   KarakterSeti=...   connection character set
//   Kasa=...           this till's name, when several tills share one database
// A missing file or key keeps the defaults. The file may hold the server password: the program
// keeps it readable by its owner only (mode 0600) wherever it writes it or may change its mode.

#include "platform/db/Connection.h"

// The default connection to `database`: user "NPQOVW", its password, character set WIN1254.
db::ConnectParams defaultConnectParams(const QString &database = QString());

// The defaults overridden by the program folder's baglanti.ini (no database named).
db::ConnectParams readConnectionSettings(const QString &programDir);

// This till's name (the "Kasa" key), trimmed; empty when the program is the only till.
QString readTillName(const QString &programDir);
// True when the connection goes to a server with the built-in password. The embedded engine
// checks no password, but on a server it is the only lock, and the built-in one is the same in
// every install: a server install chooses its own (Sifre= in baglanti.ini).
bool usesPublicDefaultPassword(const db::ConnectParams &params);
// What the shop owner is told about it.
QString publicDefaultPasswordWarning();

// The databases the program may open, from the program folder's database.txt: one path a line,
// trimmed, blank lines skipped; the first is the one opened. Empty when there is no such file.
QStringList readDatabaseList(const QString &programDir);
// Writes database.txt with `databases`, one a line, replacing the file whole (a failure leaves
// the old file). Throws db::DbError ("database.txt yazılamadı: <file>") when it cannot.
void writeDatabaseList(const QString &programDir, const QStringList &databases);

// The settings file's full name in the program folder.
QString connectionSettingsFile(const QString &programDir);
// Makes baglanti.ini readable and writable by its owner only when others may read or write it.
// Returns what the shop owner is told when that cannot be done (the file is another user's),
// empty otherwise (also when there is no such file).
QString protectConnectionSettings(const QString &programDir);

// The longest till name: a number drawn in its series ("K1-P-17") must fit a 20-character column.
constexpr int kMaxTillName = 8;
// Why `name` cannot be a till name, empty when it can: letters and digits (A-Z, 0-9), at most
// kMaxTillName of them. An empty name is refused only where `required`.
QString tillNameProblem(const QString &name, bool required);
// A till name made from this machine's name: its letters and digits, upper-cased, the last
// kMaxTillName of them (machines of one shop often differ only at the end); "KASA" when none.
QString tillNameFromMachine();
// Writes `name` as this till's name (Kasa=; an empty name removes the key) into baglanti.ini,
// owner-only. Returns false when the file cannot be written.
bool writeTillName(const QString &programDir, const QString &name);
// The till's name for a connection to `database`. On a server every till needs a series of its
// own (tills sharing the settings row's counters would wait for each other): a till without a
// name takes one from its machine's name and keeps it in baglanti.ini. `warning` receives what
// the shop owner is told when it could not be kept there (the name still holds for this run).
QString tillNameFor(const QString &programDir, const QString &database, QString *warning);
