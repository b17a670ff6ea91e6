#pragma once

#include "DeviceInfo.h"

#include <cstddef>

namespace TarselX {

// The reply to CmdReadErrors: six masks, bit i = slot i. The chassis latches every error it sees
// until it is told to clear them.
#pragma pack(push, 1)
struct ErrorFlags
{
    quint16 lowSignal = 0;
    quint16 notResponding = 0;
    quint16 pllFailure = 0;
    quint16 latchedLowSignal = 0;
    quint16 latchedNotResponding = 0;
    quint16 latchedPllFailure = 0;

    // A latched error that is no longer current is stale; only a clear makes the latches useful
    // again. A latched error that is still current does not call for a clear by itself.
    bool needsClear() const
    {
        return (latchedLowSignal & ~lowSignal) || (latchedNotResponding & ~notResponding)
            || (latchedPllFailure & ~pllFailure);
    }
};
#pragma pack(pop)

static_assert(sizeof(ErrorFlags) == 12, "the error reply is 12 bytes");
static_assert(offsetof(ErrorFlags, latchedLowSignal) == 6, "latched masks follow the current ones");

} // namespace TarselX
