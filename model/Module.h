#pragma once

#include "ModuleStatus.h"
#include "SearchDevice.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <memory>

struct DeviceState;
struct SlotConfig;

namespace Interfaces {
class ChannelTable;
class ModuleVisitor;
} // namespace Interfaces

// Whatever occupies one slot of a chassis. A module reads and writes its slot's bytes in the
// Device's DeviceState in place and converts raw level bytes the way its module type does.
// Created by the ModuleFabric, owned by the Device; GUI thread only.
class Module : public QObject
{
    Q_OBJECT
public:
    ~Module() override;

    // Level in dBuV that a threshold index stands for.
    virtual int thresholdLevelDb(int index) const = 0;
    virtual void accept(Interfaces::ModuleVisitor &visitor) = 0;
    // Raw level bytes are read as signed 8-bit numbers.
    virtual int scaleLevelOf(quint8 raw) const = 0;
    virtual int signalLevelOf(quint8 raw) const = 0;
    virtual int thresholdLevelOf(quint8 raw) const = 0;
    virtual quint8 thresholdRawOf(int index) const = 0;
    virtual bool isValidFrequency(quint32 kHz) const = 0;
    // The threshold indexes an operator may choose: 1 to 9.
    virtual QList<int> thresholdLevelChoices() const;
    // Only an FM module has RDS and stereo indication.
    virtual void setRdsStereo(bool rds, bool stereo);

    int slot() const { return slotNumber; }
    QString name() const { return typeName; }
    bool isStub() const { return stub; }
    bool hasSignalLevel() const { return signalLevelShown; }
    SearchDevice::DeviceType deviceModel() const;

    quint32 frequency() const; // kHz
    QString channel() const { return channelText; }
    QStringList channels() const;
    bool diagnostic() const;
    int thresholdLevel() const;
    int scaleLevel() const; // 0..9
    int signalLevel() const; // dBuV
    ModuleStatus status() const;
    bool hasErrors() const;

    // False, and nothing changes, for a frequency the module cannot take.
    bool setFrequency(quint32 kHz);
    // Throws WrongChannelName for a name the module's channel table does not know.
    void setChannel(const QString &name);
    void setDiagnostic(bool on);
    void setThresholdLevel(int index);

Q_SIGNALS:
    void frequencyChanged();
    void channelChanged(const QString &channel);
    void diagnosticChanged(bool on);
    void signalLevelChanged(int scaleLevel, int signalLevel);
    void thresholdLevelChanged(int index);
    // One of the status bits changed; emitted by the Device, which applies the chassis' reports.
    void errorsChanged();

protected:
    Module(int slot, DeviceState &state, std::shared_ptr<Interfaces::ChannelTable> table);

    SlotConfig &slotConfig();
    const SlotConfig &slotConfig() const;
    quint8 rawSignalLevel() const;
    quint8 rawThresholdLevel() const;

private:
    friend class Device;
    friend class ModuleFabric;

    // A new configuration block was copied under the module: take the channel name of the new
    // frequency without announcing it.
    void rederiveChannel();

    int slotNumber;
    DeviceState &state;
    std::shared_ptr<Interfaces::ChannelTable> channelTable;
    QString channelText;
    QString typeName;
    bool stub = false;
    bool signalLevelShown = false;
};
