#pragma once

#include "DeviceConfig.h"
#include "SlotConfig.h"

#include <array>

class FirmwareFile;

namespace Interfaces {

class GetAllDeviceInfo;
class UpdateDeviceInfo;
class SetControlModule;
class SetModuleConfig;
class SetThresholdLevels;
class SaveConfigToEprom;
class UpdateFirmware;

// Creates the exchanges a chassis model offers. Each created transaction has no parent and
// belongs to the caller until it is handed to an invoker; operations a model does not offer
// return null.
class TransactionFabric
{
public:
    using ThresholdLevels = std::array<quint8, DeviceConfig::SlotCount>;

    virtual ~TransactionFabric() = default;
    virtual GetAllDeviceInfo *createGetAllDeviceInfo() const = 0;
    virtual UpdateDeviceInfo *createUpdateDeviceInfo() const = 0;
    virtual SetControlModule *createSetControlModule(quint8 slot) const = 0;
    virtual SetModuleConfig *createSetModuleConfig(quint8 slot, SlotConfig config) const = 0;
    virtual SetThresholdLevels *createSetThresholdLevels(const ThresholdLevels &levels) const = 0;
    virtual SaveConfigToEprom *createSaveConfigToEprom(const DeviceConfig &config) const = 0;
    virtual UpdateFirmware *createUpdateFirmware(FirmwareFile firmware) const = 0;
};

} // namespace Interfaces
