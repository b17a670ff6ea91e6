#pragma once

#include "interfaces/GetAllDeviceInfo.h"

namespace Tarsel {

// Reads a Tarsel once: its serial number, its configuration in the Tarsel layout and the signal
// levels. The Tarsel reports no thresholds, latched errors, firmware version or hardware id; those
// fields of the response stay zero.
class GetAllDeviceInfo : public Interfaces::GetAllDeviceInfo
{
    Q_OBJECT
public:
    using Interfaces::GetAllDeviceInfo::GetAllDeviceInfo;

    void run(Port *port, CancelFlag cancelled) override;
};

} // namespace Tarsel
