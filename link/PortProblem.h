#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QVector>

class QSerialPort;

// Why a port of the catalog took no part in a search pass. Ports that opened are not problems,
// whether a chassis answered on them or not.
struct PortProblem
{
    enum Kind {
        Excluded, // on the exclusion list; never opened
        NoAccess, // the user may not open the device
        Busy, // the user may, but another program or connection holds it
        Missing, // no such device
        OtherError,
        Resting, // answered the identification but twice failed the full read; left alone a while
        Unresolved, // a serial device server's host name that does not resolve
        Unreachable, // a serial device server that refuses or does not answer the connection
    };

    QString port;
    Kind kind = OtherError;
    QString errorText; // the system's own words (QSerialPort, QTcpSocket) or the server's

    // Why `port`, listed as `name`, did not open.
    static PortProblem fromFailedOpen(const QString &name, const QSerialPort &port);
};

using PortProblems = QVector<PortProblem>;

Q_DECLARE_METATYPE(PortProblems)
