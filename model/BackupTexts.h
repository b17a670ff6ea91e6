#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QString>

// The operator's words for writing and reading a settings backup, shared by the settings page and
// tarselctl.
class BackupTexts
{
    Q_DECLARE_TR_FUNCTIONS(BackupTexts)
public:
    static QString cannotWrite(const QString &error);
    // Said after a backup: the file was written, and where; the chassis itself is not touched.
    static QString written(const QString &path);
    static QString cannotRead(const QString &error);
    static QString readFailed(const QString &report);
};
