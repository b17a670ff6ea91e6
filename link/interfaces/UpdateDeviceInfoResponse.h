/*
 * Packed result of one status poll: a level byte for each slot, followed by 16-bit masks. Fields
 * nobody fills stay zero.
 */
#pragma once

#include "DeviceConfig.h"

#include <cstddef>

namespace Interfaces {

#pragma pack(push, 1)
struct UpdateDeviceInfoResponse
{
    quint8 signalLevels[DeviceConfig::SlotCount] = {};
    // From here to the reserved bytes the order and sizes equal those of TarselX::RadioStatus.
    quint16 rdsMask = 0;
    quint16 stereoMask = 0;
    quint8 reserved[4] = {};
    // The three current error masks, in the order in which TarselX::ErrorFlags begins.
    quint16 lowSignalMask = 0;
    quint16 notRespondingMask = 0;
    quint16 pllFailureMask = 0;
};
#pragma pack(pop)

} // namespace Interfaces

// A changed field or lost packing stops the build here: 16 levels, two masks and 4 reserved bytes
// put lowSignalMask at 24.
static_assert(sizeof(Interfaces::UpdateDeviceInfoResponse) == 30, "response is 30 bytes");
static_assert(offsetof(Interfaces::UpdateDeviceInfoResponse, rdsMask) == 16, "layout");
static_assert(offsetof(Interfaces::UpdateDeviceInfoResponse, stereoMask) == 18, "layout");
static_assert(offsetof(Interfaces::UpdateDeviceInfoResponse, reserved) == 20, "layout");
static_assert(offsetof(Interfaces::UpdateDeviceInfoResponse, lowSignalMask) == 24, "layout");
static_assert(offsetof(Interfaces::UpdateDeviceInfoResponse, notRespondingMask) == 26, "layout");
static_assert(offsetof(Interfaces::UpdateDeviceInfoResponse, pllFailureMask) == 28, "layout");
