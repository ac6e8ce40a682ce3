#include "data/KasaDonanimi.h"

#include <QSettings>

#include <algorithm>
#include <array>
#include <utility>

namespace {

using Kind = till::PrinterTarget::Kind;

const std::array<std::pair<Kind, const char *>, 5> kKinds{{{Kind::None, "Yok"},
                                                           {Kind::Device, "Aygit"},
                                                           {Kind::Serial, "Seri"},
                                                           {Kind::Tcp, "Ag"},
                                                           {Kind::Cups, "Cups"}}};

Kind kindOf(const QString &text)
{
    for (const auto &[kind, name] : kKinds)
        if (text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return kind;
    return Kind::None;
}

QString nameOf(Kind kind)
{
    for (const auto &[k, name] : kKinds)
        if (k == kind)
            return QString::fromLatin1(name);
    return QStringLiteral("Yok");
}

int columnsWithin(int columns)
{
    return columns == 32 || columns == 48 ? columns : 42;
}

int pulseWithin(int ms)
{
    return std::clamp(ms, 2, 510);
}

bool finish(QSettings &ini)
{
    ini.sync();
    return ini.status() == QSettings::NoError;
}

} // namespace

QString tillHardwareSettingsFile(const QString &programDir)
{
    return programDir + QStringLiteral("/kasa.ini");
}

ReceiptPrinterSettings readReceiptPrinterSettings(const QString &programDir)
{
    ReceiptPrinterSettings s;
    QSettings ini(tillHardwareSettingsFile(programDir), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Yazici"));
    till::PrinterTarget &t = s.target;
    t.kind = kindOf(ini.value(QStringLiteral("Baglanti"), nameOf(t.kind)).toString());
    t.device = ini.value(QStringLiteral("Aygit"), t.device).toString();
    t.serialPort = ini.value(QStringLiteral("SeriPort"), t.serialPort).toString();
    t.baudRate = ini.value(QStringLiteral("Hiz"), t.baudRate).toInt();
    t.host = ini.value(QStringLiteral("Adres"), t.host).toString();
    t.port = std::clamp(ini.value(QStringLiteral("Port"), t.port).toInt(), 1, 65535);
    t.queue = ini.value(QStringLiteral("Kuyruk"), t.queue).toString();
    s.columns = columnsWithin(ini.value(QStringLiteral("Sutun"), s.columns).toInt());
    s.codePage = ini.value(QStringLiteral("KodSayfasi"), s.codePage).toString();
    s.codeTable = std::clamp(ini.value(QStringLiteral("KodTablosu"), s.codeTable).toInt(), 0, 255);
    s.shopLines = ini.value(QStringLiteral("Baslik"), s.shopLines).toStringList();
    s.footer = ini.value(QStringLiteral("AltYazi"), s.footer).toString();
    s.printEachSale = ini.value(QStringLiteral("HerSatista"), s.printEachSale).toBool();
    s.cut = ini.value(QStringLiteral("Kes"), s.cut).toBool();
    return s;
}

CashDrawerSettings readCashDrawerSettings(const QString &programDir)
{
    CashDrawerSettings s;
    QSettings ini(tillHardwareSettingsFile(programDir), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Cekmece"));
    s.enabled = ini.value(QStringLiteral("Acik"), s.enabled).toBool();
    s.pin = ini.value(QStringLiteral("Pin"), s.pin).toInt() == 1 ? 1 : 0;
    s.onMs = pulseWithin(ini.value(QStringLiteral("AcikSure"), s.onMs).toInt());
    s.offMs = pulseWithin(ini.value(QStringLiteral("KapaliSure"), s.offMs).toInt());
    return s;
}

bool writeReceiptPrinterSettings(const QString &programDir, const ReceiptPrinterSettings &s)
{
    QSettings ini(tillHardwareSettingsFile(programDir), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Yazici"));
    const till::PrinterTarget &t = s.target;
    ini.setValue(QStringLiteral("Baglanti"), nameOf(t.kind));
    ini.setValue(QStringLiteral("Aygit"), t.device);
    ini.setValue(QStringLiteral("SeriPort"), t.serialPort);
    ini.setValue(QStringLiteral("Hiz"), t.baudRate);
    ini.setValue(QStringLiteral("Adres"), t.host);
    ini.setValue(QStringLiteral("Port"), t.port);
    ini.setValue(QStringLiteral("Kuyruk"), t.queue);
    ini.setValue(QStringLiteral("Sutun"), columnsWithin(s.columns));
    ini.setValue(QStringLiteral("KodSayfasi"), s.codePage);
    ini.setValue(QStringLiteral("KodTablosu"), s.codeTable);
    ini.setValue(QStringLiteral("Baslik"), s.shopLines);
    ini.setValue(QStringLiteral("AltYazi"), s.footer);
    ini.setValue(QStringLiteral("HerSatista"), s.printEachSale);
    ini.setValue(QStringLiteral("Kes"), s.cut);
    ini.endGroup();
    return finish(ini);
}

bool writeCashDrawerSettings(const QString &programDir, const CashDrawerSettings &s)
{
    QSettings ini(tillHardwareSettingsFile(programDir), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Cekmece"));
    ini.setValue(QStringLiteral("Acik"), s.enabled);
    ini.setValue(QStringLiteral("Pin"), s.pin);
    ini.setValue(QStringLiteral("AcikSure"), pulseWithin(s.onMs));
    ini.setValue(QStringLiteral("KapaliSure"), pulseWithin(s.offMs));
    ini.endGroup();
    return finish(ini);
}
