#pragma once

// This till's hardware (receipt printer, cash drawer, scale barcodes, price labels) differs from
// till to till, so its settings live beside the program in "kasa.ini", never in the shared
// database. Each part keeps its own group in the file ([Yazici], [Cekmece], [Terazi], [Etiket]);
// a missing file or key keeps that part's defaults.

#include <QString>

// The settings file's full name in the program folder.
QString tillHardwareSettingsFile(const QString &programDir);
