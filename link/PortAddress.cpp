/*
 * Splits a port name into kind, host and TCP port, and rebuilds one spelling from those parts.
 * parse() never fails outright: a malformed network name keeps its kind but has `valid` false and
 * port 0.
 */
#include "PortAddress.h"

#include <QtCore/QUrl>

namespace {

const QString RawPrefix = QStringLiteral("socket://");
const QString TelnetPrefix = QStringLiteral("rfc2217://");

} // namespace

QString PortAddress::canonicalName() const
{
    if (kind == Local || !valid)
        return name;
    const QString scheme = kind == RawTcp ? QStringLiteral("socket") : QStringLiteral("rfc2217");
    // An IPv6 host is stored without brackets, so they are put back here; otherwise its colons
    // would run into the port's.
    const QString shownHost
        = host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(host) : host.toLower();
    return QStringLiteral("%1://%2:%3").arg(scheme, shownHost).arg(tcpPort);
}

bool PortAddress::isNetwork(const QString &name)
{
    return name.startsWith(RawPrefix, Qt::CaseInsensitive)
        || name.startsWith(TelnetPrefix, Qt::CaseInsensitive);
}

PortAddress PortAddress::parse(const QString &name)
{
    PortAddress address;
    address.name = name;
    // A local name stays valid, with an empty host and port 0.
    if (!isNetwork(name))
        return address;
    address.kind = name.startsWith(RawPrefix, Qt::CaseInsensitive) ? RawTcp : Rfc2217;
    const QString rest
        = name.mid(address.kind == RawTcp ? RawPrefix.size() : TelnetPrefix.size()).trimmed();
    // QUrl knows the bracketed IPv6 form; "x://" gives it a scheme to hang the authority on.
    const QUrl url(QStringLiteral("x://") + rest, QUrl::StrictMode);
    const int tcpPort = url.port(-1);
    address.host = url.host();
    address.valid = url.isValid() && !address.host.isEmpty() && tcpPort > 0
        && (url.path().isEmpty() || url.path() == QLatin1String("/")) && !url.hasQuery()
        && url.userInfo().isEmpty();
    address.tcpPort = address.valid ? quint16(tcpPort) : 0;
    return address;
}
