/*
 * Runs three reads in a fixed order and emits success only when all of them worked; the first that
 * does not ends the run.
 */
#include "GetAllDeviceInfo.h"

#include "Commands.h"
#include "ConfigLayout.h"
#include "ExchangeSequence.h"

namespace Tarsel {

void GetAllDeviceInfo::run(Port *port, CancelFlag cancelled)
{
    ExchangeSequence exchanges(port, std::move(cancelled));
    quint16 serialNumber = 0;
    ConfigLayout::Bytes config {};
    Response response;
    if (!exchanges.read(CmdIdentify, &serialNumber, sizeof serialNumber)
        || !exchanges.read(CmdReadConfig, config.data(), int(config.size()))
        || !exchanges.read(CmdReadSignalLevels, response.signalLevels,
                           sizeof response.signalLevels)) {
        // When failed() is false the run ends without a signal.
        if (exchanges.failed())
            Q_EMIT failure();
        return;
    }
    // Covers only the first 81 bytes, so the signal levels already read into the response survive.
    response.config() = ConfigLayout::decode(config);
    response.info.serialNumber = serialNumber;
    Q_EMIT success(response);
}

} // namespace Tarsel
