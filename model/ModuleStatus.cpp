#include "ModuleStatus.h"

#include <QtCore/QCoreApplication>

ModuleStatusFlag mostSeriousFlag(ModuleStatus status)
{
    for (const ModuleStatusFlag flag :
         {ModuleStatusFlag::SlotFailure, ModuleStatusFlag::NotResponding,
          ModuleStatusFlag::PllFailure, ModuleStatusFlag::Replaced, ModuleStatusFlag::LowSignal})
        if (status.testFlag(flag))
            return flag;
    return ModuleStatusFlag {};
}

QString statusName(ModuleStatus status)
{
    const auto tr
        = [](const char *text) { return QCoreApplication::translate("ModuleStatus", text); };
    if (!status)
        return tr("Норма");
    switch (mostSeriousFlag(status)) {
    case ModuleStatusFlag::SlotFailure:
        return tr("Слот неисправен");
    case ModuleStatusFlag::NotResponding:
        return tr("Не отвечает");
    case ModuleStatusFlag::PllFailure:
        return tr("Авария ФАПЧ");
    case ModuleStatusFlag::Replaced:
        return tr("Заменен");
    case ModuleStatusFlag::LowSignal:
        return tr("Низкий уровень сигнала");
    }
    return tr("Неизвестная ошибка");
}

QString signalLevelName(int scaleLevel)
{
    static const char *const names[] = {
        "Нет сигнала (0)",
        "Слабый уровень (1)",
        "Нормальный уровень (2)",
        "Нормальный уровень (3)",
        "Нормальный уровень (4)",
        "Высокий уровень (5)",
        "Слишком высокий уровень (6)",
        "Перегруз (7)",
        "Перегруз (8)",
        "Перегруз (9)",
    };
    if (scaleLevel < 0 || scaleLevel >= int(std::size(names)))
        return {};
    return QString::fromUtf8(names[scaleLevel]);
}
