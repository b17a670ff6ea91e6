#include "PortWait.h"

#include "Port.h"

namespace PortWait {

bool deviceGone(const Port *port)
{
    return port->isGone();
}

bool forInput(Port *port, int msecs)
{
    if (deviceGone(port))
        return false;
    port->waitForReadyRead(msecs);
    return !deviceGone(port);
}

} // namespace PortWait
