/*
 * Holds the translatable sentences for a chassis' unfavourable answers, each returned on its own
 * for the caller to combine.
 */
#include "ChassisAnswerTexts.h"

QString ChassisAnswerTexts::title()
{
    return tr("Ошибка сохранения параметров на устройство");
}

QString ChassisAnswerTexts::parametersRejected()
{
    return tr("Во время передачи новых параметров, устройство сообщило, что они не "
              "соответсвуют допустимым.");
}

QString ChassisAnswerTexts::memoryCorrupted()
{
    return tr("Во время передачи новых параметров, устройство сообщило, что запись настроек "
              "невозможна из-за повреждения памяти.");
}

// The wording leaves the outcome open: an unknown code proves neither that the settings were
// stored nor that they were refused.
QString ChassisAnswerTexts::unexpectedStoreStatus(int status)
{
    return tr("Устройство дало неожиданный ответ (код %1). Сохранение настроек не подтверждено.")
        .arg(status);
}

// Speaks of one module's change, not of storing the configuration.
QString ChassisAnswerTexts::unexpectedModuleSettingStatus(int status)
{
    return tr("Устройство дало неожиданный ответ (код %1). Изменение настроек модуля не "
              "подтверждено.")
        .arg(status);
}

QString ChassisAnswerTexts::seeTheManual()
{
    return tr("За дополнительной информацией обратитесь к руководству пользователя данной "
              "программы.");
}
