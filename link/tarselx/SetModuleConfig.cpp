/*
 * Sends the slot number and its configuration as one request and maps the status byte to a signal.
 */
#include "SetModuleConfig.h"

#include "Commands.h"
#include "ConfigStatus.h"
#include "ExchangeSequence.h"

namespace TarselX {

// The packed payload is filled here, so run() can send it just as it lies in memory.
SetModuleConfig::SetModuleConfig(quint8 slot, const SlotConfig &config, QObject *parent)
    : Interfaces::SetModuleConfig(parent)
    , payload {slot, config}
{ }

void SetModuleConfig::run(Port *port, CancelFlag cancelled)
{
    ExchangeSequence exchanges(port, std::move(cancelled));
    quint8 status = 0;
    if (!exchanges.status(CmdSetModuleConfig, status, &payload, sizeof payload)) {
        if (exchanges.failed())
            Q_EMIT failure();
        return;
    }
    switch (status) {
    case ConfigStatus::Done:
        Q_EMIT success();
        break;
    // Both statuses count as refused values, so the receiver cannot tell them apart.
    case ConfigStatus::Rejected:
    case ConfigStatus::WrongParameters:
        Q_EMIT wrongParametersDetected();
        break;
    default:
        Q_EMIT unexpectedStatus(status);
        break;
    }
}

} // namespace TarselX
