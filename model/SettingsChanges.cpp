/*
 * Compares two chassis models by the text of their settings and words the differences for people.
 * Each model is first flattened into a snapshot by sending the Get visitor through its modules,
 * and the snapshots are then compared slot by slot. The resulting entries keep the parameter names
 * and values as Get gives them. Translation and nicer wording come only when an entry is shown, so
 * the comparison does not depend on the language.
 */
#include "SettingsChanges.h"

#include "Device.h"
#include "Module.h"

#include <QtCore/QHash>

QString SettingChange::text() const
{
    if (isControlModule())
        return SettingsChanges::tr("Управляющий модуль: %1 -> %2").arg(before, after);
    // The four texts go in with one call, which fills their places in a single pass. A "%"
    // followed by a digit inside a module name or value is therefore not taken for a placeholder.
    return SettingsChanges::tr("Слот %1 (%2): %3: %4 -> %5")
        .arg(slot)
        .arg(moduleName, settingName(), valueText(before), valueText(after));
}

QString SettingChange::settingName() const
{
    if (isControlModule())
        return SettingsChanges::tr("Управляющий модуль");
    return SettingsChanges::parameterName(parameter);
}

// The names are matched here exactly as the entry spells them, unlike in parameterName, which
// ignores case.
QString SettingChange::valueText(const QString &value) const
{
    // As the module page shows them.
    if (parameter == QLatin1String("diagnostic"))
        return value == QLatin1String("true") ? SettingsChanges::tr("Включена")
                                              : SettingsChanges::tr("Выключена");
    // Only a two-character value is split: "DK" would read "D/K". Longer or shorter ones are shown
    // unchanged.
    if (parameter == QLatin1String("videoStandart") && value.size() == 2)
        return value.left(1) + QLatin1Char('/') + value.right(1);
    return value;
}

// The arrays have a fixed size and the index is not checked, so the module count must not exceed
// SlotCount. Slots beyond the count keep empty entries, which compare as equal.
SettingsChanges::Snapshot SettingsChanges::snapshot(const Device &device)
{
    Snapshot shot;
    Get get;
    for (int slot = 0; slot < device.moduleCount(); ++slot) {
        // One visitor serves all slots; without clearing it, a parameter of the previous module
        // could show up in this one.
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
        // The walk follows the later model's parameters. One that the earlier model lacks counts
        // as an empty text there, and one that only the earlier model has gives no entry.
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            const QString was = old.value(it.key()).toString();
            const QString will = it.value().toString();
            if (was != will)
                changes.append({int(slot), after.moduleNames[slot], it.key(), was, will});
        }
    }
    // The control module belongs to no slot, so its entry carries slot -1 and no names, which is
    // what isControlModule relies on.
    if (before.controlModule != after.controlModule)
        changes.append({-1, QString(), QString(), QString::number(before.controlModule),
                        QString::number(after.controlModule)});
    return changes;
}

QVector<SettingChange> SettingsChanges::between(const Device &before, const Device &after)
{
    return between(snapshot(before), snapshot(after));
}

QString SettingsChanges::parameterName(const QString &parameter)
{
    // Keyed in lower case: a backup's reader and the model spell the names differently.
    static const QHash<QString, const char *> names {
        {QStringLiteral("frequency"), QT_TRANSLATE_NOOP("SettingsChanges", "Частота, МГц")},
        {QStringLiteral("diagnostic"), QT_TRANSLATE_NOOP("SettingsChanges", "Диагностика")},
        {QStringLiteral("thresholdlevel"),
         QT_TRANSLATE_NOOP("SettingsChanges", "Пороговый уровень")},
        {QStringLiteral("volume"), QT_TRANSLATE_NOOP("SettingsChanges", "Громкость")},
        {QStringLiteral("videostandart"), QT_TRANSLATE_NOOP("SettingsChanges", "Стандарт видео")},
        {QStringLiteral("soundstandart"), QT_TRANSLATE_NOOP("SettingsChanges", "Стандарт аудио")},
    };
    // An unknown name gives a null pointer and is returned with its own spelling. The table holds
    // source texts only, and the translation is looked up at each call.
    const char *name = names.value(parameter.toLower());
    return name ? tr(name) : parameter;
}

// The list is never empty, so a caller can print it without a special case for no changes.
QStringList SettingsChanges::lines(const QVector<SettingChange> &changes)
{
    QStringList out;
    for (const SettingChange &change : changes)
        out << change.text();
    if (out.isEmpty())
        out << tr("Изменений нет");
    return out;
}
