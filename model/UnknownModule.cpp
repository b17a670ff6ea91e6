/*
 * Gives a module of unknown type neutral answers: each level conversion yields 0 and no frequency
 * is valid.
 */
#include "UnknownModule.h"

#include "interfaces/ModuleVisitor.h"

UnknownModule::UnknownModule(int slot, DeviceState &state,
                             std::shared_ptr<Interfaces::ChannelTable> table)
    : Module(slot, state, std::move(table))
{ }

int UnknownModule::thresholdLevelDb(int) const
{
    return 0;
}

void UnknownModule::accept(Interfaces::ModuleVisitor &visitor)
{
    // Here *this is an UnknownModule, which selects that overload of visit; an accept inherited
    // from elsewhere would select another.
    visitor.visit(*this);
}

int UnknownModule::scaleLevelOf(quint8) const
{
    return 0;
}

int UnknownModule::signalLevelOf(quint8) const
{
    return 0;
}

int UnknownModule::thresholdLevelOf(quint8) const
{
    return 0;
}

quint8 UnknownModule::thresholdRawOf(int) const
{
    return 0;
}

bool UnknownModule::isValidFrequency(quint32) const
{
    return false;
}
