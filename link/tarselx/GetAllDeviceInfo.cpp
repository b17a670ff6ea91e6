/*
 * Reads everything a Tarsel-X reports in one chain of exchanges, then copies the error masks into
 * the response. Any exchange that does not succeed ends the run without a success signal, and that
 * includes the optional clear.
 */
#include "GetAllDeviceInfo.h"

#include "Commands.h"
#include "ErrorFlags.h"
#include "ExchangeSequence.h"

namespace TarselX {

GetAllDeviceInfo::GetAllDeviceInfo(LatchedErrors latched, QObject *parent)
    : Interfaces::GetAllDeviceInfo(parent)
    , latched(latched)
{ }

void GetAllDeviceInfo::run(Port *port, CancelFlag cancelled)
{
    ExchangeSequence exchanges(port, std::move(cancelled));
    Response response;
    ErrorFlags errors;
    quint8 ignored = 0;
    // The clear comes last, so a read that fails before it leaves the latches on the chassis. With
    // latched mask 0x0005 and current mask 0x0001, bit 2 is stale and the clear is sent.
    if (!exchanges.read(CmdIdentify, &response.info, sizeof response.info)
        || !exchanges.read(CmdReadConfig, &response.config(), sizeof(DeviceConfig))
        || !exchanges.read(CmdReadErrors, &errors, sizeof errors)
        || !exchanges.read(CmdReadThresholds, response.thresholdLevels,
                           sizeof response.thresholdLevels)
        || !exchanges.read(CmdReadSignalLevels, response.signalLevels, sizeof response.signalLevels)
        || (latched == ClearStale && errors.needsClear()
            && !exchanges.status(CmdClearLatchedErrors, ignored))) {
        if (exchanges.failed())
            Q_EMIT failure();
        return;
    }
    // These masks were read before the clear, so clearing does not lose them for the receiver.
    response.latchedLowSignal = errors.latchedLowSignal;
    response.latchedNotResponding = errors.latchedNotResponding;
    response.latchedPllFailure = errors.latchedPllFailure;
    response.currentLowSignal = errors.lowSignal;
    response.currentNotResponding = errors.notResponding;
    response.currentPllFailure = errors.pllFailure;
    Q_EMIT success(response);
}

} // namespace TarselX
