#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QVector>

class QSerialPort;

// Why a port of the catalog took no part in a search pass. Ports that opened are not problems,
// whether a chassis answered on them or not, except one where a chassis' boot loader waits.
struct PortProblem
{
    enum Kind {
        Excluded, // on the exclusion list; never opened
        NoAccess, // the user may not open the device
        Busy, // the user may, but another program or connection holds it
        Missing, // no such device
        OtherError,
        Resting, // answered the identification but twice failed the full read; left alone a while
        WaitingForFirmware, // a boot loader asks for firmware blocks: a transfer was cut off
        Console, // the kernel's console; never opened
        HeldByProgram, // another program has it open (a getty, a terminal program); never opened
        Quiet, // opened and silent pass after pass; probed less and less often, up to a ceiling
        Unresolved, // a serial device server's host name that does not resolve
        Unreachable, // a serial device server that refuses or does not answer the connection
        // A serial device server that took the connection but did not set the line as asked (no
        // COM-PORT-OPTION, another speed, no confirmation): it rests as a silent port does.
        LineNotSet,
        // A serial device server dropped for breaking the telnet protocol or sending more than
        // the program holds (a flood, an endless negotiation).
        Hostile,
    };

    PortProblem(QString port = QString(), Kind kind = OtherError, QString errorText = QString(),
                QString holder = QString())
        : port(std::move(port))
        , kind(kind)
        , errorText(std::move(errorText))
        , holder(std::move(holder))
    { }

    QString port;
    Kind kind = OtherError;
    QString errorText; // the system's own words (QSerialPort, QTcpSocket) or the server's
    QString holder; // HeldByProgram: the program that holds the port ("agetty, PID 612")

    // Why `port`, listed as `name`, did not open.
    static PortProblem fromFailedOpen(const QString &name, const QSerialPort &port);
};

using PortProblems = QVector<PortProblem>;

Q_DECLARE_METATYPE(PortProblems)
