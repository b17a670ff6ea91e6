#pragma once

#include "DeviceState.h"

#include <QtCore/QObject>
#include <array>
#include <functional>
#include <memory>

class Module;

namespace Interfaces {
class ModuleFabric;
struct GetAllDeviceInfoResponse;
struct UpdateDeviceInfoResponse;
} // namespace Interfaces

// The in-memory model of one connected chassis: identity, name, the sixteen slot modules, the
// control module and one aggregate error flag. Filled and refreshed from the chassis' reports by
// its settings page; everything else follows it through signals. GUI thread only.
class Device : public QObject
{
    Q_OBJECT
public:
    static constexpr int ModuleCount = DeviceConfig::SlotCount;

    Device(std::shared_ptr<Interfaces::ModuleFabric> fabric, SearchDevice::DeviceType model,
           QObject *parent = nullptr);
    ~Device() override;

    SearchDevice::DeviceType model() const;
    QString name() const { return deviceName; }
    // The chassis' key in the name store and the first part of its log file name.
    QString serialNumberText() const;
    QString modelName() const;
    quint16 firmwareVersion() const;
    QString firmwareVersionText() const;
    int controlModule() const;
    bool hasErrors() const { return errors; }
    int moduleCount() const { return ModuleCount; }
    Module *module(int slot) const;
    const DeviceConfig &config() const;
    LevelBytes thresholdLevels() const;

    // A model of the same chassis with the same identity, configuration, thresholds and levels,
    // followed by nobody: a restore is tried on it before this model changes.
    std::unique_ptr<Device> settingsCopy() const;

    void setInfo(const DeviceInfo &info);
    void setName(const QString &name);
    // Keeps each slot's module object while its class still fits the slot's type code.
    void setConfig(const DeviceConfig &config);
    void setControlModule(int slot);
    void setThresholdLevels(const quint8 (&levels)[DeviceConfig::SlotCount]);
    void setSignalLevels(const quint8 (&levels)[DeviceConfig::SlotCount]);
    // Bit i of each mask belongs to slot i.
    void setErrors(quint16 lowSignal, quint16 notResponding, quint16 pllFailure);
    void setRdsStereo(quint16 rds, quint16 stereo);
    // One poll's report: errors, levels, then RDS and stereo. A module announces errorsChanged,
    // and the device its aggregate flag, only where the state after the whole report differs from
    // the state before it: on a Tarsel the zero masks clear a low-signal flag that the levels then
    // set again, which must not read as two changes on every poll.
    void applyUpdate(const Interfaces::UpdateDeviceInfoResponse &update);

    // The name the name store keeps for a chassis of this model name and serial number text.
    using NameLookup
        = std::function<QString(const QString &modelName, const QString &serialNumberText)>;
    // A whole read of the chassis, as every program applies it: identity, the stored name (when a
    // lookup is given), configuration, thresholds, levels. The modules start from the errors the
    // chassis reports now (the error reply read with the latched errors), not from the flags of
    // the configuration words, which may be older: the state is the one a poll would give, so the
    // first poll after it changes nothing. The read announces itself through moduleReplaced for
    // every slot; no module announces errorsChanged for it.
    void applyFullRead(const Interfaces::GetAllDeviceInfoResponse &read,
                       const NameLookup &storedName = {});

Q_SIGNALS:
    void errorsChanged(bool hasErrors);
    void infoChanged();
    void controlModuleChanged(int slot);
    void nameChanged(const QString &name);
    void moduleReplaced(Module *module);

private:
    void checkErrors();

    DeviceState state;
    std::shared_ptr<Interfaces::ModuleFabric> fabric;
    std::array<std::unique_ptr<Module>, ModuleCount> modules;
    QString deviceName;
    bool errors = false;
    bool applyingUpdate = false; // announcements wait for the end of applyUpdate
};
