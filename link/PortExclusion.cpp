/*
 * Decides whether a port is on the exclusion list by comparing sets of names instead of single
 * strings. The port and each entry are expanded to the name as given, its location and, except on
 * Windows, the path its links lead to; one shared name is enough to exclude. A network port has
 * only its given and canonical names.
 */
#include "PortExclusion.h"

#include "PortAddress.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>

namespace {

// Every name under which a port may be listed or excluded.
QStringList identitiesOf(const QString &port)
{
    // A server's port is no path: it is one port under its name, whatever the case of its scheme
    // and host name.
    if (PortAddress::isNetwork(port))
        return {port, PortAddress::parse(port).canonicalName()};
    // On Unix "ttyS0" gives "ttyS0" and "/dev/ttyS0"; a link adds the path of its target.
    QStringList identities {port};
    const QString location = PortExclusion::locationOf(port);
    if (location != port)
        identities << location;
#ifndef Q_OS_WIN
    const QString canonical = QFileInfo(location).canonicalFilePath();
    // Empty for an unplugged adapter or a dangling link, which then matches only by its written
    // names.
    if (!canonical.isEmpty() && !identities.contains(canonical))
        identities << canonical;
#endif
    return identities;
}

} // namespace

PortExclusion::PortExclusion(const QStringList &ports)
    : entries(ports)
{ }

QString PortExclusion::locationOf(const QString &port)
{
    if (PortAddress::isNetwork(port))
        return port;
#ifdef Q_OS_WIN
    const QString prefix = QStringLiteral("\\\\.\\");
    return port.startsWith(prefix) ? port.mid(prefix.size()) : port;
#else
    // A slash marks a path, which is only tidied: "/dev//ttyS0" becomes "/dev/ttyS0". A bare name
    // is placed under /dev.
    return port.contains(QLatin1Char('/')) ? QDir::cleanPath(port) : QStringLiteral("/dev/") + port;
#endif
}

bool PortExclusion::excludes(const QString &port) const
{
    // Spares the file system lookups when nothing is excluded.
    if (entries.isEmpty())
        return false;
#ifdef Q_OS_WIN
    const Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive; // COM3 and com3 are one port
#else
    const Qt::CaseSensitivity sensitivity = Qt::CaseSensitive;
#endif
    const QStringList identities = identitiesOf(port);
    for (const QString &entry : entries) {
        const QStringList excluded = identitiesOf(entry.trimmed());
        for (const QString &identity : identities) {
            if (excluded.contains(identity, sensitivity))
                return true;
        }
    }
    return false;
}

PortExclusion PortExclusion::fromSettings(const QString &settingsFile, const QStringList &more)
{
    const QSettings settings(settingsFile, QSettings::IniFormat);
    QStringList excluded = settings.value(QLatin1String(SettingsKey)).toStringList();
    // A null QString equals an empty one, so this drops empty entries from the settings; those in
    // `more` are kept as passed.
    excluded.removeAll(QString());
    return PortExclusion(excluded + more);
}
