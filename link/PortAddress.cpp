#include "PortAddress.h"

#include <QtCore/QUrl>

namespace {

const QString RawPrefix = QStringLiteral("socket://");
const QString TelnetPrefix = QStringLiteral("rfc2217://");

} // namespace

bool PortAddress::isNetwork(const QString &name)
{
    return name.startsWith(RawPrefix, Qt::CaseInsensitive)
        || name.startsWith(TelnetPrefix, Qt::CaseInsensitive);
}

PortAddress PortAddress::parse(const QString &name)
{
    PortAddress address;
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
