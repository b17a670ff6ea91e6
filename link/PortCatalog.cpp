/*
 * Supplies port names from the system, from a fixed list or from one catalog followed by extra
 * paths, and reduces them to distinct devices. Subclasses only list names; devices() turns each
 * into a key through deviceOf() and keeps the first name for each key. The order of the list
 * therefore decides which name a device is opened by.
 */
#include "PortCatalog.h"

#include "PortAddress.h"
#include "PortExclusion.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtSerialPort/QSerialPortInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/types.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/sysmacros.h>
#endif

namespace {

class SystemPortCatalog : public PortCatalog
{
public:
    QStringList ports() const override
    {
        QStringList names;
        const auto available = QSerialPortInfo::availablePorts();
        for (const QSerialPortInfo &info : available)
            names << info.portName();
        return names;
    }
};

// Asks `first` again on every call, so adapters plugged in later appear, while the extra paths
// stay as given.
class ExtendedPortCatalog : public PortCatalog
{
public:
    ExtendedPortCatalog(std::shared_ptr<const PortCatalog> first, const QStringList &extraPaths)
        : first(std::move(first))
        , extraPaths(extraPaths)
    { }

    QStringList ports() const override { return first->ports() + extraPaths; }

private:
    const std::shared_ptr<const PortCatalog> first;
    const QStringList extraPaths;
};

class FixedPortCatalog : public PortCatalog
{
public:
    explicit FixedPortCatalog(const QStringList &paths)
        : paths(paths)
    { }

    QStringList ports() const override { return paths; }

private:
    const QStringList paths;
};

} // namespace

// On Linux "ttyS0" and "/dev/ttyS0" both give "char:4:64", so only the first is kept, under the
// name "ttyS0".
CatalogPorts PortCatalog::devices() const
{
    CatalogPorts devices;
    QSet<QString> seen;
    const QStringList names = ports();
    for (const QString &name : names) {
        const QString device = deviceOf(name);
        if (seen.contains(device))
            continue;
        seen.insert(device);
        devices.append({name, device});
    }
    return devices;
}

// Tries the most telling identity first: a network name, then a device number, then a resolved
// path, and last the plain location. A name with "://" but an unknown scheme comes back unchanged.
QString PortCatalog::deviceOf(const QString &port)
{
    // A network address (scheme://host:port) names no local device: it is one port under its
    // name, whatever the case of its scheme and host name, as the exclusion list counts it.
    if (port.contains(QLatin1String("://")))
        return PortAddress::parse(port).canonicalName();
    const QString location = PortExclusion::locationOf(port);
#ifdef Q_OS_WIN
    return location.toUpper(); // COM3 and com3 are one port
#else
    struct stat status;
    // stat() follows links, so a link gets its target's numbers. st_rdev is the number of the
    // device itself; st_dev would be that of the file system holding the node.
    if (::stat(QFile::encodeName(location).constData(), &status) == 0 && S_ISCHR(status.st_mode))
        return characterDevice(major(status.st_rdev), minor(status.st_rdev));
    // Not a device (yet): a missing path or a plain file is known by where it leads.
    const QString canonical = QFileInfo(location).canonicalFilePath();
    // The canonical path is empty when nothing exists there, and the location then serves as the
    // key.
    return canonical.isEmpty() ? location : canonical;
#endif
}

QString PortCatalog::characterDevice(quint64 major, quint64 minor)
{
    // PortGuard selects devices by the "char:" prefix and reads the major number between the two
    // colons, so the format must change in both places together.
    return QStringLiteral("char:%1:%2").arg(major).arg(minor);
}

std::shared_ptr<const PortCatalog> PortCatalog::system(const QStringList &extraPaths)
{
    // The system's ports come first, so an extra path to a listed device adds no second entry.
    return followedBy(std::make_shared<SystemPortCatalog>(), extraPaths);
}

std::shared_ptr<const PortCatalog> PortCatalog::followedBy(std::shared_ptr<const PortCatalog> first,
                                                           const QStringList &extraPaths)
{
    return std::make_shared<ExtendedPortCatalog>(std::move(first), extraPaths);
}

std::shared_ptr<const PortCatalog> PortCatalog::fixed(const QStringList &paths)
{
    return std::make_shared<FixedPortCatalog>(paths);
}
