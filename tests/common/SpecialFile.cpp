/*
 * Makes pipes, device nodes and links to them, and tells later whether a path still is one. For a
 * link kind the real file sits beside it, under the path with ".target" added, and the path itself
 * is the link. Making and checking both split a kind into the same two questions, link or not and
 * pipe or device.
 */
#include "SpecialFile.h"

#include <QtCore/QFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

bool isLink(SpecialFile kind)
{
    return kind == SpecialFile::LinkToFifo || kind == SpecialFile::LinkToDeviceNode;
}

bool isFifo(SpecialFile kind)
{
    return kind == SpecialFile::Fifo || kind == SpecialFile::LinkToFifo;
}

QString targetOf(SpecialFile kind, const QString &path)
{
    return isLink(kind) ? path + QStringLiteral(".target") : path;
}

} // namespace

bool makeSpecialFile(SpecialFile kind, const QString &path, QString *why)
{
    const QByteArray target = QFile::encodeName(targetOf(kind, path));
    bool made = (isFifo(kind) ? ::mkfifo(target.constData(), 0600)
                              : ::mknod(target.constData(), S_IFCHR | 0600, makedev(1, 3)))
        == 0;
    if (made && isLink(kind))
        made = ::symlink(target.constData(), QFile::encodeName(path).constData()) == 0;
    if (!made)
        *why = QString::fromLocal8Bit(std::strerror(errno));
    return made;
}

bool isSpecialFile(SpecialFile kind, const QString &path)
{
    struct stat link
    {
    };
    struct stat target
    {
    };
    const QByteArray name = QFile::encodeName(path);
    // lstat sees the link itself, stat what it leads to; a dangling link fails here.
    if (::lstat(name.constData(), &link) != 0 || ::stat(name.constData(), &target) != 0)
        return false;
    if (isLink(kind) != S_ISLNK(link.st_mode))
        return false;
    return isFifo(kind) ? S_ISFIFO(target.st_mode) : S_ISCHR(target.st_mode);
}
