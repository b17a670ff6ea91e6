#pragma once

#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtCore/QVector>

// Debian's ser2net in front of serial devices, on 127.0.0.1 with a configuration of its own in a
// temporary folder: one TCP port per device, raw or telnet with the COM-PORT-OPTION, one client
// at a time. Stopped when destroyed. Linux only (it waits for the listening sockets in /proc).
class Ser2Net
{
public:
    enum Mode { Raw, Telnet };
    struct Entry
    {
        Mode mode;
        QString device;
    };

    static bool isInstalled();

    // Recommended: the site guide's set-up, every byte passed on at once (tcp(nodelay), chardelay
    // off). Defaults: ser2net's own, which holds the line's bytes back to send fewer packets.
    enum Setup { Recommended, Defaults };

    explicit Ser2Net(const QVector<Entry> &entries, Setup setup = Recommended);
    ~Ser2Net();

    // Starts the server and waits until every port listens. False with errorString() otherwise.
    bool start();
    void stop();
    QString errorString() const { return error; }

    // The program's name of the n-th port: "socket://127.0.0.1:PORT" or "rfc2217://127.0.0.1:PORT".
    QString portName(int index) const;
    quint16 tcpPort(int index) const { return tcpPorts.at(index); }

    // A TCP port of 127.0.0.1 where nothing listens.
    static quint16 closedPort();

private:
    bool listening(quint16 port) const;

    QVector<Entry> entries;
    Setup setup;
    QVector<quint16> tcpPorts;
    QTemporaryDir folder;
    QProcess process;
    QString error;
};
