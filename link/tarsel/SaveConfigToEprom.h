#pragma once

#include "ConfigLayout.h"
#include "interfaces/SaveConfigToEprom.h"

namespace Tarsel {

// Has a Tarsel store its configuration in non-volatile memory. The configuration is encoded into
// the Tarsel layout when the transaction is created. The Tarsel answers with a frame without data
// whose command byte is the status; the request is sent once and not repeated.
class SaveConfigToEprom : public Interfaces::SaveConfigToEprom
{
    Q_OBJECT
public:
    explicit SaveConfigToEprom(const DeviceConfig &config, QObject *parent = nullptr);

    void run(Port *port, CancelFlag cancelled) override;

private:
    const ConfigLayout::Bytes payload;
};

} // namespace Tarsel
