/*
 * Looks up the user and group of an existing file by path, and hands them to an open file by its
 * descriptor.
 */
#include "FileOwner.h"

#include <QtCore/QFile>
#include <QtCore/QFileDevice>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

FileOwner::Owner FileOwner::of(const QString &path)
{
    struct stat info
    {
    };
    // stat() follows a symbolic link, so the owner reported is that of the file the link leads to.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {true, uint(info.st_uid), uint(info.st_gid)};
}

bool FileOwner::give(QFileDevice &file, const Owner &owner, QString *error)
{
    struct stat now
    {
    };
    if (!owner.known || file.handle() < 0 || ::fstat(file.handle(), &now) != 0
        || (uint(now.st_uid) == owner.user && uint(now.st_gid) == owner.group))
        return true;
    if (::fchown(file.handle(), uid_t(owner.user), gid_t(owner.group)) == 0)
        return true;
    *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}
