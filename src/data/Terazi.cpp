/*
 * Reads and writes the scale barcode layout in the Terazi group of the till hardware settings file
 * in the program folder. Prefix lists are stored as comma-joined text and split again when read.
 * Reading returns a default layout whenever the stored values fail the layout's own check. Writing
 * refuses such a layout before touching the file and reports a file that could not be written.
 */
#include "data/Terazi.h"

#include "data/KasaDonanimi.h"
#include "platform/dataset/Refusal.h"

#include <QRegularExpression>
#include <QSettings>

QStringList prefixList(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    // Any run of commas, semicolons or whitespace separates prefixes, so "20, 21;22" gives 20, 21
    // and 22. SkipEmptyParts drops the empty pieces a leading or trailing separator would leave.
    return text.split(separators, Qt::SkipEmptyParts);
}

barcode::ScaleLayout readScaleSettings(const QString &programDir)
{
    QSettings ini(tillHardwareSettingsFile(programDir), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Terazi"));
    barcode::ScaleLayout l;
    if (ini.contains(QStringLiteral("GramajOnekleri")))
        l.weightPrefixes = prefixList(ini.value(QStringLiteral("GramajOnekleri")).toStringList().join(QLatin1Char(',')));
    if (ini.contains(QStringLiteral("FiyatOnekleri")))
        l.pricePrefixes = prefixList(ini.value(QStringLiteral("FiyatOnekleri")).toStringList().join(QLatin1Char(',')));
    bool ok = false;
    const int digits = ini.value(QStringLiteral("UrunHaneSayisi")).toInt(&ok);
    // A missing or non-numeric digit count leaves the layout's default in place.
    if (ok)
        l.articleDigits = digits;
    // One bad value discards all three values that were read, not just the bad one.
    return l.problem().isEmpty() ? l : barcode::ScaleLayout{};
}

void writeScaleSettings(const QString &programDir, const barcode::ScaleLayout &layout)
{
    if (const QString problem = layout.problem(); !problem.isEmpty())
        throw ds::Refusal(problem);
    QSettings ini(tillHardwareSettingsFile(programDir), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Terazi"));
    // Written as one text, so that a single prefix does not read back as a plain value.
    ini.setValue(QStringLiteral("GramajOnekleri"), layout.weightPrefixes.join(QLatin1Char(',')));
    ini.setValue(QStringLiteral("FiyatOnekleri"), layout.pricePrefixes.join(QLatin1Char(',')));
    ini.setValue(QStringLiteral("UrunHaneSayisi"), layout.articleDigits);
    ini.endGroup();
    // Syncing here makes the status below reflect whether the file was actually written.
    ini.sync();
    if (ini.status() != QSettings::NoError)
        throw ds::Refusal(QStringLiteral("Terazi ayarları %1 dosyasına yazılamadı; program klasörünün yazma iznini "
                                         "denetleyin.")
                              .arg(ini.fileName()));
}
