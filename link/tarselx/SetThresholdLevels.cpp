/*
 * Sends all levels in one exchange, from a copy taken at construction, so the caller's array need
 * not outlive the call.
 */
#include "SetThresholdLevels.h"

#include "Commands.h"
#include "ExchangeSequence.h"

namespace TarselX {

SetThresholdLevels::SetThresholdLevels(const Levels &levels, QObject *parent)
    : Interfaces::SetThresholdLevels(parent)
    , levels(levels)
{ }

void SetThresholdLevels::run(Port *port, CancelFlag cancelled)
{
    ExchangeSequence exchanges(port, std::move(cancelled));
    // Filled by the exchange but not examined: any reply counts as success.
    quint8 ignored = 0;
    if (!exchanges.status(CmdSetThresholds, ignored, levels.data(), int(levels.size()))) {
        if (exchanges.failed())
            Q_EMIT failure();
        return;
    }
    Q_EMIT success();
}

} // namespace TarselX
