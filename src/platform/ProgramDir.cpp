#include "platform/ProgramDir.h"

#include <QCoreApplication>

namespace platform {

namespace {
QString &overrideDir()
{
    static QString dir;
    return dir;
}
} // namespace

QString programDir()
{
    return overrideDir().isEmpty() ? QCoreApplication::applicationDirPath() : overrideDir();
}

void setProgramDir(const QString &dir)
{
    overrideDir() = dir;
}

} // namespace platform
