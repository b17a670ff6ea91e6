#pragma once

#include <QtCore/QString>

// Where a port's name points: a local serial device, or a port of a serial device server in the
// names serial tools share, "socket://HOST:PORT" (raw TCP: the server forwards the bytes and keeps
// its own line settings) and "rfc2217://HOST:PORT" (telnet with the COM-PORT-OPTION: the program
// sets the line). HOST is a name, an IPv4 address or an IPv6 address in brackets.
struct PortAddress
{
    enum Kind { Local, RawTcp, Rfc2217 };

    Kind kind = Local;
    QString name; // as given
    QString host; // without brackets
    quint16 tcpPort = 0;
    bool valid = true; // false for a network name without a usable host or port

    static PortAddress parse(const QString &name);
    // "socket://host:port" or "rfc2217://[::1]:port", scheme and host in lower case; the name
    // itself for a local port or a malformed one.
    QString canonicalName() const;
    // True for a name of the network kinds, well formed or not: such a name is never a path.
    static bool isNetwork(const QString &name);
};
