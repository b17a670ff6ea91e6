/*
 * Runs a backup twice from one reading of the file: in the constructor onto a copy of the chassis
 * model, and in applyTo onto the model itself. The constructor does all the trial work, so the
 * accessors only hand out what it stored. The comparison of model and copy gives the list of
 * changes, while the report text gives the shortfalls. The latter are found by removing the known
 * closing lines from the report, which ties this code to the wording and layout that the
 * serializers produce.
 */
#include "RestoreTrial.h"

#include "CsvSerializer.h"
#include "Device.h"
#include "XmlSerializer.h"
#include "interfaces/SettingsSerializer.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>

namespace {

// No backup reads more than an XML backup may hold; a CSV backup reads 17 lines of bounded
// length (4 bytes a character at most in UTF-8).
constexpr qint64 MaxBytes = XmlSerializer::MaxFileSize + 1;
static_assert(17 * (CsvSerializer::MaxLineLength + 2) * 4 < MaxBytes, "a CSV backup fits");

// The bytes are taken by value because QBuffer needs an array it may modify, while applyTo is
// const. Each call opens its own buffer at position 0, so a second restore reads the whole backup
// again.
bool restore(const Interfaces::SettingsSerializer &serializer, QByteArray bytes, Device &device,
             QString &result)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    return serializer.restore(buffer, device, result);
}

// A module's closing line of the report, which says how its restore ended and not why.
bool isModuleConclusion(const QString &line)
{
    // Text and context must equal those used where the lines are written, or a closing line would
    // be counted as a shortfall.
    static const char *const conclusions[][2] {
        {"Set", QT_TRANSLATE_NOOP("Set", "Модуль %1: восстановление завершено")},
        {"Set", QT_TRANSLATE_NOOP("Set", "Модуль %1: восстановлен не полностью")},
        {"CsvSerializer",
         QT_TRANSLATE_NOOP("CsvSerializer", "Модуль %1: восстановление завершено")},
        {"CsvSerializer",
         QT_TRANSLATE_NOOP("CsvSerializer", "Модуль %1: восстановлен не полностью")},
    };
    // The slot number is part of the line, so each possible line is built and compared whole.
    for (int slot = 0; slot < DeviceConfig::SlotCount; ++slot) {
        for (const auto &conclusion : conclusions) {
            if (line == QCoreApplication::translate(conclusion[0], conclusion[1]).arg(slot))
                return true;
        }
    }
    return false;
}

} // namespace

RestoreTrial::RestoreTrial(const Interfaces::SettingsSerializer &serializer, QIODevice &file,
                           const Device &device)
    : serializer(serializer)
    , bytes(file.read(MaxBytes))
{
    const auto copy = device.settingsCopy();
    isAccepted = restore(serializer, bytes, *copy, text);
    // For a refused file the changes stay empty and the text holds the reason.
    if (isAccepted)
        found = SettingsChanges::between(device, *copy);
}

bool RestoreTrial::applyTo(Device &device, QString &report) const
{
    return restore(serializer, bytes, device, report);
}

QStringList RestoreTrial::shortfalls() const
{
    QStringList found;
    if (!isAccepted)
        return found;
    // Every report line ends with a line feed; skipping empty parts drops the piece after the last
    // one.
    QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!lines.isEmpty())
        lines.removeFirst(); // the heading
    for (const QString &line : qAsConst(lines)) {
        if (!isModuleConclusion(line.trimmed()))
            found << line.trimmed();
    }
    return found;
}
