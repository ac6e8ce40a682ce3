#pragma once

// Connection settings beside the program, in "baglanti.ini":
//   [Baglanti]
//   Kullanici=...      database user
//   Sifre=...          its password
//   KarakterSeti=...   connection character set
//   Kasa=...           this till's name, when several tills share one database
// A missing file or key keeps the program's defaults (db::ConnectParams).

#include "platform/db/Connection.h"

db::ConnectParams readConnectionSettings(const QString &programDir);

// This till's name (the "Kasa" key), trimmed; empty when the program is the only till.
QString readTillName(const QString &programDir);
