#pragma once

#include "DeviceInfo.h"

#include <cstddef>

namespace TarselX {

// The reply to CmdReadRadioStatus: bit i = slot i, then four bytes nobody interprets.
#pragma pack(push, 1)
struct RadioStatus
{
    quint16 rdsMask = 0;
    quint16 stereoMask = 0;
    quint8 reserved[4] = {};
};
#pragma pack(pop)

static_assert(sizeof(RadioStatus) == 8, "the radio status reply is 8 bytes");
static_assert(offsetof(RadioStatus, reserved) == 4, "layout");

} // namespace TarselX
