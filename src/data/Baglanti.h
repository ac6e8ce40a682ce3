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
// A missing file or key keeps the defaults.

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
