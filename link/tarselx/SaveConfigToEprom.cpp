/*
 * Sends the stored configuration in one exchange and turns the status byte into one of four
 * signals. failure is kept for an exchange that did not work, as opposed to a chassis that
 * answered with a refusal.
 */
#include "SaveConfigToEprom.h"

#include "Commands.h"
#include "ConfigStatus.h"
#include "ExchangeSequence.h"

namespace TarselX {

// Keeps its own copy, because run() happens later on the worker thread.
SaveConfigToEprom::SaveConfigToEprom(const DeviceConfig &config, QObject *parent)
    : Interfaces::SaveConfigToEprom(parent)
    , config(config)
{ }

void SaveConfigToEprom::run(Port *port, CancelFlag cancelled)
{
    ExchangeSequence exchanges(port, std::move(cancelled));
    quint8 status = 0;
    if (!exchanges.status(CmdSaveConfig, status, &config, sizeof config)) {
        if (exchanges.failed())
            Q_EMIT failure();
        return;
    }
    switch (status) {
    case ConfigStatus::Done:
        Q_EMIT success();
        break;
    case ConfigStatus::WrongParameters:
        Q_EMIT wrongParametersDetected();
        break;
    case ConfigStatus::DeviceCorruption:
        Q_EMIT deviceCorruptionDetected();
        break;
    default:
        Q_EMIT unexpectedStatus(status);
        break;
    }
}

} // namespace TarselX
