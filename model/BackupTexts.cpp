/*
 * Each message is a translated template with one argument filled in; the path in written() is
 * first turned to the platform's separators, while error and report texts go in unchanged.
 */
#include "BackupTexts.h"

#include <QtCore/QDir>

QString BackupTexts::cannotWrite(const QString &error)
{
    return tr("Не удалось открыть файл для записи настроек: %1").arg(error);
}

QString BackupTexts::written(const QString &path)
{
    return tr("Резервная копия настроек записана в файл:\n%1").arg(QDir::toNativeSeparators(path));
}

QString BackupTexts::cannotRead(const QString &error)
{
    return tr("Не удалось открыть файл для чтения настроек: %1").arg(error);
}

QString BackupTexts::readFailed(const QString &report)
{
    return tr("Во время чтения файла настроек произошла ошибка: %1").arg(report);
}
