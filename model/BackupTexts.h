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
    static QString written();
    static QString cannotRead(const QString &error);
    static QString readFailed(const QString &report);
};
