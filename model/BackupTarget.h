#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QString>

// Where a settings backup may be written. A backup replaces its target with a new regular file,
// so an existing target that is not a regular file (a device node, a named pipe, a folder, or a
// symbolic link to one of them) is refused: replacing a device node by a file breaks the device,
// and reporting a backup written into a pipe as saved is false. A new file, an existing regular
// file and a link to one are fine. The window and tarselctl ask this one rule.
class BackupTarget
{
    Q_DECLARE_TR_FUNCTIONS(BackupTarget)
public:
    // Empty when a backup may be written to path; otherwise why not, for the operator.
    static QString refusal(const QString &path);
    // The path with the format's suffix ("xml") added unless its file name already ends with it
    // (in any case): a file without it would be missing from the restore dialog, which lists the
    // format's files.
    static QString withSuffix(const QString &path, const QString &suffix);
};
