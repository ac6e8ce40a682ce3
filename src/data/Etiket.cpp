/*
 * Checks the label layout and keeps it in the Etiket group of the till's hardware settings file.
 * Reading starts from the struct defaults and replaces a field only when its key parses as a
 * number; it falls back to all defaults if the result fails problem(). Writing refuses settings
 * that fail problem() before it opens the file, and reports a file that could not be written.
 * Reading and writing share one key list, whose order ties each key to one field.
 */
#include "data/Etiket.h"

#include "data/KasaDonanimi.h"
#include "platform/dataset/Refusal.h"

#include <QSettings>

namespace {

// A4 size in millimetres. The fit check allows a millionth of a millimetre over, so a layout that
// fills the page exactly still passes.
constexpr double kA4Width = 210, kA4Height = 297;
// The smallest label that holds a name, a price and a readable barcode.
constexpr double kMinWidth = 30, kMinHeight = 20;

// Order matters: reading pairs these keys with fields by index, and writing pairs them with the
// values array, so a key can move only together with its field in both places.
const char *const kKeys[] = {"A4Sutun", "A4Satir", "A4Genislik", "A4Yukseklik", "A4SolBosluk",
                             "A4UstBosluk", "A4SutunAraligi", "A4SatirAraligi", "YaziciGenislik", "YaziciYukseklik"};

} // namespace

QString LabelSheet::problem() const
{
    if (across < 1 || down < 1)
        return QStringLiteral("Etiket sayfasında en az bir sütun ve bir satır olmalıdır.");
    if (width < kMinWidth || height < kMinHeight)
        return QStringLiteral("Etiket en az %1 × %2 mm olmalıdır.").arg(kMinWidth).arg(kMinHeight);
    if (marginLeft < 0 || marginTop < 0 || gapAcross < 0 || gapDown < 0)
        return QStringLiteral("Etiket sayfasının boşlukları eksi olamaz.");
    // With the defaults, 3 labels of 70 mm with no gaps take 210 mm across, and 0.5 + 8 × 37 =
    // 296.5 mm down, so they fit.
    if (marginLeft + across * width + (across - 1) * gapAcross > kA4Width + 1e-6
        || marginTop + down * height + (down - 1) * gapDown > kA4Height + 1e-6)
        return QStringLiteral("Etiketler A4 sayfasına sığmıyor; sütun, satır ya da ölçüleri küçültün.");
    return {};
}

QString LabelSettings::problem() const
{
    if (const QString p = sheet.problem(); !p.isEmpty())
        return p;
    if (printerWidth < kMinWidth || printerHeight < kMinHeight)
        return QStringLiteral("Etiket yazıcısının etiketi en az %1 × %2 mm olmalıdır.").arg(kMinWidth).arg(kMinHeight);
    return {};
}

LabelSettings readLabelSettings(const QString &programDir)
{
    QSettings ini(tillHardwareSettingsFile(programDir), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Etiket"));
    LabelSettings s;
    LabelSheet &l = s.sheet;
    auto number = [&](const char *key, auto &into) {
        bool ok = false;
        // A comma is read as a decimal point, so "37,5" gives 37.5; an empty or unparsable value
        // leaves the default. The cast truncates integer fields, so "3.9" gives 3 labels.
        const double v = ini.value(QLatin1String(key)).toString().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (ok)
            into = static_cast<std::remove_reference_t<decltype(into)>>(v);
    };
    number(kKeys[0], l.across);
    number(kKeys[1], l.down);
    number(kKeys[2], l.width);
    number(kKeys[3], l.height);
    number(kKeys[4], l.marginLeft);
    number(kKeys[5], l.marginTop);
    number(kKeys[6], l.gapAcross);
    number(kKeys[7], l.gapDown);
    number(kKeys[8], s.printerWidth);
    number(kKeys[9], s.printerHeight);
    s.toPrinter = ini.value(QStringLiteral("Hedef")).toString() == QLatin1String("Yazici");
    // One bad value discards every value read, not only the bad one.
    return s.problem().isEmpty() ? s : LabelSettings{};
}

void writeLabelSettings(const QString &programDir, const LabelSettings &s)
{
    if (const QString problem = s.problem(); !problem.isEmpty())
        throw ds::Refusal(problem);
    QSettings ini(tillHardwareSettingsFile(programDir), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Etiket"));
    const LabelSheet &l = s.sheet;
    const double values[] = {double(l.across), double(l.down), l.width, l.height, l.marginLeft,
                             l.marginTop, l.gapAcross, l.gapDown, s.printerWidth, s.printerHeight};
    for (std::size_t i = 0; i < std::size(values); ++i)
        ini.setValue(QLatin1String(kKeys[i]), QString::number(values[i]));
    ini.setValue(QStringLiteral("Hedef"), s.toPrinter ? QStringLiteral("Yazici") : QStringLiteral("A4"));
    ini.endGroup();
    ini.sync();
    // sync() flushes the file, so status() can report a write that failed, such as a read-only
    // program folder.
    if (ini.status() != QSettings::NoError)
        throw ds::Refusal(QStringLiteral("Etiket ayarları %1 dosyasına yazılamadı; program klasörünün yazma iznini "
                                         "denetleyin.")
                              .arg(ini.fileName()));
}
