#pragma once

#include "PortProblem.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

// Where a running monitor (tarselctl monitor) lets the window and tarselctl reach the chassis it
// holds: a local socket (a named pipe on Windows), never a network address. The monitor listens
// on the first of candidates(); clients try them in order. TARSEL_MONITOR_SOCKET names it for both
// (a second monitor, a test's own folder, the end of an SSH forward).
class MonitorEndpoint
{
public:
    // The file name of the socket inside its folder.
    static const char *socketName();
    // The socket the monitor listens on: TARSEL_MONITOR_SOCKET, else the service's runtime folder
    // ($RUNTIME_DIRECTORY), else the user's runtime folder ($XDG_RUNTIME_DIR); empty when there is
    // none of them.
    static QString listenPath();
    // The sockets a client looks at, in order.
    static QStringList candidates();

    // In the monitor itself: its own search must never reach its own chassis through itself.
    static void disableForThisProcess();
    static bool isDisabled();

    // How a port is compared between the two sides: a serial device by the file it resolves to
    // (a link, "ttyUSB0" and "/dev/ttyUSB0" are one), a network port by its name.
    static QString locationOf(const QString &port);

    // Blocking, on a worker thread: the locations of the ports a running monitor serves, and the
    // socket that answered (empty when none). Every wait is bounded by `msecs`.
    static QStringList servedLocations(QString *socketPath = nullptr, int msecs = 1000);
    // The guard's problems without the ports a monitor serves: those are reached through it.
    static PortProblems withoutServed(const PortProblems &problems);
};
