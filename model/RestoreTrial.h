#pragma once

#include "SettingsChanges.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVector>

class Device;
class QIODevice;

namespace Interfaces {
class SettingsSerializer;
} // namespace Interfaces

// A backup file tried on a copy of a chassis' model before the model itself is touched: whether
// the file is accepted, the report its restore gives, and every setting it would change. The file
// is read once, so applying it applies exactly what was tried, even should the file change in
// between. The serializer must outlive the trial.
class RestoreTrial
{
public:
    // Reads the open file (at most one byte more than a backup may hold, enough to refuse it)
    // and restores it onto a copy of device.
    RestoreTrial(const Interfaces::SettingsSerializer &serializer, QIODevice &file,
                 const Device &device);

    bool accepted() const { return isAccepted; }
    // The restore report, or why the file is refused.
    QString result() const { return text; }
    const QVector<SettingChange> &changes() const { return found; }
    // The report's findings: what the file leaves as it is (a value refused or missing, a module
    // absent from the file or of another type), one line each; empty when it restores every module.
    QStringList shortfalls() const;

    // Restores the file onto device, the model it was tried for; its report goes to report.
    bool applyTo(Device &device, QString &report) const;

private:
    const Interfaces::SettingsSerializer &serializer;
    QByteArray bytes;
    bool isAccepted = false;
    QString text;
    QVector<SettingChange> found;
};
