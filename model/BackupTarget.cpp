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
    // Only the format's own suffix counts: a dated name ("копия 03.01.2027") or another
    // extension ends in something else, and the restore dialog would not list the file.
    if (path.isEmpty()
        || QFileInfo(path).fileName().endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive))
        return path;
    return path + QLatin1Char('.') + suffix;
}
