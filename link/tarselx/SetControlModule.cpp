/*
 * Sends the slot number in one exchange and reports success as soon as a reply has come.
 */
#include "SetControlModule.h"

#include "Commands.h"
#include "ExchangeSequence.h"

namespace TarselX {

SetControlModule::SetControlModule(quint8 slot, QObject *parent)
    : Interfaces::SetControlModule(parent)
    , slot(slot)
{ }

void SetControlModule::run(Port *port, CancelFlag cancelled)
{
    ExchangeSequence exchanges(port, std::move(cancelled));
    // The exchange needs somewhere to put the status byte; its value does not affect the outcome.
    quint8 ignored = 0;
    if (!exchanges.status(CmdSetControlModule, ignored, &slot, sizeof slot)) {
        if (exchanges.failed())
            Q_EMIT failure();
        return;
    }
    Q_EMIT success();
}

} // namespace TarselX
