#pragma once

namespace Sim {

// Counts a fault down: >0 fires that many more times, -1 for ever, 0 off.
inline bool fires(int &count)
{
    if (count == 0)
        return false;
    if (count > 0)
        --count;
    return true;
}

} // namespace Sim
