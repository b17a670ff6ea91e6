/*
 * Builds the translatable messages about a backup file; the caller's error or report text replaces
 * %1 unchanged, and no state is kept between calls.
 */
#include "BackupTexts.h"

QString BackupTexts::cannotWrite(const QString &error)
{
    return tr("Не удалось открыть файл для записи настроек: %1").arg(error);
}

QString BackupTexts::written()
{
    return tr("Настройки успешно сохранены");
}

QString BackupTexts::cannotRead(const QString &error)
{
    return tr("Не удалось открыть файл для чтения настроек: %1").arg(error);
}

QString BackupTexts::readFailed(const QString &report)
{
    return tr("Во время чтения файла настроек произошла ошибка: %1").arg(report);
}
