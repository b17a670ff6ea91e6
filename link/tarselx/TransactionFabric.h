/*
 * Declares a factory whose create methods each hand back one exchange as a pointer to its abstract
 * interface, so a caller can run it without naming a Tarsel-X class. The methods are const and
 * take all their input as arguments; the class adds no fields.
 */
#pragma once

#include "interfaces/TransactionFabric.h"

namespace TarselX {

// Creates the Tarsel-X's exchanges; the chassis offers every operation.
class TransactionFabric : public Interfaces::TransactionFabric
{
public:
    Interfaces::GetAllDeviceInfo *createGetAllDeviceInfo() const override;
    Interfaces::UpdateDeviceInfo *createUpdateDeviceInfo() const override;
    Interfaces::SetControlModule *createSetControlModule(quint8 slot) const override;
    Interfaces::SetModuleConfig *createSetModuleConfig(quint8 slot,
                                                       SlotConfig config) const override;
    Interfaces::SetThresholdLevels *
    createSetThresholdLevels(const ThresholdLevels &levels) const override;
    Interfaces::SaveConfigToEprom *
    createSaveConfigToEprom(const DeviceConfig &config) const override;
    Interfaces::UpdateFirmware *createUpdateFirmware(FirmwareFile firmware) const override;
};

} // namespace TarselX
