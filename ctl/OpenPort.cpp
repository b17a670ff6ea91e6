#include "OpenPort.h"

#include "SerialLink.h"

#include <QtSerialPort/QSerialPort>

OpenPort::OpenPort(const QString &portName)
    : portName(portName)
{ }

void OpenPort::run(QSerialPort *port, CancelFlag cancelled)
{
    if (*cancelled)
        return;
    port->setPortName(portName);
    if (!port->open(QIODevice::ReadWrite)) {
        Q_EMIT refused(port->errorString());
        port->clearError();
        Q_EMIT failure();
        return;
    }
    port->clear(QSerialPort::AllDirections);
    SerialLink link(port);
    if (!link.setupPort()) {
        Q_EMIT refused(port->errorString());
        port->close();
        port->clearError();
        Q_EMIT failure();
        return;
    }
    Q_EMIT opened();
}
