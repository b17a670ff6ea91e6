#include "RecoverProbe.h"

#include "BootLoaderProbe.h"
#include "Commands.h"
#include "IdentificationReader.h"
#include "Port.h"
#include "PortWait.h"
#include "SerialLink.h"

#include <QtCore/QDeadlineTimer>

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
    IdentificationReader reader(port);
    SearchDevice::DeviceType type = SearchDevice::Tarsel;
    const QDeadlineTimer deadline(LinkTiming::ReplyTimeoutMs, Qt::CoarseTimer);
    while (!deadline.hasExpired()) {
        switch (reader.read(type)) {
        case IdentificationReader::Accepted:
            Q_EMIT firmwareRuns();
            return;
        case IdentificationReader::Rejected:
            continue;
        case IdentificationReader::NeedMore:
            break;
        }
        if (!PortWait::forInput(port, int(deadline.remainingTime())))
            break;
    }
    Q_EMIT silent();
}
