#include "FileOwner.h"

#include <QtCore/QFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

FileOwner::Owner FileOwner::of(const QString &path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {true, uint(info.st_uid), uint(info.st_gid)};
}

bool FileOwner::restore(const QString &path, const Owner &owner, QString *error)
{
    const Owner now = of(path);
    if (!owner.known || !now.known || (now.user == owner.user && now.group == owner.group))
        return true;
    if (::chown(QFile::encodeName(path).constData(), uid_t(owner.user), gid_t(owner.group)) == 0)
        return true;
    *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}
