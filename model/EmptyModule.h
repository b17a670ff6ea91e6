#pragma once

#include "Module.h"

// A slot without a module: no settings, no levels, no frequency is valid.
class EmptyModule : public Module
{
    Q_OBJECT
public:
    EmptyModule(int slot, DeviceState &state, std::shared_ptr<Interfaces::ChannelTable> table);

    int thresholdLevelDb(int index) const override;
    void accept(Interfaces::ModuleVisitor &visitor) override;
    int scaleLevelOf(quint8 raw) const override;
    int signalLevelOf(quint8 raw) const override;
    int thresholdLevelOf(quint8 raw) const override;
    quint8 thresholdRawOf(int index) const override;
    bool isValidFrequency(quint32 kHz) const override;
};
