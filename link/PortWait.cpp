#include "PortWait.h"

#include <QtSerialPort/QSerialPort>

namespace PortWait {

bool deviceGone(const QSerialPort *port)
{
    const auto error = port->error();
    return error == QSerialPort::ReadError || error == QSerialPort::ResourceError;
}

bool forInput(QSerialPort *port, int msecs)
{
    if (deviceGone(port))
        return false;
    port->waitForReadyRead(msecs);
    return !deviceGone(port);
}

} // namespace PortWait
