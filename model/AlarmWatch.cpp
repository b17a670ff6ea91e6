/*
 * Remembers each slot's last status and compares it with the new one whenever a module is
 * announced or reports changed errors, turning the difference into a raised or cleared signal.
 */
#include "AlarmWatch.h"

#include "Device.h"
#include "Module.h"

AlarmWatch::AlarmWatch(Device *device, QObject *parent)
    : QObject(parent)
{
    connect(device, &Device::moduleReplaced, this, &AlarmWatch::watch);
    connect(device, &Device::infoChanged, this, [this] { known = true; });
    for (int slot = 0; slot < device->moduleCount(); ++slot)
        watch(device->module(slot));
}

void AlarmWatch::watch(Module *module)
{
    const int slot = module->slot();
    if (slot < 0 || slot >= int(connections.size()))
        return;
    disconnect(connections[slot]);
    connections[slot]
        = connect(module, &Module::errorsChanged, this, [this, module] { check(module); });
    check(module);
}

void AlarmWatch::check(const Module *module)
{
    const int slot = module->slot();
    if (slot < 0 || slot >= int(last.size()))
        return;
    const ModuleStatus now = module->status();
    const ModuleStatus before = std::exchange(last[slot], now);
    // Going from flag 1 to flags 1 and 2 raises an alarm; losing only one of them signals nothing,
    // and losing both clears it.
    if (now & ~before)
        Q_EMIT alarmRaised(slot, module->name(), statusName(now));
    else if (!now && before)
        Q_EMIT alarmCleared(slot, module->name());
}
