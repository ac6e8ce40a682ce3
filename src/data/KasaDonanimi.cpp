/*
 * Appends "/kasa.ini" to the given program folder; nothing is checked or created.
 */
#include "data/KasaDonanimi.h"

QString tillHardwareSettingsFile(const QString &programDir)
{
    return programDir + QStringLiteral("/kasa.ini");
}
