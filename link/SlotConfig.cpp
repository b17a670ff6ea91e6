/*
 * Assembles and splits the configuration word by shifts, lowest byte first, whatever the host's
 * byte order.
 */
#include "SlotConfig.h"

#include <cstring>

quint32 SlotConfig::raw() const
{
    return quint32(word[0]) | quint32(word[1]) << 8 | quint32(word[2]) << 16
        | quint32(word[3]) << 24;
}

void SlotConfig::setRaw(quint32 value)
{
    for (int i = 0; i < 4; ++i)
        word[i] = quint8(value >> (8 * i));
}

void SlotConfig::setField(int shift, quint32 mask, quint32 value)
{
    // Excess bits are cut off, so neighbours survive: setField(20, 0x0F, 0x12) stores 2.
    setRaw((raw() & ~(mask << shift)) | ((value & mask) << shift));
}

bool operator==(const SlotConfig &a, const SlotConfig &b)
{
    return std::memcmp(&a, &b, sizeof(SlotConfig)) == 0;
}
