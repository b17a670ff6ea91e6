/*
 * Keeps the chassis' state in one structure that its modules are created with, and turns incoming
 * data into changes of that state and signals. A full read replaces information, configuration and
 * levels in turn; a poll goes through applyUpdate(), which holds error signals back until the
 * flags have settled. checkErrors() sums the modules up into one device-wide flag. Listeners hear
 * of a change after the state holds it.
 */
#include "Device.h"

#include "FirmwareOutcome.h"
#include "GetAllDeviceInfoResponse.h"
#include "Module.h"
#include "UpdateDeviceInfoResponse.h"
#include "interfaces/ModuleFabric.h"

#include <QtCore/QScopedValueRollback>
#include <cstring>

namespace {

// Shares its byte with other options, so it is set and cleared without touching the remaining
// seven bits.
constexpr quint8 PllFailureBit = 0x80;

// Bit n belongs to slot n: a mask of 0x0005 marks slots 0 and 2.
bool maskBit(quint16 mask, int slot)
{
    return (mask >> slot) & 1u;
}

// The three error flags a chassis reports per slot; true when one of them changed.
bool setErrorFlags(SlotConfig &config, bool low, bool silent, bool pll)
{
    // Compared before the setters below overwrite the old flags.
    const bool changed = low != config.lowSignal() || silent != config.notResponding()
        || pll != bool(config.moduleOptions & PllFailureBit);
    config.setLowSignal(low);
    config.setNotResponding(silent);
    config.moduleOptions = quint8(pll ? config.moduleOptions | PllFailureBit
                                      : config.moduleOptions & ~PllFailureBit);
    return changed;
}

// A Tarsel reports no low-signal flags: a monitored module without level has a low signal. True
// when the flag changed.
bool deriveTarselLowSignal(SlotConfig &config, quint8 level)
{
    // An empty or unmonitored slot keeps whatever flag it has.
    if (!config.modulePresent() || config.diagnosticOff())
        return false;
    const bool low = level == 0;
    if (low == config.lowSignal())
        return false;
    config.setLowSignal(low);
    return true;
}

} // namespace

Device::Device(std::shared_ptr<Interfaces::ModuleFabric> fabric, SearchDevice::DeviceType model,
               QObject *parent)
    : QObject(parent)
    , fabric(std::move(fabric))
{
    state.model = model;
    // The slots start with modules of type 0, so module() has an object to return before the first
    // read. The parameter of the same name has been moved from, hence the explicit member.
    for (int slot = 0; slot < ModuleCount; ++slot)
        modules[slot] = this->fabric->create(0, slot, state);
}

Device::~Device() = default;

SearchDevice::DeviceType Device::model() const
{
    return state.model;
}

// Pads with zeros to the model's width: 123 reads "00123" on a Tarsel and "PSN000000123" on a
// Tarsel-X. A longer number is not cut.
QString Device::serialNumberText() const
{
    const quint32 serial = state.info.serialNumber;
    switch (state.model) {
    case SearchDevice::Tarsel:
        return QStringLiteral("%1").arg(serial, 5, 10, QLatin1Char('0'));
    case SearchDevice::TarselX:
        return QStringLiteral("PSN%1").arg(serial, 9, 10, QLatin1Char('0'));
    }
    return {};
}

QString Device::modelName() const
{
    return state.model == SearchDevice::Tarsel ? tr("Tarsel") : tr("Tarsel-X");
}

quint16 Device::firmwareVersion() const
{
    return state.info.firmwareVersion;
}

QString Device::firmwareVersionText() const
{
    return FirmwareOutcome::versionText(state.info.firmwareVersion);
}

// The low four bits hold the slot, so the result is within 0 to 15 whatever the upper bits are.
int Device::controlModule() const
{
    return state.config.controlModule & 0x0F;
}

// The range is asserted, which a release build does not check; callers must keep to it. The device
// goes on owning the module, and a later setConfig() may delete it.
Module *Device::module(int slot) const
{
    Q_ASSERT(slot >= 0 && slot < ModuleCount);
    return modules[slot].get();
}

const DeviceConfig &Device::config() const
{
    return state.config;
}

LevelBytes Device::thresholdLevels() const
{
    LevelBytes levels;
    std::memcpy(levels.data(), state.thresholdLevels, levels.size());
    return levels;
}

// The copy has modules and state of its own and shares just the fabric, so changing it does not
// touch this device. The configuration goes in before the levels, so that the levels reach modules
// of the right types.
std::unique_ptr<Device> Device::settingsCopy() const
{
    // The state is packed: its fields are copied, never bound to references.
    const SearchDevice::DeviceType model = state.model;
    auto copy = std::make_unique<Device>(fabric, model);
    copy->setInfo(state.info);
    copy->setName(deviceName);
    copy->setConfig(state.config);
    copy->setThresholdLevels(state.thresholdLevels);
    copy->setSignalLevels(state.signalLevels);
    return copy;
}

// Signals even when nothing differs; AlarmWatch takes the signal as the sign that the chassis has
// been read.
void Device::setInfo(const DeviceInfo &info)
{
    std::memcpy(&state.info, &info, sizeof(DeviceInfo));
    Q_EMIT infoChanged();
}

void Device::setName(const QString &name)
{
    if (name == deviceName)
        return;
    deviceName = name;
    Q_EMIT nameChanged(deviceName);
}

