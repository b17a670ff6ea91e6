#include "PortExclusion.h"
#include "PortGuard.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

// What Linux shows in sysfs and procfs. Other Unix systems have neither tree: nothing is read
// there, so nothing is guarded.

namespace {

// The names in a folder, read without looking at what they lead to (QDir would follow every link).
QStringList entriesOf(const QString &path)
{
    QStringList names;
    DIR *folder = ::opendir(QFile::encodeName(path).constData());
    if (!folder)
        return names;
    while (const dirent *entry = ::readdir(folder)) {
        if (entry->d_name[0] != '.')
            names << QFile::decodeName(entry->d_name);
    }
    ::closedir(folder);
    return names;
}

QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(65536);
}

// "4:64\n" as sysfs writes a device's numbers.
QString deviceFromSysfs(const QString &path)
{
    const QList<QByteArray> numbers = readSmallFile(path).trimmed().split(':');
    bool majorOk = false;
    bool minorOk = false;
    if (numbers.size() != 2)
        return QString();
    const quint64 majorNumber = numbers.at(0).toULongLong(&majorOk);
    const quint64 minorNumber = numbers.at(1).toULongLong(&minorOk);
    return majorOk && minorOk ? PortCatalog::characterDevice(majorNumber, minorNumber) : QString();
}

// The devices of the kernel's console: each tty it writes to, the active virtual terminal for
// tty0, and /dev/console itself.
QSet<QString> consoleDevices(const QString &sysfs)
{
    const QString ttys = sysfs + QStringLiteral("/class/tty/");
    QStringList names {QStringLiteral("console")};
    const QList<QByteArray> active
        = readSmallFile(ttys + QStringLiteral("console/active")).simplified().split(' ');
    for (const QByteArray &name : active) {
        if (name.isEmpty())
            continue;
        names << QString::fromLatin1(name);
        if (name == "tty0") {
            const QByteArray vt = readSmallFile(ttys + QStringLiteral("tty0/active")).trimmed();
            if (!vt.isEmpty())
                names << QString::fromLatin1(vt);
        }
    }
    QSet<QString> devices;
    for (const QString &name : qAsConst(names)) {
        // A name with a slash would leave the tty folder.
        if (name.contains(QLatin1Char('/')))
            continue;
        const QString device = deviceFromSysfs(ttys + name + QStringLiteral("/dev"));
        if (!device.isEmpty())
            devices.insert(device);
    }
    return devices;
}

// The major numbers of the terminal drivers, from <procfs>/tty/drivers ("serial /dev/ttyS 4 64-111
// serial"; the name may hold spaces, so the number is counted from the end), each with its type.
// Empty when unknown.
QHash<QString, QByteArray> terminalMajors(const QString &procfs)
{
    QHash<QString, QByteArray> majors;
    const QList<QByteArray> lines
        = readSmallFile(procfs + QStringLiteral("/tty/drivers")).split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 5)
            majors.insert(QString::fromLatin1(fields.at(fields.size() - 3)), fields.last());
    }
    return majors;
}

// A device the search would open: where the kernel shows it, and on which file system it lives.
struct Wanted
{
    QString path;
    dev_t fileSystem = 0;
    // Every container has pseudo-terminals of its own under the same device numbers: a number
    // alone names no pseudo-terminal, only the file does.
    bool ptySlave = false;
};

bool sameFile(const QString &path, dev_t fileSystem)
{
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && status.st_dev == fileSystem;
}

// The controlling terminal in a /proc/PID/stat line: the seventh field, counted after the
// command's name in parentheses (which may itself hold spaces and parentheses).
QString controllingTerminal(const QByteArray &stat)
{
    const int nameEnd = stat.lastIndexOf(')');
    if (nameEnd < 0)
        return QString();
    const QList<QByteArray> fields = stat.mid(nameEnd + 1).simplified().split(' ');
    // state, ppid, pgrp, session, tty_nr
    if (fields.size() < 5)
        return QString();
    bool ok = false;
    const quint64 number = fields.at(4).toULongLong(&ok);
    if (!ok || number == 0)
        return QString();
    return PortCatalog::characterDevice((number >> 8) & 0xfff,
                                        (number & 0xff) | ((number >> 12) & 0xfff00));
}

QString linkTarget(const QString &path)
{
    char target[4096];
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
    return length > 0 ? QFile::decodeName(QByteArray(target, int(length))) : QString();
}

