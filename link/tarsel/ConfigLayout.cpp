/*
 * Converts between the Tarsel's byte layout and the DeviceConfig used elsewhere. Both directions
 * walk the slots in the same order and keep the control module in the last byte. A round trip
 * loses what the layout cannot hold: the last kilohertz digit and the module type beyond present
 * or absent.
 */
#include "ConfigLayout.h"

namespace Tarsel {
namespace ConfigLayout {

namespace {

// Slot i starts at byte 4 * i, so with 16 slots the control module is byte 64.
constexpr int ControlModuleOffset = Size - 1;
constexpr quint8 SlotNumberMask = 0x0F;

} // namespace

SlotConfig decodeSlot(const quint8 *slotBytes)
{
    // Low byte first. Bytes 98, 0, 50 give (98 * 100 + 50) * 10 = 98500 kHz.
    const quint32 megahertz = quint32(slotBytes[0]) | quint32(slotBytes[1]) << 8;
    const quint32 tensOfKilohertz = slotBytes[2];
    const quint8 flags = slotBytes[3];
    const bool present = (flags & FlagPresent) != 0;

    SlotConfig slot;
    // Above 1048575 kHz the value does not fit the 20-bit field; setFrequency keeps the low bits.
    slot.setFrequency((megahertz * 100 + tensOfKilohertz) * 10);
    slot.setModuleType(present ? PresentModuleType : 0);
    slot.setModulePresent(present);
    slot.setDiagnosticOff((flags & FlagDiagnosticOff) != 0);
    return slot;
}

DeviceConfig decode(const Bytes &bytes)
{
    DeviceConfig config;
    for (int i = 0; i < DeviceConfig::SlotCount; ++i)
        config.slots[i] = decodeSlot(bytes.data() + i * BytesPerSlot);
    // The mask keeps the number within 0-15, here and when encoding.
    config.controlModule = bytes[ControlModuleOffset] & SlotNumberMask;
    return config;
}

Bytes encode(const DeviceConfig &config)
{
    Bytes bytes {};
    for (int i = 0; i < DeviceConfig::SlotCount; ++i) {
        const SlotConfig &slot = config.slots[i];
        quint8 *out = bytes.data() + i * BytesPerSlot;
        // The inverse of decodeSlot: 98505 kHz becomes 98 and 50.
        const quint32 megahertz = slot.frequency() / 1000;
        out[0] = quint8(megahertz);
        out[1] = quint8(megahertz >> 8);
        // The last kilohertz digit has no place in this layout and is dropped.
        out[2] = quint8((slot.frequency() / 10) % 100);
        out[3] = quint8((slot.modulePresent() ? FlagPresent : 0)
                        | (slot.diagnosticOff() ? FlagDiagnosticOff : 0));
    }
    bytes[ControlModuleOffset] = config.controlModule & SlotNumberMask;
    return bytes;
}

} // namespace ConfigLayout
} // namespace Tarsel
