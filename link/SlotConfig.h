#pragma once

#include <QtGlobal>
#include <cstddef>

// One slot's configuration and state as the chassis stores it: a little-endian 32-bit word of bit
// fields followed by the module options byte. The word is kept as bytes and decoded by shifts, so
// the layout does not depend on how a compiler arranges bit fields.
#pragma pack(push, 1)
struct SlotConfig
{
    quint8 word[4] = {0, 0, 0, 0};
    quint8 moduleOptions = 0;

    quint32 raw() const;
    void setRaw(quint32 value);

    quint32 frequency() const { return raw() & FrequencyMask; } // kHz
    void setFrequency(quint32 kHz) { setField(0, FrequencyMask, kHz); }
    quint8 moduleType() const { return quint8((raw() >> 20) & 0x0F); }
    void setModuleType(quint8 type) { setField(20, 0x0F, type); }
    bool diagnosticOff() const { return bit(24); }
    void setDiagnosticOff(bool on) { setBit(24, on); }
    bool modulePresent() const { return bit(25); }
    void setModulePresent(bool on) { setBit(25, on); }
    bool slotFailure() const { return bit(26); }
    void setSlotFailure(bool on) { setBit(26, on); }
    bool moduleReplaced() const { return bit(27); }
    void setModuleReplaced(bool on) { setBit(27, on); }
    bool notResponding() const { return bit(28); }
    void setNotResponding(bool on) { setBit(28, on); }
    bool lowSignal() const { return bit(29); }
    void setLowSignal(bool on) { setBit(29, on); }

    static constexpr quint32 FrequencyMask = 0xFFFFF;

private:
    bool bit(int n) const { return (raw() >> n) & 1u; }
    void setBit(int n, bool on) { setField(n, 1, on ? 1 : 0); }
    void setField(int shift, quint32 mask, quint32 value);
};
#pragma pack(pop)

bool operator==(const SlotConfig &a, const SlotConfig &b);
inline bool operator!=(const SlotConfig &a, const SlotConfig &b)
{
    return !(a == b);
}

static_assert(sizeof(SlotConfig) == 5, "SlotConfig travels as 5 bytes");
static_assert(offsetof(SlotConfig, moduleOptions) == 4, "options follow the 32-bit word");
