/*
 * Listens for a boot loader first, then asks the firmware to identify itself, and emits one of
 * three outcomes unless cancelled beforehand. A link that cannot be set up or written to also
 * counts as silent().
 */
#include "RecoverProbe.h"

#include "BootLoaderProbe.h"
#include "Commands.h"
#include "Port.h"
#include "SearchDevice.h"
#include "SerialLink.h"

void RecoverProbe::run(Port *port, CancelFlag cancelled)
{
    if (*cancelled)
        return;
    if (BootLoaderProbe::hears(port, BootLoader::RequestTimeoutMs)) {
        Q_EMIT loaderWaits();
        return;
    }
    SerialLink link(port);
    if (!link.setupPort() || !link.send(CmdIdentify)) {
        Q_EMIT silent();
        return;
    }
    SearchDevice::DeviceType type = SearchDevice::Tarsel;
    if (SearchDevice::awaitIdentification(port, LinkTiming::ReplyTimeoutMs, type)) {
        Q_EMIT firmwareRuns();
        return;
    }
    Q_EMIT silent();
}
