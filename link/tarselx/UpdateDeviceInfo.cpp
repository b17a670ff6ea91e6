/*
 * Polls the chassis with three reads and, when needed, a clearing command on one ExchangeSequence,
 * then emits a single response assembled from all three structures.
 */
#include "UpdateDeviceInfo.h"

#include "Commands.h"
#include "ErrorFlags.h"
#include "ExchangeSequence.h"
#include "RadioStatus.h"

#include <cstring>

namespace TarselX {

void UpdateDeviceInfo::run(Port *port, CancelFlag cancelled)
{
    ExchangeSequence exchanges(port, std::move(cancelled));
    Response response;
    ErrorFlags errors;
    RadioStatus radio;
    quint8 ignored = 0;
    // The chain stops at the first exchange that returns false, so the latched errors are cleared
    // only after all three reads succeeded.
    if (!exchanges.read(CmdReadErrors, &errors, sizeof errors)
        || !exchanges.read(CmdReadSignalLevels, response.signalLevels, sizeof response.signalLevels)
        || !exchanges.read(CmdReadRadioStatus, &radio, sizeof radio)
        || (errors.needsClear() && !exchanges.status(CmdClearLatchedErrors, ignored))) {
        // A sequence that stopped without having failed ends with neither signal.
        if (exchanges.failed())
            Q_EMIT failure();
        return;
    }
    response.rdsMask = radio.rdsMask;
    response.stereoMask = radio.stereoMask;
    std::memcpy(response.reserved, radio.reserved, sizeof response.reserved);
    response.lowSignalMask = errors.lowSignal;
    response.notRespondingMask = errors.notResponding;
    response.pllFailureMask = errors.pllFailure;
    Q_EMIT success(response);
}

} // namespace TarselX
