#include "RestoreTrial.h"

#include "CsvSerializer.h"
#include "Device.h"
#include "XmlSerializer.h"
#include "interfaces/SettingsSerializer.h"

#include <QtCore/QBuffer>

namespace {

// No backup reads more than an XML backup may hold; a CSV backup reads 17 lines of bounded
// length (4 bytes a character at most in UTF-8).
constexpr qint64 MaxBytes = XmlSerializer::MaxFileSize + 1;
static_assert(17 * (CsvSerializer::MaxLineLength + 2) * 4 < MaxBytes, "a CSV backup fits");

bool restore(const Interfaces::SettingsSerializer &serializer, QByteArray bytes, Device &device,
             QString &result)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    return serializer.restore(buffer, device, result);
}

} // namespace

RestoreTrial::RestoreTrial(const Interfaces::SettingsSerializer &serializer, QIODevice &file,
                           const Device &device)
    : serializer(serializer)
    , bytes(file.read(MaxBytes))
{
    const auto copy = device.settingsCopy();
    isAccepted = restore(serializer, bytes, *copy, text);
    if (isAccepted)
        found = SettingsChanges::between(device, *copy);
}

bool RestoreTrial::applyTo(Device &device, QString &report) const
{
    return restore(serializer, bytes, device, report);
}
