/*
 * Creates a Tarsel-X transaction for each operation of the interface, none of them null. Nothing
 * is sent here: the arguments are stored in the new object until its run() is called.
 */
#include "TransactionFabric.h"

#include "FirmwareFile.h"
#include "GetAllDeviceInfo.h"
#include "SaveConfigToEprom.h"
#include "SetControlModule.h"
#include "SetModuleConfig.h"
#include "SetThresholdLevels.h"
#include "UpdateDeviceInfo.h"
#include "UpdateFirmware.h"

namespace TarselX {

Interfaces::GetAllDeviceInfo *TransactionFabric::createGetAllDeviceInfo() const
{
    // Uses the default, ClearStale, so running it may clear latched errors on the chassis. A read
    // that must keep them has to be constructed directly with Keep.
    return new GetAllDeviceInfo;
}

Interfaces::UpdateDeviceInfo *TransactionFabric::createUpdateDeviceInfo() const
{
    return new UpdateDeviceInfo;
}

Interfaces::SetControlModule *TransactionFabric::createSetControlModule(quint8 slot) const
{
    return new SetControlModule(slot);
}

Interfaces::SetModuleConfig *TransactionFabric::createSetModuleConfig(quint8 slot,
                                                                      SlotConfig config) const
{
    return new SetModuleConfig(slot, config);
}

Interfaces::SetThresholdLevels *
TransactionFabric::createSetThresholdLevels(const ThresholdLevels &levels) const
{
    return new SetThresholdLevels(levels);
}

Interfaces::SaveConfigToEprom *
TransactionFabric::createSaveConfigToEprom(const DeviceConfig &config) const
{
    return new SaveConfigToEprom(config);
}

Interfaces::UpdateFirmware *TransactionFabric::createUpdateFirmware(FirmwareFile firmware) const
{
    // Moves the by-value handle on, so this function keeps no extra one.
    return new UpdateFirmware(std::move(firmware));
}

} // namespace TarselX
