/*
 * Checks a settings serializer by restoring arbitrary bytes onto a demo device and aborting on a
 * broken promise. A snapshot taken before the restore shows whether a rejected file changed
 * anything. After an acceptance, the device is written out, that text is restored onto a second
 * fresh device, and both written forms must match.
 */
#include "RestoreCheck.h"

#include "DemoDevice.h"
#include "Device.h"
#include "interfaces/SettingsSerializer.h"

#include <QtCore/QBuffer>
#include <QtCore/QString>
#include <cstdlib>

namespace {

// Takes the file by value because QBuffer needs a modifiable array; the caller's bytes stay
// untouched.
bool restoreFrom(const Interfaces::SettingsSerializer &serializer, QByteArray file, Device &device,
                 QString &result)
{
    QBuffer buffer(&file);
    if (!buffer.open(QIODevice::ReadOnly | QIODevice::Text))
        std::abort();
    return serializer.restore(buffer, device, result);
}

QByteArray writeOut(const Interfaces::SettingsSerializer &serializer, const Device &device)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly | QIODevice::Text) || !serializer.write(buffer, device))
        std::abort();
    return bytes;
}

} // namespace

void checkRestore(const Interfaces::SettingsSerializer &serializer, SearchDevice::DeviceType model,
                  const QByteArray &file)
{
    const auto device = demoDevice(model);
    const QByteArray before = snapshotOf(*device);
    QString result;
    const bool accepted = restoreFrom(serializer, file, *device, result);
    // Both outcomes need a message, so this comes before the split into rejected and accepted.
    if (result.isEmpty())
        std::abort();
    if (!accepted) {
        if (snapshotOf(*device) != before)
            std::abort();
        return;
    }
    if (!result.startsWith(QStringLiteral("Отчет о восстановлении настроек:\n"))
        || !result.endsWith(QLatin1Char('\n')))
        std::abort();

    // The comparison uses the program's own output, not the input file, which may be laid out
    // differently and still be accepted.
    const QByteArray written = writeOut(serializer, *device);
    const auto again = demoDevice(model);
    QString report;
    if (!restoreFrom(serializer, written, *again, report)
        || writeOut(serializer, *again) != written)
        std::abort();
}
