/*
 * Gives typed access to one slot's bytes in a DeviceState that the module refers to but does not
 * own, so the state must outlive it. Getters decode the bytes on every call; the channel name
 * alone is cached, and whatever changes the frequency has to renew it. Setters return early when
 * nothing would change, write the new value and then emit, so a connected slot already reads the
 * new state.
 */
#include "Module.h"

#include "ChannelTable.h"
#include "DeviceState.h"

#include <algorithm>

namespace {

constexpr quint8 PllFailureBit = 0x80;

} // namespace

// The channel name comes last because frequency() needs slotNumber and state, and the lookup needs
// channelTable. The table must not be null.
Module::Module(int slot, DeviceState &state, std::shared_ptr<Interfaces::ChannelTable> table)
    : slotNumber(slot)
    , state(state)
    , channelTable(std::move(table))
    , channelText(channelTable->channelName(frequency()))
{ }

Module::~Module() = default;

void Module::setRdsStereo(bool, bool) { }

SearchDevice::DeviceType Module::deviceModel() const
{
    return state.model;
}

quint32 Module::frequency() const
{
    return slotConfig().frequency();
}

QStringList Module::channels() const
{
    return channelTable->channels();
}

bool Module::diagnostic() const
{
    return !slotConfig().diagnosticOff();
}

QList<int> Module::thresholdLevelChoices() const
{
    return {1, 2, 3, 4, 5, 6, 7, 8, 9};
}

int Module::thresholdLevel() const
{
    return thresholdLevelOf(rawThresholdLevel());
}

int Module::scaleLevel() const
{
    // The type's conversion may leave the scale, so the result is held to 0..9.
    return std::clamp(scaleLevelOf(rawSignalLevel()), 0, 9);
}

int Module::signalLevel() const
{
    return signalLevelOf(rawSignalLevel());
}

ModuleStatus Module::status() const
{
    const SlotConfig &config = slotConfig();
    ModuleStatus result;
    result.setFlag(ModuleStatusFlag::LowSignal, config.lowSignal());
    result.setFlag(ModuleStatusFlag::Replaced, config.moduleReplaced());
    result.setFlag(ModuleStatusFlag::PllFailure, config.moduleOptions & PllFailureBit);
    result.setFlag(ModuleStatusFlag::NotResponding, config.notResponding());
    result.setFlag(ModuleStatusFlag::SlotFailure, config.slotFailure());
    return result;
}

bool Module::hasErrors() const
{
    // Any flag counts, so a replaced module or a low signal is reported here as well.
    return status() != ModuleStatus();
}

bool Module::setFrequency(quint32 kHz)
{
    // Validity is tested before equality, so a frequency the module cannot take gives false even
    // if the slot already holds it.
    if (!isValidFrequency(kHz))
        return false;
    if (kHz == frequency())
        return true;
    slotConfig().setFrequency(kHz);
    const QString name = channelTable->channelName(kHz);
    // Neighbouring frequencies can share a channel name, in which case only frequencyChanged() is
    // emitted.
    if (name != channelText) {
        channelText = name;
        Q_EMIT channelChanged(channelText);
    }
    Q_EMIT frequencyChanged();
    return true;
}

void Module::setChannel(const QString &name)
{
    if (name == channelText)
        return;
    // An unknown name throws here, before anything has changed.
    const quint32 kHz = channelTable->channelFrequency(name);
    slotConfig().setFrequency(kHz);
    channelText = name;
    Q_EMIT frequencyChanged();
    Q_EMIT channelChanged(channelText);
}

void Module::setDiagnostic(bool on)
{
    if (on == diagnostic())
        return;
    // The slot stores the setting inverted: diagnostics are on while the "off" mark is clear.
    slotConfig().setDiagnosticOff(!on);
    Q_EMIT diagnosticChanged(on);
}

void Module::setThresholdLevel(int index)
{
    // Indexes are compared, not raw bytes, so a raw value that already decodes to this index is
    // left as it is.
    if (index == thresholdLevel())
        return;
    state.thresholdLevels[slotNumber] = thresholdRawOf(index);
    Q_EMIT thresholdLevelChanged(index);
}

SlotConfig &Module::slotConfig()
{
    return state.config.slots[slotNumber];
}

const SlotConfig &Module::slotConfig() const
{
    return state.config.slots[slotNumber];
}

quint8 Module::rawSignalLevel() const
{
    return state.signalLevels[slotNumber];
}

quint8 Module::rawThresholdLevel() const
{
    return state.thresholdLevels[slotNumber];
}

void Module::rederiveChannel()
{
    channelText = channelTable->channelName(frequency());
}
