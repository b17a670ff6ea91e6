/*
 * Writes small text files and symbolic links under a temporary folder in the layout Linux uses for
 * /sys and /proc. Device numbers come from a stat of real device nodes, so the tty, driver and
 * process entries made for one device agree with each other. The driver list is kept in memory and
 * written out whole after a change. Add a process before its open files, since the links need its
 * fd folder.
 */
#include "FakeSystemTree.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <sys/stat.h>
#include <sys/types.h>
#ifdef __linux__
#include <sys/sysmacros.h>
#endif

namespace {

bool numbersOf(const QString &device, quint64 *majorNumber, quint64 *minorNumber)
{
    // st_rdev is the number of the device node itself; st_dev would be that of the file system
    // holding it. On failure the outputs stay as the caller set them.
    struct stat status;
    if (::stat(QFile::encodeName(device).constData(), &status) != 0)
        return false;
    *majorNumber = major(status.st_rdev);
    *minorNumber = minor(status.st_rdev);
    return true;
}

} // namespace

FakeSystemTree::FakeSystemTree()
{
    QDir(dir.path()).mkpath(QStringLiteral("sys/class/tty"));
    QDir(dir.path()).mkpath(QStringLiteral("proc"));
}

void FakeSystemTree::write(const QString &relative, const QByteArray &text)
{
    // Missing parent folders are made here, and a second write to the same path replaces the
    // first.
    const QString path = dir.filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text);
}

void FakeSystemTree::setConsole(const QString &active)
{
    write(QStringLiteral("sys/class/tty/console/active"), active.toLatin1() + '\n');
}

void FakeSystemTree::addTerminalDriver(const QString &device)
{
    quint64 majorNumber = 0;
    quint64 minorNumber = 0;
    // A driver listed already keeps its type.
    if (!numbersOf(device, &majorNumber, &minorNumber)
        || drivers.contains(' ' + QByteArray::number(majorNumber) + " 0-1048575 "))
        return;
    // The spaces around the number in the check above keep major 4 from matching a line for 204.
    drivers += "test driver /dev/test " + QByteArray::number(majorNumber) + " 0-1048575 serial\n";
    write(QStringLiteral("proc/tty/drivers"), drivers);
}

void FakeSystemTree::setPseudoTerminalDriver(const QString &device)
{
    quint64 majorNumber = 0;
    quint64 minorNumber = 0;
    if (!numbersOf(device, &majorNumber, &minorNumber))
        return;
    // An entry already listed as serial changes its type in place; a driver not listed yet is
    // appended below. Calling this again for the same device changes nothing.
    drivers.replace(" " + QByteArray::number(majorNumber) + " 0-1048575 serial",
                    " " + QByteArray::number(majorNumber) + " 0-1048575 pty:slave");
    if (!drivers.contains(' ' + QByteArray::number(majorNumber) + " 0-1048575 "))
        drivers
            += "pty_slave /dev/pts " + QByteArray::number(majorNumber) + " 0-1048575 pty:slave\n";
    write(QStringLiteral("proc/tty/drivers"), drivers);
}

void FakeSystemTree::addTty(const QString &name, const QString &device)
{
    addTerminalDriver(device);
    quint64 majorNumber = 0;
    quint64 minorNumber = 0;
    if (numbersOf(device, &majorNumber, &minorNumber))
        write(QStringLiteral("sys/class/tty/%1/dev").arg(name),
              QByteArray::number(majorNumber) + ':' + QByteArray::number(minorNumber) + '\n');
}

void FakeSystemTree::setActiveTerminal(const QString &name)
{
    write(QStringLiteral("sys/class/tty/tty0/active"), name.toLatin1() + '\n');
}

quint64 FakeSystemTree::ttyNumber(const QString &device)
{
    quint64 majorNumber = 0;
    quint64 minorNumber = 0;
    if (!numbersOf(device, &majorNumber, &minorNumber))
        return 0;
    // The low 8 bits of the minor stay at the bottom, the major starts at bit 8 and the rest of
    // the minor at bit 20. Major 136, minor 3 gives 34816 + 3 = 34819; minor 300 gives 1048576 +
    // 34816 + 44 = 1083436.
    return (minorNumber & 0xff) | (majorNumber << 8) | ((minorNumber & ~quint64(0xff)) << 12);
}

void FakeSystemTree::addProcess(qint64 pid, const QString &name, const QString &terminal)
{
    const QString folder = QStringLiteral("proc/%1/").arg(pid);
    if (!terminal.isEmpty())
        addTerminalDriver(terminal);
    // 0 stands for no controlling terminal, and ttyNumber also gives 0 when the device cannot be
    // read.
    const quint64 tty = terminal.isEmpty() ? 0 : ttyNumber(terminal);
    // pid (comm) state ppid pgrp session tty_nr tpgid ...; a name with spaces and parentheses is
    // what the reader must cope with.
    write(folder + QStringLiteral("stat"),
          QByteArray::number(pid) + " (" + name.toUtf8() + ") S 1 " + QByteArray::number(pid) + ' '
              + QByteArray::number(pid) + ' ' + QByteArray::number(tty)
              + " -1 4194560 0 0 0 0 0 0 0 0 20 0 1 0\n");
    write(folder + QStringLiteral("comm"), name.toUtf8() + '\n');
    QDir(dir.path()).mkpath(folder + QStringLiteral("fd"));
    QDir(dir.path()).mkpath(folder + QStringLiteral("fdinfo"));
}

void FakeSystemTree::addOpenFile(qint64 pid, int fd, const QString &path)
{
    // The link fails if the fd folder does not exist or already holds this number.
    QFile::link(path, dir.filePath(QStringLiteral("proc/%1/fd/%2").arg(pid).arg(fd)));
    write(QStringLiteral("proc/%1/fdinfo/%2").arg(pid).arg(fd), "pos:\t0\nflags:\t02\n");
}

void FakeSystemTree::addPtyMaster(qint64 pid, int fd, const QString &slave)
{
    QFile::link(QStringLiteral("/dev/ptmx"),
                dir.filePath(QStringLiteral("proc/%1/fd/%2").arg(pid).arg(fd)));
    // The link to /dev/ptmx is the same for each master, so tty-index tells which slave belongs to
    // it: /dev/pts/3 gives 3.
    write(QStringLiteral("proc/%1/fdinfo/%2").arg(pid).arg(fd),
          "pos:\t0\nflags:\t02\ntty-index:\t" + QFileInfo(slave).fileName().toLatin1() + '\n');
}
