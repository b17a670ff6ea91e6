#include "PortProblem.h"

#include "PortExclusion.h"

#include <QtCore/QFileInfo>
#include <QtSerialPort/QSerialPort>

PortProblem PortProblem::fromFailedOpen(const QString &name, const QSerialPort &port)
{
    PortProblem problem;
    problem.port = name;
    problem.errorText = port.errorString();
    switch (port.error()) {
    case QSerialPort::DeviceNotFoundError:
        problem.kind = Missing;
        break;
    case QSerialPort::PermissionError:
#ifdef Q_OS_WIN
        problem.kind = NoAccess;
#else
    {
        // Qt reports a port locked by another program as a permission error too; the device's
        // own access rights tell the two apart.
        const QFileInfo device(PortExclusion::locationOf(name));
        problem.kind = device.isReadable() && device.isWritable() ? Busy : NoAccess;
    }
#endif
        break;
    default:
        problem.kind = OtherError;
        break;
    }
    return problem;
}
