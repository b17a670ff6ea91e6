#pragma once

#include "SlotConfig.h"

#include <cstddef>

#pragma pack(push, 1)
struct DeviceConfig
{
    static constexpr int SlotCount = 16;
    SlotConfig slots[SlotCount];
    quint8 controlModule = 0; // the control module's slot number in the low 4 bits
};
#pragma pack(pop)

static_assert(sizeof(DeviceConfig) == 81, "DeviceConfig travels as 81 bytes");
static_assert(offsetof(DeviceConfig, controlModule) == 80, "control module follows the slots");
