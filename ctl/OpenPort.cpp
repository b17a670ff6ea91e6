/*
 * Opens the port, drops what it had buffered and sets up the link; a failed setup closes the port
 * again. Unless cancelled first, a run ends in opened() or in refused() followed by failure().
 */
#include "OpenPort.h"

#include "Port.h"
#include "SerialLink.h"

OpenPort::OpenPort(const QString &portName)
    : portName(portName)
{ }

void OpenPort::run(Port *port, CancelFlag cancelled)
{
    if (*cancelled)
        return;
    port->setPortName(portName);
    if (!port->open(QIODevice::ReadWrite)) {
        Q_EMIT refused(port->openProblem().errorText);
        Q_EMIT failure();
        return;
    }
    port->discard(true);
    SerialLink link(port);
    if (!link.setupPort()) {
        Q_EMIT refused(port->errorString());
        port->close();
        Q_EMIT failure();
        return;
    }
    Q_EMIT opened();
}
