#include "data/Baglanti.h"

#include <QSettings>

db::ConnectParams defaultConnectParams(const QString &database)
{
    db::ConnectParams p;
    p.database = database;
    p.user = QStringLiteral("NPQOVW");
    p.password = QStringLiteral("plumbfrog");
    p.charset = QStringLiteral("WIN1254");
    return p;
}

db::ConnectParams readConnectionSettings(const QString &programDir)
{
    db::ConnectParams p = defaultConnectParams();
    QSettings ini(programDir + QStringLiteral("/baglanti.ini"), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Baglanti"));
    p.user = ini.value(QStringLiteral("Kullanici"), p.user).toString();
    p.password = ini.value(QStringLiteral("Sifre"), p.password).toString();
    p.charset = ini.value(QStringLiteral("KarakterSeti"), p.charset).toString();
    return p;
}

QString readTillName(const QString &programDir)
{
    QSettings ini(programDir + QStringLiteral("/baglanti.ini"), QSettings::IniFormat);
    return ini.value(QStringLiteral("Baglanti/Kasa")).toString().trimmed();
}

bool usesPublicDefaultPassword(const db::ConnectParams &params)
{
    return !db::isLocalPath(params.database) && params.password == defaultConnectParams().password;
}

QString publicDefaultPasswordWarning()
{
    return QStringLiteral("Uyarı: sunucudaki veritabanına herkesin bildiği varsayılan şifreyle bağlanılıyor. "
                          "Sunucuda programın kullanıcısına yeni bir şifre verin ve baglanti.ini dosyasına "
                          "Sifre= olarak yazın.");
}
