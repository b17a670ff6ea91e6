#pragma once

#include "DeviceConfig.h"
#include "DeviceInfo.h"
#include "SearchDevice.h"

#include <array>
#include <cstddef>

// Sixteen raw level bytes, one per slot, slot 0 first (the threshold form that the threshold
// exchange takes).
using LevelBytes = std::array<quint8, DeviceConfig::SlotCount>;

// All data of one chassis in one packed record. The Device owns it; every module reads and writes
// its own slot's bytes here in place, so the Device and all its modules always see the same bytes.
#pragma pack(push, 1)
struct DeviceState
{
    DeviceConfig config;
    quint8 signalLevels[DeviceConfig::SlotCount] = {};
    quint8 thresholdLevels[DeviceConfig::SlotCount] = {};
    DeviceInfo info; // firmware version 1.0.0.0 until the chassis is read
    SearchDevice::DeviceType model = SearchDevice::Tarsel;
};
#pragma pack(pop)

static_assert(offsetof(DeviceState, signalLevels) == 81, "levels follow the configuration");
static_assert(offsetof(DeviceState, thresholdLevels) == 97, "thresholds follow the levels");
static_assert(offsetof(DeviceState, info) == 113, "identity follows the thresholds");
