#pragma once

#include "interfaces/UpdateDeviceInfo.h"

namespace Tarsel {

// Polls a Tarsel's signal levels. The Tarsel reports no radio status and no error masks; they stay
// zero in the response.
class UpdateDeviceInfo : public Interfaces::UpdateDeviceInfo
{
    Q_OBJECT
public:
    using Interfaces::UpdateDeviceInfo::UpdateDeviceInfo;

    void run(Port *port, CancelFlag cancelled) override;
};

} // namespace Tarsel
