#pragma once

#include "DeviceConfig.h"
#include "DeviceInfo.h"

#include <cstddef>

namespace Interfaces {

#pragma pack(push, 1)
struct GetAllDeviceInfoResponse
{
    SlotConfig slots[DeviceConfig::SlotCount];
    quint8 controlModule = 0;
    quint16 latchedLowSignal = 0;
    quint16 latchedNotResponding = 0;
    quint16 latchedPllFailure = 0;
    quint8 signalLevels[DeviceConfig::SlotCount] = {};
    quint8 thresholdLevels[DeviceConfig::SlotCount] = {};
    // Built from zero bytes: a Tarsel reports no firmware version, not the 1.0.0.0 default.
    DeviceInfo info {0, 0, {}};
    // The errors the chassis has now (a Tarsel-X reports them with the latched ones; a Tarsel
    // reports none). They, not the flags of the configuration words, say what a module has now.
    quint16 currentLowSignal = 0;
    quint16 currentNotResponding = 0;
    quint16 currentPllFailure = 0;

    const DeviceConfig &config() const;
    DeviceConfig &config();
};
#pragma pack(pop)

} // namespace Interfaces

static_assert(sizeof(Interfaces::GetAllDeviceInfoResponse) == 135, "response is 135 bytes");
static_assert(offsetof(Interfaces::GetAllDeviceInfoResponse, controlModule) == 80, "layout");
static_assert(offsetof(Interfaces::GetAllDeviceInfoResponse, latchedLowSignal) == 81, "layout");
static_assert(offsetof(Interfaces::GetAllDeviceInfoResponse, latchedNotResponding) == 83, "layout");
static_assert(offsetof(Interfaces::GetAllDeviceInfoResponse, latchedPllFailure) == 85, "layout");
static_assert(offsetof(Interfaces::GetAllDeviceInfoResponse, signalLevels) == 87, "layout");
static_assert(offsetof(Interfaces::GetAllDeviceInfoResponse, thresholdLevels) == 103, "layout");
static_assert(offsetof(Interfaces::GetAllDeviceInfoResponse, info) == 119, "layout");
static_assert(offsetof(Interfaces::GetAllDeviceInfoResponse, currentLowSignal) == 129, "layout");
