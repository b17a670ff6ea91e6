#pragma once

#include "interfaces/UpdateDeviceInfo.h"

namespace TarselX {

// Polls a Tarsel-X: the current error masks, the signal levels and the radio status, clearing the
// chassis' latched errors when some of them are no longer current.
class UpdateDeviceInfo : public Interfaces::UpdateDeviceInfo
{
    Q_OBJECT
public:
    using Interfaces::UpdateDeviceInfo::UpdateDeviceInfo;

    void run(Port *port, CancelFlag cancelled) override;
};

} // namespace TarselX
