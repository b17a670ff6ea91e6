/*
 * Runs ser2net as a child process that offers serial devices on TCP ports of 127.0.0.1. The
 * constructor reserves one port number per entry, and these numbers stay the same for the object's
 * life, so addresses handed out before a stop are good again after the next start. Starting writes
 * a YAML file into the temporary folder, launches the server on it and polls the kernel's socket
 * table until each port listens. Stopping ends the process, and the destructor does it too.
 */
#include "Ser2Net.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>
#include <QtNetwork/QTcpServer>

namespace {

QString program()
{
    // With a list of folders given, findExecutable looks only there and not in PATH, which for an
    // ordinary user often lacks the sbin folders.
    return QStandardPaths::findExecutable(
        QStringLiteral("ser2net"),
        {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin")});
}

} // namespace

bool Ser2Net::isInstalled()
{
    return !program().isEmpty();
}

Ser2Net::Ser2Net(const QVector<Entry> &entries, Setup setup)
    : entries(entries)
    , setup(setup)
{
    for (int i = 0; i < entries.size(); ++i)
        tcpPorts << closedPort();
}

Ser2Net::~Ser2Net()
{
    stop();
}

quint16 Ser2Net::closedPort()
{
    // The system hands out a free port; closed again, nothing listens there.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

QString Ser2Net::portName(int index) const
{
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(entries.at(index).mode == Raw ? QStringLiteral("socket") : QStringLiteral("rfc2217"))
        .arg(tcpPorts.at(index));
}

bool Ser2Net::listening(quint16 port) const
{
    // /proc/net/tcp: "sl local_address rem_address st ...", the address as hex "0100007F:1F90",
    // state 0A for LISTEN.
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    // Four upper-case hex digits after a colon, as the table prints them: port 80 becomes ":0050",
    // port 8080 ":1F90".
    const QByteArray wanted
        = QByteArray(":") + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    const QList<QByteArray> lines = table.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Field 1 is the local address, so a client connected to the port from elsewhere does not
        // match. The heading line has "st" in field 3 and drops out as well.
        if (fields.size() > 3 && fields.at(1).endsWith(wanted) && fields.at(3) == "0A")
            return true;
    }
    return false;
}

bool Ser2Net::start()
{
    if (!isInstalled()) {
        error = QStringLiteral("ser2net is not installed");
        return false;
    }
    QByteArray config;
    for (int i = 0; i < entries.size(); ++i) {
        const Entry &entry = entries.at(i);
        config += "connection: &port" + QByteArray::number(i) + "\n";
        config += "    accepter: " + QByteArray(entry.mode == Telnet ? "telnet(rfc2217)," : "")
            + (setup == Recommended ? "tcp(nodelay)" : "tcp") + ",127.0.0.1,"
            + QByteArray::number(tcpPorts.at(i)) + "\n";
        config += "    connector: serialdev," + entry.device.toUtf8() + ",19200n81,local\n";
        config += "    options:\n      kickolduser: false\n";
        if (setup == Recommended)
            config += "      chardelay: false\n";
    }
    const QString configFile = folder.filePath(QStringLiteral("ser2net.yaml"));
    QFile file(configFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size()) {
        error = file.errorString();
        return false;
    }
    // Closing flushes QFile's buffer; the server must find the whole configuration when it starts.
    file.close();
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program(),
                  {QStringLiteral("-n"), QStringLiteral("-d"), QStringLiteral("-c"), configFile,
                   QStringLiteral("-P"), folder.filePath(QStringLiteral("ser2net.pid"))});
    if (!process.waitForStarted()) {
        error = process.errorString();
        return false;
    }
    // Up within a few hundred milliseconds; the bound is only there for a server that fails.
    const QDeadlineTimer deadline(10000);
    // The deadline is shared by all ports, not renewed for each.
    for (quint16 port : qAsConst(tcpPorts)) {
        while (!listening(port)) {
            if (deadline.hasExpired() || process.state() != QProcess::Running) {
                error = QStringLiteral("ser2net does not listen on %1").arg(port);
                stop();
                return false;
            }
            QThread::msleep(10);
        }
    }
    return true;
}

void Ser2Net::stop()
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
    // Its ports are free again once it is gone.
}
