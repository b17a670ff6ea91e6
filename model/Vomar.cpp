#include "Vomar.h"

#include "interfaces/ModuleVisitor.h"

Vomar::Vomar(int slot, DeviceState &state, std::shared_ptr<Interfaces::ChannelTable> table)
    : Module(slot, state, std::move(table))
{ }

// The module has no dBuV reading.
int Vomar::thresholdLevelDb(int) const
{
    return 0;
}

void Vomar::accept(Interfaces::ModuleVisitor &visitor)
{
    visitor.visit(*this);
}

// The module reports four level steps, 1 to 4, shown on every other scale position.
int Vomar::scaleLevelOf(quint8 raw) const
{
    switch (raw) {
    case 1:
        return 3;
    case 2:
        return 5;
    case 3:
        return 7;
    case 4:
        return 9;
    default:
        return 0;
    }
}

int Vomar::signalLevelOf(quint8) const
{
    return 0;
}

// A Tarsel reports no thresholds: its 0 stands for the lowest one.
int Vomar::thresholdLevelOf(quint8 raw) const
{
    return raw == 0 ? 1 : scaleLevelOf(raw);
}

QList<int> Vomar::thresholdLevelChoices() const
{
    return {1, 3, 5, 7, 9};
}

quint8 Vomar::thresholdRawOf(int index) const
{
    switch (index) {
    case 3:
        return 1;
    case 5:
        return 2;
    case 7:
        return 3;
    case 9:
        return 4;
    default:
        return 0;
    }
}

bool Vomar::isValidFrequency(quint32 kHz) const
{
    return kHz >= 48000 && kHz <= 862000;
}
