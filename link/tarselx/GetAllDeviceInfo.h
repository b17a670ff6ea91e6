#pragma once

#include "interfaces/GetAllDeviceInfo.h"

namespace TarselX {

// Reads a Tarsel-X once: identity, configuration, error flags, thresholds and signal levels, and
// clears the chassis' latched errors when some of them are no longer current. The response carries
// the latched masks as read, before any clearing.
class GetAllDeviceInfo : public Interfaces::GetAllDeviceInfo
{
    Q_OBJECT
public:
    using Interfaces::GetAllDeviceInfo::GetAllDeviceInfo;

    void run(QSerialPort *port, CancelFlag cancelled) override;
};

} // namespace TarselX
