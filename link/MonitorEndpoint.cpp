/*
 * Works out which local socket joins a monitor and its clients, and asks a running monitor which
 * ports it serves. servedLocations() walks through candidates() and stops at the first socket that
 * answers with a port list. withoutServed() puts each held port through locationOf() and drops it
 * from the guard's problems when that list contains it. The disabled flag belongs to the whole
 * process and makes servedLocations() return empty at once.
 */
#include "MonitorEndpoint.h"

#include "PortAddress.h"
#include "PortExclusion.h"
#include "ShareProtocol.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtNetwork/QLocalSocket>
#include <algorithm>
#include <atomic>

namespace {

// Atomic, as worker threads read it while another thread may set it.
std::atomic_bool disabled {false};

QString inFolder(const QString &folder)
{
    return QDir(folder).filePath(QString::fromLatin1(MonitorEndpoint::socketName()));
}

} // namespace

const char *MonitorEndpoint::socketName()
{
    return "tarsel-monitor.socket";
}

QString MonitorEndpoint::listenPath()
{
    const QString named = qEnvironmentVariable("TARSEL_MONITOR_SOCKET");
    if (!named.isEmpty())
        return named;
#ifdef Q_OS_WIN
    // A pipe's name: the system keeps it in its own namespace, open to the user's session.
    return QString::fromLatin1(socketName());
#else
    // systemd's RuntimeDirectory= (the package's unit sets it: /run/tarsel-monitor).
    const QString runtime
        = qEnvironmentVariable("RUNTIME_DIRECTORY").section(QLatin1Char(':'), 0, 0);
    // systemd joins several directories with colons and the first one is taken: "/run/a:/run/b"
    // gives "/run/a".
    if (!runtime.isEmpty())
        return inFolder(runtime);
    // Only a folder that is the user's alone: a socket in a shared folder (/tmp) could be another
    // user's, posing as the monitor.
    const QString user = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!user.isEmpty() && QFileInfo(user).isDir())
        return inFolder(user);
    return QString();
#endif
}

QStringList MonitorEndpoint::candidates()
{
    const QString named = qEnvironmentVariable("TARSEL_MONITOR_SOCKET");
    if (!named.isEmpty())
        return {named};
#ifdef Q_OS_WIN
    return {QString::fromLatin1(socketName())};
#else
    QStringList paths {inFolder(QStringLiteral("/run/tarsel-monitor"))};
    // The user's own runtime folder only when it exists: Qt would otherwise make one in /tmp.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        paths << inFolder(runtime);
    return paths;
#endif
}

void MonitorEndpoint::disableForThisProcess()
{
    disabled = true;
}

bool MonitorEndpoint::isDisabled()
{
    return disabled;
}

QString MonitorEndpoint::locationOf(const QString &port)
{
    const QString location = PortExclusion::locationOf(port);
    if (PortAddress::isNetwork(port))
        return location;
#ifdef Q_OS_WIN
    // Windows device names ignore case, so "com3" and "COM3" must compare equal.
    return location.toUpper();
#else
    const QString canonical = QFileInfo(location).canonicalFilePath();
    // The canonical path is empty when the file does not exist, as for an unplugged adapter; the
    // plain location then stands in.
    return canonical.isEmpty() ? location : canonical;
#endif
}

QStringList MonitorEndpoint::servedLocations(QString *socketPath, int msecs)
{
    if (isDisabled())
        return {};
    for (const QString &path : candidates()) {
#ifndef Q_OS_WIN
        // No connection attempt where nothing could listen.
        if (!QFileInfo::exists(path))
            continue;
#endif
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(msecs))
            continue;
        socket.write(ShareProtocol::frame(ShareProtocol::Ports));
        if (!socket.waitForBytesWritten(msecs))
            continue;
        ShareProtocol::Reader reader(ShareProtocol::Reader::From::Monitor);
        // Starts only after connecting and writing, each of which has its own `msecs`: with 1000,
        // one silent candidate can take about three seconds.
        const QDeadlineTimer deadline(msecs);
        while (!deadline.hasExpired()) {
            quint8 type = 0;
            QByteArray payload;
            const auto result = reader.next(type, payload);
            if (result == ShareProtocol::Reader::Malformed)
                break;
            if (result == ShareProtocol::Reader::Taken) {
                // Leaves this socket only; the outer loop goes on to the next candidate.
                if (type != ShareProtocol::PortList)
                    break;
                // The location is the second tab-separated field: "a<TAB>/dev/ttyUSB0" gives
                // "/dev/ttyUSB0". A list without lines also ends the search, with no locations.
                QStringList locations;
                for (const QString &line :
                     QString::fromUtf8(payload).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                    locations << line.section(QLatin1Char('\t'), 1, 1);
                if (socketPath)
                    *socketPath = path;
                return locations;
            }
            // The deadline can run out after the loop's check; the floor of 1 ms also keeps out
            // -1, which would wait without end.
            if (!socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
                break;
            reader.append(socket.readAll());
        }
    }
    return {};
}

PortProblems MonitorEndpoint::withoutServed(const PortProblems &problems)
{
    // Only a port another program holds can be one the monitor holds: no question otherwise.
    const bool held = std::any_of(problems.cbegin(), problems.cend(), [](const PortProblem &p) {
        return p.kind == PortProblem::HeldByProgram;
    });
    if (!held)
        return problems;
    const QStringList served = servedLocations();
    // Empty stands for no monitor as well as for one without ports; either way each problem stays.
    if (served.isEmpty())
        return problems;
    PortProblems left;
    for (const PortProblem &problem : problems)
        if (problem.kind != PortProblem::HeldByProgram
            || !served.contains(locationOf(problem.port)))
            left.append(problem);
    return left;
}
