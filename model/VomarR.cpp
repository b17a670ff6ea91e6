/*
 * Converts between raw level bytes, scale indexes and dBuV, and keeps volume, RDS and stereo
 * together in the slot's moduleOptions byte. The volume takes the low four bits and the two flags
 * the next two, so each setter must preserve the bits of the others. A signal goes out only when a
 * value differs from the stored one.
 */
#include "VomarR.h"

#include "DeviceState.h"
#include "interfaces/ModuleVisitor.h"

namespace {

constexpr quint8 VolumeBits = 0x0F;
constexpr quint8 RdsBit = 0x10;
constexpr quint8 StereoBit = 0x20;

} // namespace

VomarR::VomarR(int slot, DeviceState &state, std::shared_ptr<Interfaces::ChannelTable> table)
    : Module(slot, state, std::move(table))
{ }

int VomarR::thresholdLevelDb(int index) const
{
    // Equals signalLevelOf(thresholdRawOf(index)): index 9 gives raw 97 and 87 dBuV both ways.
    return 8 * index + 15;
}

void VomarR::accept(Interfaces::ModuleVisitor &visitor)
{
    visitor.visit(*this);
}

// Raw level bytes are signed; the division truncates toward zero.
int VomarR::scaleLevelOf(quint8 raw) const
{
    return (qint8(raw) - 25) / 8;
}

int VomarR::signalLevelOf(quint8 raw) const
{
    return qint8(raw) - 10;
}

int VomarR::thresholdLevelOf(quint8 raw) const
{
    return (qint8(raw) - 25) / 8;
}

quint8 VomarR::thresholdRawOf(int index) const
{
    // The inverse of thresholdLevelOf: index 3 gives 49, and (49 - 25) / 8 is 3 again.
    return quint8(8 * index + 25);
}

// Two FM bands: 62-74 MHz and 76-108 MHz.
bool VomarR::isValidFrequency(quint32 kHz) const
{
    return (kHz >= 62000 && kHz <= 74000) || (kHz >= 76000 && kHz <= 108000);
}

void VomarR::setRdsStereo(bool rds, bool stereo)
{
    quint8 &options = slotConfig().moduleOptions;
    if (rds != this->rds()) {
        options = quint8(rds ? options | RdsBit : options & ~RdsBit);
        // Emitted before the stereo bit is written, so a directly connected slot still reads the
        // previous stereo().
        Q_EMIT rdsChanged(rds);
    }
    if (stereo != this->stereo()) {
        options = quint8(stereo ? options | StereoBit : options & ~StereoBit);
        Q_EMIT stereoChanged(stereo);
    }
}

int VomarR::volume() const
{
    return slotConfig().moduleOptions & VolumeBits;
}

void VomarR::setVolume(int volume)
{
    if (volume == this->volume())
        return;
    quint8 &options = slotConfig().moduleOptions;
    // The mask keeps the volume out of the flag bits; callers must pass 0 to 15.
    options = quint8((options & ~VolumeBits) | (volume & VolumeBits));
    Q_EMIT volumeChanged(volume);
}

bool VomarR::rds() const
{
    return slotConfig().moduleOptions & RdsBit;
}

bool VomarR::stereo() const
{
    return slotConfig().moduleOptions & StereoBit;
}
