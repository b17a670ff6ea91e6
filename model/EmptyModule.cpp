/*
 * Answers for an unoccupied slot with constants, whatever raw byte, index or frequency is passed,
 * so these overrides never read the slot's bytes in the shared DeviceState.
 */
#include "EmptyModule.h"

#include "interfaces/ModuleVisitor.h"

EmptyModule::EmptyModule(int slot, DeviceState &state,
                         std::shared_ptr<Interfaces::ChannelTable> table)
    : Module(slot, state, std::move(table))
{ }

int EmptyModule::thresholdLevelDb(int) const
{
    return 0;
}

void EmptyModule::accept(Interfaces::ModuleVisitor &visitor)
{
    // Here *this has the static type EmptyModule, and overload resolution for visit() depends on
    // that.
    visitor.visit(*this);
}

int EmptyModule::scaleLevelOf(quint8) const
{
    return 0;
}

int EmptyModule::signalLevelOf(quint8) const
{
    return 0;
}

int EmptyModule::thresholdLevelOf(quint8) const
{
    return 0;
}

quint8 EmptyModule::thresholdRawOf(int) const
{
    return 0;
}

bool EmptyModule::isValidFrequency(quint32) const
{
    return false;
}
