/*
 * Common base of a firmware update, which reports its steps and progress through signals while a
 * subclass's run() does the work.
 */
#pragma once

#include "Transaction.h"

#include <QtCore/QMetaType>

namespace Interfaces {

class UpdateFirmware : public Transaction
{
    Q_OBJECT
public:
    enum Status { Reboot = 0, Flash = 1, WaitForBoot = 2 };
    // Lets Qt's meta-object system turn a status value into its name.
    Q_ENUM(Status)

    explicit UpdateFirmware(QObject *parent = nullptr);

Q_SIGNALS:
    void started();
    void success();
    // Carries the step that was under way, so there is no need to track statusChanged for it.
    void error(Interfaces::UpdateFirmware::Status whileDoing);
    void statusChanged(Interfaces::UpdateFirmware::Status status);
    void progressChanged(int progress);
    void progressMaxChanged(int progressMax);
};

} // namespace Interfaces

Q_DECLARE_METATYPE(Interfaces::UpdateFirmware::Status)
