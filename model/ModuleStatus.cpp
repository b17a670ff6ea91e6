/*
 * Turns a slot's status bits into a severity and into text. The log name is the untranslated
 * source string, and the shown name is that same string looked up in the "ModuleStatus"
 * translation context, so a name read back from a log can still be translated. Both names start
 * from the most serious flag, while severity takes the maximum over the flags that are set. The
 * functions keep no state of their own.
 */
#include "ModuleStatus.h"

#include <QtCore/QCoreApplication>
#include <algorithm>

namespace {

// The names as written, in the translation context "ModuleStatus".
const char *statusSource(ModuleStatus status)
{
    // Tested first because an empty status has no flag to match below and would otherwise end up
    // with the unknown-error text, which is left for bits outside the five flags.
    if (!status)
        return QT_TRANSLATE_NOOP("ModuleStatus", "Норма");
    switch (mostSeriousFlag(status)) {
    case ModuleStatusFlag::SlotFailure:
        return QT_TRANSLATE_NOOP("ModuleStatus", "Слот неисправен");
    case ModuleStatusFlag::NotResponding:
        return QT_TRANSLATE_NOOP("ModuleStatus", "Не отвечает");
    case ModuleStatusFlag::PllFailure:
        return QT_TRANSLATE_NOOP("ModuleStatus", "Авария ФАПЧ");
    case ModuleStatusFlag::Replaced:
        return QT_TRANSLATE_NOOP("ModuleStatus", "Заменен");
    case ModuleStatusFlag::LowSignal:
        return QT_TRANSLATE_NOOP("ModuleStatus", "Низкий уровень сигнала");
    }
    return QT_TRANSLATE_NOOP("ModuleStatus", "Неизвестная ошибка");
}

} // namespace

ModuleStatusFlag mostSeriousFlag(ModuleStatus status)
{
    // The list order is the priority: status 10 (NotResponding 8 with Replaced 2) gives
    // NotResponding.
    for (const ModuleStatusFlag flag :
         {ModuleStatusFlag::SlotFailure, ModuleStatusFlag::NotResponding,
          ModuleStatusFlag::PllFailure, ModuleStatusFlag::Replaced, ModuleStatusFlag::LowSignal})
        if (status.testFlag(flag))
            return flag;
    return ModuleStatusFlag {};
}

StatusSeverity severityOf(ModuleStatusFlag flag)
{
    switch (flag) {
    case ModuleStatusFlag::SlotFailure:
    case ModuleStatusFlag::NotResponding:
    case ModuleStatusFlag::PllFailure:
        return StatusSeverity::Critical;
    case ModuleStatusFlag::Replaced:
    case ModuleStatusFlag::LowSignal:
        return StatusSeverity::Warning;
    }
    return StatusSeverity::Normal;
}

StatusSeverity severityOf(ModuleStatus status)
{
    // std::max relies on the enum's ascending values: LowSignal with PllFailure compares 1 and 2
    // and gives Critical.
    StatusSeverity worst = StatusSeverity::Normal;
    for (const ModuleStatusFlag flag :
         {ModuleStatusFlag::SlotFailure, ModuleStatusFlag::NotResponding,
          ModuleStatusFlag::PllFailure, ModuleStatusFlag::Replaced, ModuleStatusFlag::LowSignal})
        if (status.testFlag(flag))
            worst = std::max(worst, severityOf(flag));
    return worst;
}

QString statusName(ModuleStatus status)
{
    return QCoreApplication::translate("ModuleStatus", statusSource(status));
}

QString statusLogName(ModuleStatus status)
{
    return QString::fromUtf8(statusSource(status));
}

QString shownStatusName(const QString &logName)
{
    // The log name itself is the lookup key; text without a translation comes back unchanged.
    return QCoreApplication::translate("ModuleStatus", logName.toUtf8().constData());
}

QString signalLevelName(int scaleLevel)
{
    static const char *const names[] = {
        QT_TRANSLATE_NOOP("ModuleStatus", "Нет сигнала (0)"),
        QT_TRANSLATE_NOOP("ModuleStatus", "Слабый уровень (1)"),
        QT_TRANSLATE_NOOP("ModuleStatus", "Нормальный уровень (2)"),
        QT_TRANSLATE_NOOP("ModuleStatus", "Нормальный уровень (3)"),
        QT_TRANSLATE_NOOP("ModuleStatus", "Нормальный уровень (4)"),
        QT_TRANSLATE_NOOP("ModuleStatus", "Высокий уровень (5)"),
        QT_TRANSLATE_NOOP("ModuleStatus", "Слишком высокий уровень (6)"),
        QT_TRANSLATE_NOOP("ModuleStatus", "Перегруз (7)"),
        QT_TRANSLATE_NOOP("ModuleStatus", "Перегруз (8)"),
        QT_TRANSLATE_NOOP("ModuleStatus", "Перегруз (9)"),
    };
    // Guards the array index: -1 or 10 gives an empty string.
    if (scaleLevel < 0 || scaleLevel >= int(std::size(names)))
        return {};
    return QCoreApplication::translate("ModuleStatus", names[scaleLevel]);
}