// The new words are copied first because the modules are created and rederived from the state.
// Each slot is announced, kept modules included, which makes AlarmWatch look at its status again.
// Pointers to a replaced module are no longer valid afterwards.
void Device::setConfig(const DeviceConfig &config)
{
    std::memcpy(&state.config, &config, sizeof(DeviceConfig));
    for (int slot = 0; slot < ModuleCount; ++slot) {
        const quint8 type = state.config.slots[slot].moduleType();
        if (fabric->isOtherType(modules[slot].get(), type))
            // The old module is deleted once the new one has taken its place.
            modules[slot] = fabric->create(type, slot, state);
        else
            modules[slot]->rederiveChannel();
        Q_EMIT moduleReplaced(modules[slot].get());
    }
    Q_EMIT controlModuleChanged(controlModule());
    checkErrors();
}

void Device::setControlModule(int slot)
{
    if (slot == controlModule())
        return;
    // The upper four bits are preserved: 0xA3 with slot 5 becomes 0xA5.
    state.config.controlModule = quint8((state.config.controlModule & 0xF0) | (slot & 0x0F));
    Q_EMIT controlModuleChanged(slot);
}

void Device::setThresholdLevels(const quint8 (&levels)[DeviceConfig::SlotCount])
{
    std::memcpy(state.thresholdLevels, levels, sizeof(state.thresholdLevels));
    for (const auto &module : modules)
        Q_EMIT module->thresholdLevelChanged(module->thresholdLevel());
}

// Level signals go out just for slots that changed, but the low-signal flag of a Tarsel is derived
// for each slot, because setErrors() or a new configuration may have altered the flag while the
// level stayed the same.
void Device::setSignalLevels(const quint8 (&levels)[DeviceConfig::SlotCount])
{
    for (int slot = 0; slot < ModuleCount; ++slot) {
        if (levels[slot] == state.signalLevels[slot])
            continue;
        state.signalLevels[slot] = levels[slot];
        Module *module = modules[slot].get();
        Q_EMIT module->signalLevelChanged(module->scaleLevel(), module->signalLevel());
    }
    // Here the levels have no bearing on the error flags, so there is nothing to check again.
    if (state.model == SearchDevice::TarselX)
        return;
    for (int slot = 0; slot < ModuleCount; ++slot) {
        if (deriveTarselLowSignal(state.config.slots[slot], state.signalLevels[slot])
            && !applyingUpdate)
            Q_EMIT modules[slot]->errorsChanged();
    }
    checkErrors();
}

void Device::setErrors(quint16 lowSignal, quint16 notResponding, quint16 pllFailure)
{
    for (int slot = 0; slot < ModuleCount; ++slot) {
        const bool changed = setErrorFlags(state.config.slots[slot], maskBit(lowSignal, slot),
                                           maskBit(notResponding, slot), maskBit(pllFailure, slot));
        if (changed && !applyingUpdate)
            Q_EMIT modules[slot]->errorsChanged();
    }
    checkErrors();
}

void Device::setRdsStereo(quint16 rds, quint16 stereo)
{
    for (int slot = 0; slot < ModuleCount; ++slot)
        modules[slot]->setRdsStereo(maskBit(rds, slot), maskBit(stereo, slot));
}

// On a Tarsel, setErrors() writes the low-signal flag from the mask and setSignalLevels() then
// derives it from the level. With a standing alarm the flag could drop and return within one poll,
// and listeners would take it for a new alarm. Comparing the status before and after lets through
// only a lasting difference.
void Device::applyUpdate(const Interfaces::UpdateDeviceInfoResponse &update)
{
    std::array<ModuleStatus, ModuleCount> before;
    for (int slot = 0; slot < ModuleCount; ++slot)
        before[slot] = modules[slot]->status();
    {
        // Restores the old value at the end of the block, which must come before checkErrors()
        // below, as that returns at once while the flag is set.
        const QScopedValueRollback<bool> quiet(applyingUpdate, true);
        setErrors(update.lowSignalMask, update.notRespondingMask, update.pllFailureMask);
        setSignalLevels(update.signalLevels);
    }
    for (int slot = 0; slot < ModuleCount; ++slot) {
        if (modules[slot]->status() != before[slot])
            Q_EMIT modules[slot]->errorsChanged();
    }
    checkErrors();
    setRdsStereo(update.rdsMask, update.stereoMask);
}

void Device::applyFullRead(const Interfaces::GetAllDeviceInfoResponse &read,
                           const NameLookup &storedName)
{
    // Comes first because the name is looked up by the serial number just read.
    setInfo(read.info);
    if (storedName)
        setName(storedName(modelName(), serialNumberText()));
    // The error flags go into the words before the modules are announced, so nobody sees the
    // words' older flags for a moment (an alarm raised and cleared again by one read).
    DeviceConfig config = read.config();
    for (int slot = 0; slot < ModuleCount; ++slot) {
        SlotConfig &word = config.slots[slot];
        setErrorFlags(word, maskBit(read.currentLowSignal, slot),
                      maskBit(read.currentNotResponding, slot),
                      maskBit(read.currentPllFailure, slot));
        if (state.model != SearchDevice::TarselX)
            deriveTarselLowSignal(word, read.signalLevels[slot]);
    }
    setConfig(config);
    setThresholdLevels(read.thresholdLevels);
    // The flags were derived from these same levels above, so this step finds them settled and
    // raises no further error signal.
    setSignalLevels(read.signalLevels);
}

// Signals when the device goes from no errors to some or back; a second faulty module changes
// nothing here and is known from its own signal.
void Device::checkErrors()
{
    if (applyingUpdate)
        return;
    bool found = false;
    for (const auto &module : modules) {
        if (module->hasErrors()) {
            found = true;
            break;
        }
    }
    if (found == errors)
        return;
    errors = found;
    Q_EMIT errorsChanged(errors);
}
