#include "PortGuard.h"

// Windows opens a COM port for one program at a time: one another program holds fails to open
// with the system's own reason, and a probe never reaches it. The system has no console on a
// serial line to keep the search away from.
PortProblems PortGuard::check(const CatalogPorts &ports) const
{
    Q_UNUSED(ports)
    Q_UNUSED(roots)
    return {};
}
