/*
 * Reads and writes the connection settings kept beside the program: the login defaults overridden
 * by baglanti.ini's [Baglanti] group, this till's name, and the list of databases in database.txt.
 * The till name path runs from tillNameFor through readTillName, then tillNameFromMachine and
 * writeTillName, which checks the name by reading it back. Every write to baglanti.ini passes
 * through ownerOnly, so the file that may hold the server password is narrowed to its owner.
 */
#include "data/Baglanti.h"

#include "platform/db/DbError.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QSysInfo>
#include <QTextStream>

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
    // Starts from the defaults with no database named; each key missing from the group keeps its
    // default value.
    db::ConnectParams p = defaultConnectParams();
    QSettings ini(connectionSettingsFile(programDir), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Baglanti"));
    p.user = ini.value(QStringLiteral("Kullanici"), p.user).toString();
    p.password = ini.value(QStringLiteral("Sifre"), p.password).toString();
    p.charset = ini.value(QStringLiteral("KarakterSeti"), p.charset).toString();
    return p;
}

QString readTillName(const QString &programDir)
{
    QSettings ini(connectionSettingsFile(programDir), QSettings::IniFormat);
    return ini.value(QStringLiteral("Baglanti/Kasa")).toString().trimmed();
}

bool usesPublicDefaultPassword(const db::ConnectParams &params)
{
    // A local path always gives false, whatever the password is; only a server database compared
    // against the built-in password counts.
    return !db::isLocalPath(params.database) && params.password == defaultConnectParams().password;
}

QString publicDefaultPasswordWarning()
{
    return QStringLiteral("Uyarı: sunucudaki veritabanına herkesin bildiği varsayılan şifreyle bağlanılıyor. "
                          "Sunucuda programın kullanıcısına yeni bir şifre verin ve baglanti.ini dosyasına "
                          "Sifre= olarak yazın.");
}

QString connectionSettingsFile(const QString &programDir)
{
    return programDir + QStringLiteral("/baglanti.ini");
}

namespace {

// Every group and other bit; finding any of them on the file is what triggers
// protectConnectionSettings.
constexpr QFile::Permissions kOthers = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                     | QFile::WriteOther | QFile::ExeOther;

bool ownerOnly(const QString &file)
{
    // Replaces the whole mode, so any group or other bit the file had is dropped; returns false
    // when the mode cannot be set.
    return QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

} // namespace

QString protectConnectionSettings(const QString &programDir)
{
    const QString file = connectionSettingsFile(programDir);
    const QFileInfo info(file);
    // With no file, or a file already closed to others, there is nothing to do and nothing to say.
    if (!info.exists() || !QFile::permissions(file).testAnyFlags(kOthers))
        return {};
    if (ownerOnly(file))
        return {};
    return QStringLiteral("Uyarı: %1 dosyasını başka kullanıcılar da okuyabiliyor; içindeki veritabanı şifresi "
                          "açıkta. Dosyanın sahibi olarak \"chmod 600 baglanti.ini\" komutuyla yalnızca sahibinin "
                          "okuyabileceği hale getirin.")
        .arg(file);
}

QString tillNameProblem(const QString &name, bool required)
{
    // Upper-case only: "k1" and "K-1" are refused, while "K1" passes.
    static const QRegularExpression valid(QStringLiteral("^[A-Z0-9]*$"));
    if (name.isEmpty())
        return required ? QStringLiteral("Sunucudaki veritabanını kullanan her kasanın bir adı olmalıdır "
                                         "(örneğin K1); kasalar aynı sayaçları paylaşırsa birbirini bekler.")
                        : QString();
    // The length is checked before the pattern; a 9-character name such as "KASA12345" is refused
    // even though its characters are allowed.
    if (name.size() > kMaxTillName || !valid.match(name).hasMatch())
        return QStringLiteral("Kasa adı en çok %1 harf ya da rakam olabilir (A-Z, 0-9), örneğin K1.").arg(kMaxTillName);
    return {};
}

QString tillNameFromMachine()
{
    QString name;
    // Only ASCII A-Z and 0-9 survive, so letters such as "Ş" are dropped. For example,
    // "shop-till-12" becomes "SHOPTILL12" and then, keeping the last 8, "OPTILL12".
    for (const QChar c : QSysInfo::machineHostName().toUpper())
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            name += c;
    if (name.isEmpty())
        return QStringLiteral("KASA");
    return name.right(kMaxTillName);
}

bool writeTillName(const QString &programDir, const QString &name)
{
    const QString file = connectionSettingsFile(programDir);
    if (!QFileInfo::exists(file)) {
        // Made owner-only before anything is written into it.
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.close();
    }
    // Narrowed before the settings write as well, so the password lines never sit in a file others
    // can read.
    ownerOnly(file);
    {
        QSettings ini(file, QSettings::IniFormat);
        if (name.isEmpty())
            ini.remove(QStringLiteral("Baglanti/Kasa"));
        else
            ini.setValue(QStringLiteral("Baglanti/Kasa"), name);
        ini.sync();
        if (ini.status() != QSettings::NoError)
            return false;
    }
    // Narrowed again after the write, in case saving gave the file a new mode.
    ownerOnly(file);
    // Success means the name reads back as written; readTillName trims, so a name with surrounding
    // spaces reports false.
    return readTillName(programDir) == name;
}

QString tillNameFor(const QString &programDir, const QString &database, QString *warning)
{
    const QString named = readTillName(programDir);
    // A named till keeps its name, and a local database needs none: the result may be empty there.
    if (!named.isEmpty() || db::isLocalPath(database))
        return named;
    const QString name = tillNameFromMachine();
    // The warning is set only when the write fails and a place for it was given; either way the
    // machine-made name is returned for this run.
    if (!writeTillName(programDir, name) && warning)
        *warning = QStringLiteral("Bu kasanın adı yok ve %1 dosyasına yazılamadı; bu çalışmada \"%2\" adı kullanılıyor. "
                                  "Sunucudaki veritabanını kullanan her kasanın kendi adı olmalıdır: dosyaya "
                                  "[Baglanti] bölümünde Kasa=%2 gibi bir ad yazın ya da Ayarlar penceresinden "
                                  "kasa adı verin.")
                       .arg(connectionSettingsFile(programDir), name);
    return name;
}

namespace {

QString databaseListFile(const QString &programDir)
{
    return programDir + QStringLiteral("/database.txt");
}

} // namespace

QStringList readDatabaseList(const QString &programDir)
{
    QStringList lines;
    QFile file(databaseListFile(programDir));
    // A missing or unreadable file gives an empty list.
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&file);
        while (!in.atEnd()) {
            const QString line = in.readLine().trimmed();
            if (!line.isEmpty())
                lines << line;
        }
    }
    return lines;
}

void writeDatabaseList(const QString &programDir, const QStringList &databases)
{
    const QString txt = databaseListFile(programDir);
    QSaveFile out(txt);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text))
        throw db::DbError(QStringLiteral("database.txt yazılamadı: %1").arg(txt));
    // Ends with a newline; an empty list writes just "\n", which readDatabaseList turns back into
    // an empty list.
    out.write((databases.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    if (!out.commit())
        throw db::DbError(QStringLiteral("database.txt yazılamadı: %1").arg(txt));
}
