#include "SettingsChanges.h"

#include "Device.h"
#include "Module.h"

QString SettingChange::text() const
{
    if (isControlModule())
        return SettingsChanges::tr("Управляющий модуль: %1 -> %2").arg(before, after);
    return SettingsChanges::tr("Слот %1 (%2): %3: %4 -> %5")
        .arg(slot)
        .arg(moduleName, parameter, before, after);
}

SettingsChanges::Snapshot SettingsChanges::snapshot(const Device &device)
{
    Snapshot shot;
    Get get;
    for (int slot = 0; slot < device.moduleCount(); ++slot) {
        get.clear();
        device.module(slot)->accept(get);
        shot.slots[size_t(slot)] = get.parameters();
        shot.moduleNames[size_t(slot)] = device.module(slot)->name();
    }
    shot.controlModule = device.controlModule();
    return shot;
}

QVector<SettingChange> SettingsChanges::between(const Snapshot &before, const Snapshot &after)
{
    QVector<SettingChange> changes;
    for (size_t slot = 0; slot < before.slots.size(); ++slot) {
        const Get::Parameters &old = before.slots[slot];
        const Get::Parameters &now = after.slots[slot];
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            const QString was = old.value(it.key()).toString();
            const QString will = it.value().toString();
            if (was != will)
                changes.append({int(slot), after.moduleNames[slot], it.key(), was, will});
        }
    }
    if (before.controlModule != after.controlModule)
        changes.append({-1, QString(), QString(), QString::number(before.controlModule),
                        QString::number(after.controlModule)});
    return changes;
}

QVector<SettingChange> SettingsChanges::between(const Device &before, const Device &after)
{
    return between(snapshot(before), snapshot(after));
}

QStringList SettingsChanges::lines(const QVector<SettingChange> &changes)
{
    QStringList out;
    for (const SettingChange &change : changes)
        out << change.text();
    if (out.isEmpty())
        out << tr("Изменений нет");
    return out;
}
