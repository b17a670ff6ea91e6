/*
 * Turns the link to boot loader speed, then waits for one valid packet, whose content is ignored.
 */
#include "BootLoaderProbe.h"

#include "Port.h"
#include "SerialLink.h"

#include <QtCore/QDeadlineTimer>

bool BootLoaderProbe::hears(Port *port, int msecs)
{
    SerialLink link(port);
    if (!link.setupBootPort())
        return false;
    const QDeadlineTimer deadline(msecs, Qt::CoarseTimer);
    SerialLink::BootPacket packet;
    return link.readBootPacket(deadline, packet);
}
