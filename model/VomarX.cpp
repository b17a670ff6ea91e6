/*
 * Converts raw level bytes to scale indexes and dBuV, and keeps the video and sound standards as
 * two single bits of the slot's moduleOptions byte. The getters decode those bits on each call,
 * and the setters change one bit and emit only when the standard differs.
 */
#include "VomarX.h"

#include "DeviceState.h"
#include "interfaces/ModuleVisitor.h"

namespace {

constexpr quint8 VideoBit = 0x01;
constexpr quint8 SoundBit = 0x02;

} // namespace

VomarX::VomarX(int slot, DeviceState &state, std::shared_ptr<Interfaces::ChannelTable> table)
    : Module(slot, state, std::move(table))
{ }

int VomarX::thresholdLevelDb(int index) const
{
    // Equals signalLevelOf(thresholdRawOf(index)): index 3 gives raw 60 and 66 dBuV both ways.
    return 10 * index + 36;
}

void VomarX::accept(Interfaces::ModuleVisitor &visitor)
{
    visitor.visit(*this);
}

// Raw level bytes are signed; the division truncates toward zero.
int VomarX::scaleLevelOf(quint8 raw) const
{
    return (qint8(raw) - 30) / 10;
}

int VomarX::signalLevelOf(quint8 raw) const
{
    return qint8(raw) + 6;
}

int VomarX::thresholdLevelOf(quint8 raw) const
{
    return (qint8(raw) - 30) / 10;
}

quint8 VomarX::thresholdRawOf(int index) const
{
    // Index 9 gives 120, which still fits a signed byte as the readers above expect; 10 would give
    // 130 and read back as negative.
    return quint8(10 * index + 30);
}

bool VomarX::isValidFrequency(quint32 kHz) const
{
    return kHz >= 48000 && kHz <= 862000;
}

VomarX::VideoStandart VomarX::videoStandart() const
{
    return (slotConfig().moduleOptions & VideoBit) ? BG : DK;
}

void VomarX::setVideoStandart(VideoStandart standart)
{
    if (standart == videoStandart())
        return;
    quint8 &options = slotConfig().moduleOptions;
    options = quint8((options & ~VideoBit) | (standart & 1));
    Q_EMIT videoStandartChanged(standart);
}

VomarX::SoundStandart VomarX::soundStandart() const
{
    return (slotConfig().moduleOptions & SoundBit) ? A2 : NICAM;
}

void VomarX::setSoundStandart(SoundStandart standart)
{
    if (standart == soundStandart())
        return;
    quint8 &options = slotConfig().moduleOptions;
    // A2 is 1 and must move up one place to land on SoundBit; the video standard needs no shift.
    options = quint8((options & ~SoundBit) | ((standart & 1) << 1));
    Q_EMIT soundStandartChanged(standart);
}
