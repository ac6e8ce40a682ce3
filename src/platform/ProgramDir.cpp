/*
 * Decides where settings, data and report templates are read and written: a test's override folder
 * first, then the portable layout, then the user's standard configuration and data folders.
 * templateFile and templateSavePath build on dataDir to read installed templates yet write edited
 * ones only under the user's data folder.
 */
#include "platform/ProgramDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

namespace {
QString &overrideDir()
{
    // A function-local static, so the override exists before any caller asks, whatever the order
    // of static initialisation.
    static QString dir;
    return dir;
}

QString exeDir()
{
    return QCoreApplication::applicationDirPath();
}

// The generic locations, so that the folders are "dorvika" whatever the organisation name.
QString userFolder(QStandardPaths::StandardLocation where)
{
    return QStandardPaths::writableLocation(where) + QStringLiteral("/dorvika");
}

// Installed templates: <prefix>/share/dorvika/rapor for <prefix>/bin/dorvika.
QString installedTemplateDir()
{
    return QDir::cleanPath(exeDir() + QStringLiteral("/../share/dorvika/rapor"));
}
} // namespace

bool isPortable()
{
    // A test's override counts as portable, so it keeps every file in that one folder.
    return !overrideDir().isEmpty() || QFileInfo(exeDir() + QStringLiteral("/database.txt")).isFile();
}

QString programDir()
{
    if (!overrideDir().isEmpty())
        return overrideDir();
    // Settings and data part only in the installed layout; in the portable one both are the
    // executable's folder.
    return isPortable() ? exeDir() : userFolder(QStandardPaths::GenericConfigLocation);
}

QString dataDir()
{
    if (!overrideDir().isEmpty())
        return overrideDir();
    return isPortable() ? exeDir() : userFolder(QStandardPaths::GenericDataLocation);
}

void setProgramDir(const QString &dir)
{
    overrideDir() = dir;
}

QString templateFile(const QString &name)
{
    // For "F_Satis.fr3" when installed, the user's data folder copy under rapor wins if it exists,
    // then share/dorvika/rapor, then rapor beside the executable.
    const QString user = dataDir() + QStringLiteral("/rapor/") + name;
    if (isPortable() || QFileInfo(user).isFile())
        return user;
    for (const QString &dir : {installedTemplateDir(), exeDir() + QStringLiteral("/rapor")}) {
        const QString file = dir + QLatin1Char('/') + name;
        if (QFileInfo(file).isFile())
            return file;
    }
    // With no copy anywhere, the user's path is returned, so a new template is saved where it will
    // be found next time.
    return user;
}

QString templateSavePath(const QString &loadedPath)
{
    // An empty path and the portable layout keep the loaded path unchanged.
    if (loadedPath.isEmpty() || isPortable())
        return loadedPath;
    const QFileInfo info(loadedPath);
    const QString folder = QDir::cleanPath(info.absolutePath());
    // Only the two read-only template folders are redirected; cleanPath makes "bin/../share"
    // compare equal.
    if (folder != installedTemplateDir() && folder != QDir::cleanPath(exeDir() + QStringLiteral("/rapor")))
        return loadedPath;
    const QString userDir = dataDir() + QStringLiteral("/rapor");
    // The user's rapor folder may not exist yet, so it is made before the path is handed back.
    QDir().mkpath(userDir);
    return userDir + QLatin1Char('/') + info.fileName();
}

} // namespace platform
