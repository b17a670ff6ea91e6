#pragma once

#include "DeviceConfig.h"
#include "interfaces/SaveConfigToEprom.h"

namespace TarselX {

// Sends the whole configuration and has the chassis store it in non-volatile memory. The chassis
// answers with a status byte: 0 stored, 2 the values were refused, 5 the chassis reports a
// corruption; any other status is reported as unexpected.
class SaveConfigToEprom : public Interfaces::SaveConfigToEprom
{
    Q_OBJECT
public:
    explicit SaveConfigToEprom(const DeviceConfig &config, QObject *parent = nullptr);

    void run(Port *port, CancelFlag cancelled) override;

private:
    const DeviceConfig config;
};

} // namespace TarselX
