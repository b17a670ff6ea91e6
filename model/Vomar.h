#pragma once

#include "Module.h"

// The basic TV demodulator: tuned by frequency or channel, with a four-step level indication and
// no dBuV reading.
class Vomar : public Module
{
    Q_OBJECT
public:
    Vomar(int slot, DeviceState &state, std::shared_ptr<Interfaces::ChannelTable> table);

    int thresholdLevelDb(int index) const override;
    void accept(Interfaces::ModuleVisitor &visitor) override;
    int scaleLevelOf(quint8 raw) const override;
    int signalLevelOf(quint8 raw) const override;
    int thresholdLevelOf(quint8 raw) const override;
    quint8 thresholdRawOf(int index) const override;
    bool isValidFrequency(quint32 kHz) const override;
    // The chassis keeps four raw threshold steps for a Vomar: the odd indexes.
    QList<int> thresholdLevelChoices() const override;
};
