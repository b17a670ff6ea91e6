/*
 * Checks for a lost port both before and after the blocking wait.
 */
#include "PortWait.h"

#include "Port.h"

namespace PortWait {

bool forInput(Port *port, int msecs)
{
    if (port->isGone())
        return false;
    port->waitForReadyRead(msecs);
    return !port->isGone();
}

} // namespace PortWait
