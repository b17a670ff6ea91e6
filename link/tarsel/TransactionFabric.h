#pragma once

#include "interfaces/TransactionFabric.h"

namespace Tarsel {

// The Tarsel is read and can store its configuration; it offers no module settings, thresholds,
// control module selection or firmware update, so those operations create nothing.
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

} // namespace Tarsel