// For an fd open on a pseudo-terminal master: the path of its slave, from the fd's info.
QString ptySlaveOf(const QString &fdInfo)
{
    const QList<QByteArray> lines = readSmallFile(fdInfo).split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("tty-index:"))
            return QStringLiteral("/dev/pts/") + QString::fromLatin1(line.mid(10).trimmed());
    }
    return QString();
}

// Which of `wanted` (by device key) other processes hold.
QHash<QString, QString> heldDevices(const QString &procfs, const QHash<QString, Wanted> &wanted)
{
    QHash<QString, QString> pathToDevice;
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
        pathToDevice.insert(it.value().path, it.key());

    QHash<QString, QString> held;
    const QString self = QString::number(QCoreApplication::applicationPid());
    const QStringList processes = entriesOf(procfs);
    for (const QString &pid : processes) {
        bool numeric = false;
        pid.toULongLong(&numeric);
        if (!numeric || pid == self)
            continue;
        const QString process = procfs + QLatin1Char('/') + pid;
        QSet<QString> devices;
        const QString terminal
            = controllingTerminal(readSmallFile(process + QStringLiteral("/stat")));
        if (!terminal.isEmpty() && wanted.contains(terminal) && !wanted.value(terminal).ptySlave)
            devices.insert(terminal);

        // Open files: readable for the user's own processes, or all of them as root. Only the
        // link's text is read; following it could wait on a dead network file system.
        QSet<QString> masters;
        const QString fds = process + QStringLiteral("/fd");
        const QStringList entries = entriesOf(fds);
        for (const QString &fd : entries) {
            const QString target = linkTarget(fds + QLatin1Char('/') + fd);
            if (target.isEmpty())
                continue;
            const auto device = pathToDevice.constFind(target);
            if (device != pathToDevice.constEnd()) {
                // The same path in another container's /dev is another device.
                if (sameFile(fds + QLatin1Char('/') + fd, wanted.value(device.value()).fileSystem))
                    devices.insert(device.value());
            } else if (QFileInfo(target).fileName() == QLatin1String("ptmx"))
                masters.insert(ptySlaveOf(process + QStringLiteral("/fdinfo/") + fd));
        }
        for (const QString &master : qAsConst(masters)) {
            const auto device = pathToDevice.constFind(master);
            if (device != pathToDevice.constEnd())
                devices.remove(device.value());
        }
        if (devices.isEmpty())
            continue;
        const QString name
            = QString::fromLocal8Bit(readSmallFile(process + QStringLiteral("/comm")).trimmed());
        const QString text = name.isEmpty() ? QStringLiteral("PID %1").arg(pid)
                                            : QStringLiteral("%1, PID %2").arg(name, pid);
        for (const QString &device : qAsConst(devices))
            if (!held.contains(device))
                held.insert(device, text);
    }
    return held;
}

} // namespace

PortProblems PortGuard::check(const CatalogPorts &ports) const
{
    PortProblems problems;
    // Only terminals: a network address or a missing path has no device number, and a device such
    // as /dev/null is open in every shell without being anybody's line.
    const QHash<QString, QByteArray> terminals = terminalMajors(roots.procfs);
    QHash<QString, Wanted> devices;
    for (const CatalogPort &port : ports) {
        if (!port.device.startsWith(QLatin1String("char:")))
            continue;
        const QString majorNumber = port.device.section(QLatin1Char(':'), 1, 1);
        if (!terminals.isEmpty() && !terminals.contains(majorNumber))
            continue;
        Wanted device;
        device.path = QFileInfo(PortExclusion::locationOf(port.name)).canonicalFilePath();
        struct stat status;
        if (::stat(QFile::encodeName(device.path).constData(), &status) != 0)
            continue;
        device.fileSystem = status.st_dev;
        device.ptySlave = terminals.value(majorNumber).startsWith("pty:slave");
        devices.insert(port.device, device);
    }
    if (devices.isEmpty())
        return problems;
    const QSet<QString> console = consoleDevices(roots.sysfs);
    const QHash<QString, QString> held = heldDevices(roots.procfs, devices);
    for (const CatalogPort &port : ports) {
        if (console.contains(port.device)) {
            problems.append({port.name, PortProblem::Console, QString()});
        } else {
            const auto holder = held.constFind(port.device);
            if (holder != held.constEnd())
                problems.append({port.name, PortProblem::HeldByProgram, QString(), holder.value()});
        }
    }
    return problems;
}
