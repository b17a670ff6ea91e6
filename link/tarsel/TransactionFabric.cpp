/*
 * Creates the two reads and the save, and answers every other operation with null, so callers must
 * check the pointer before connecting signals or handing it to an invoker.
 */
#include "TransactionFabric.h"

#include "FirmwareFile.h"
#include "GetAllDeviceInfo.h"
#include "SaveConfigToEprom.h"
#include "UpdateDeviceInfo.h"

namespace Tarsel {

Interfaces::GetAllDeviceInfo *TransactionFabric::createGetAllDeviceInfo() const
{
    // Inside this namespace the plain name means the Tarsel class, not the Interfaces base in the
    // signature.
    return new GetAllDeviceInfo;
}

Interfaces::UpdateDeviceInfo *TransactionFabric::createUpdateDeviceInfo() const
{
    return new UpdateDeviceInfo;
}

Interfaces::SetControlModule *TransactionFabric::createSetControlModule(quint8) const
{
    return nullptr;
}

Interfaces::SetModuleConfig *TransactionFabric::createSetModuleConfig(quint8, SlotConfig) const
{
    return nullptr;
}

Interfaces::SetThresholdLevels *
TransactionFabric::createSetThresholdLevels(const ThresholdLevels &) const
{
    return nullptr;
}

Interfaces::SaveConfigToEprom *
TransactionFabric::createSaveConfigToEprom(const DeviceConfig &config) const
{
    // The constructor encodes the configuration at once, so later changes to the caller's object
    // do not reach the request.
    return new SaveConfigToEprom(config);
}

// The handle given by value is released on return, so the file's blocks are not kept alive.
Interfaces::UpdateFirmware *TransactionFabric::createUpdateFirmware(FirmwareFile) const
{
    return nullptr;
}

} // namespace Tarsel
