#pragma once

// Connection settings beside the program, in "baglanti.ini":
//   [Baglanti]
//   Kullanici=...      database user
//   Sifre=...          its password
//   KarakterSeti=...   connection character set
// A missing file or key keeps the program's defaults (db::ConnectParams).

#include "platform/db/Connection.h"

db::ConnectParams readConnectionSettings(const QString &programDir);
