/*
 * Polls with a single exchange, reading the levels straight into the response.
 */
#include "UpdateDeviceInfo.h"

#include "Commands.h"
#include "ExchangeSequence.h"

namespace Tarsel {

void UpdateDeviceInfo::run(Port *port, CancelFlag cancelled)
{
    ExchangeSequence exchanges(port, std::move(cancelled));
    Response response;
    if (!exchanges.read(CmdReadSignalLevels, response.signalLevels, sizeof response.signalLevels)) {
        // A read that stops without failed() being set emits nothing.
        if (exchanges.failed())
            Q_EMIT failure();
        return;
    }
    Q_EMIT success(response);
}

} // namespace Tarsel
