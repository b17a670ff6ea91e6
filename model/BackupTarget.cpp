#include "BackupTarget.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

QString BackupTarget::refusal(const QString &path)
{
    // QFileInfo follows symbolic links: a link is judged by what it points to, and a dangling
    // link is a new file (the backup is created where it points).
    const QFileInfo target(path);
    if (!target.exists() || target.isFile())
        return QString();
    return tr("«%1» не является обычным файлом (это устройство, канал или папка). Резервная "
              "копия записывается только в новый или обычный файл.")
        .arg(QDir::toNativeSeparators(path));
}

QString BackupTarget::withSuffix(const QString &path, const QString &suffix)
{
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + suffix;
}
