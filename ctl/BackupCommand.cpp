#include "BackupCommand.h"

#include "BackupTarget.h"
#include "CommandLine.h"
#include "ConfigurationExchanges.h"
#include "Console.h"
#include "CsvSerializer.h"
#include "Get.h"
#include "Module.h"
#include "Session.h"
#include "XmlSerializer.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <array>
#include <memory>

namespace {

// The window's texts.
QString pageText(const char *text)
{
    return QCoreApplication::translate("SettingsView", text);
}

std::unique_ptr<Interfaces::SettingsSerializer> serializerFor(SearchDevice::DeviceType model)
{
    if (model == SearchDevice::TarselX)
        return std::make_unique<XmlSerializer>();
    return std::make_unique<CsvSerializer>();
}

// Every slot's settings by name, as a backup holds them.
struct Snapshot
{
    std::array<Get::Parameters, DeviceConfig::SlotCount> slots;
    std::array<QString, DeviceConfig::SlotCount> types;
    int controlModule = 0;
};

Snapshot snapshot(const Device &device)
{
    Snapshot shot;
    Get get;
    for (int slot = 0; slot < device.moduleCount(); ++slot) {
        get.clear();
        device.module(slot)->accept(get);
        shot.slots[size_t(slot)] = get.parameters();
        shot.types[size_t(slot)] = device.module(slot)->name();
    }
    shot.controlModule = device.controlModule();
    return shot;
}

// One line per setting that differs, slot by slot.
QStringList differences(const Snapshot &before, const Snapshot &after)
{
    QStringList lines;
    for (size_t slot = 0; slot < before.slots.size(); ++slot) {
        const Get::Parameters &old = before.slots[slot];
        const Get::Parameters &now = after.slots[slot];
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            const QString was = old.value(it.key()).toString();
            const QString will = it.value().toString();
            if (was != will)
                lines << BackupCommand::tr("Слот %1 (%2): %3: %4 -> %5")
                             .arg(slot)
                             .arg(after.types[slot], it.key(), was, will);
        }
    }
    if (before.controlModule != after.controlModule)
        lines << BackupCommand::tr("Управляющий модуль: %1 -> %2")
                     .arg(before.controlModule)
                     .arg(after.controlModule);
    return lines;
}

} // namespace

ExitCode BackupCommand::backup(Console &console, const Invocation &invocation,
                               const QStringList &catalog)
{
    // Refused before the chassis is even read.
    const QString refusal = BackupTarget::refusal(invocation.arguments.at(1));
    if (!refusal.isEmpty()) {
        console.error(refusal);
        return ExitCode::FileRejected;
    }
    auto session = Session::open(invocation.arguments.at(0), catalog, console);
    if (!session)
        return ExitCode::NotFound;
    const auto serializer = serializerFor(session->device().model());
    // The old file stays intact until the new one is complete.
    QSaveFile file(invocation.arguments.at(1));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        console.error(
            pageText("Не удалось открыть файл для записи настроек: %1").arg(file.errorString()));
        return ExitCode::FileRejected;
    }
    // A short write carries no reason; the second flush gets the system's.
    if (!serializer->write(file, session->device()) || !(file.flush() || file.flush())
        || !file.commit()) {
        console.error(file.errorString());
        return ExitCode::FileRejected;
    }
    console.print(pageText("Настройки успешно сохранены"));
    return ExitCode::Success;
}

ExitCode BackupCommand::restore(Console &console, const Invocation &invocation,
                                const QStringList &catalog)
{
    auto session = Session::open(invocation.arguments.at(0), catalog, console);
    if (!session)
        return ExitCode::NotFound;
    Device &device = session->device();
    QFile file(invocation.arguments.at(1));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        console.error(
            pageText("Не удалось открыть файл для чтения настроек: %1").arg(file.errorString()));
        return ExitCode::FileRejected;
    }
    const Snapshot before = snapshot(device);
    QString report;
    const bool restored = serializerFor(device.model())->restore(file, device, report);
    file.close();
    if (!restored) {
        console.error(pageText("Во время чтения файла настроек произошла ошибка: %1").arg(report));
        return ExitCode::FileRejected;
    }

    if (invocation.dryRun) {
        console.print(report.trimmed());
        console.print(QString());
        const QStringList changes = differences(before, snapshot(device));
        if (changes.isEmpty())
            console.print(tr("Изменений нет"));
        for (const QString &line : changes)
            console.print(line);
        return ExitCode::Success;
    }

    // The store carries no thresholds: a Tarsel-X takes them through their own exchange first
    // (a Tarsel's backup holds none).
    ConfigurationExchanges exchanges(console, *session);
    ExitCode code = ExitCode::Success;
    if (device.model() == SearchDevice::TarselX)
        code = exchanges.sendThresholdLevels();
    if (code == ExitCode::Success)
        code = exchanges.store();
    console.print(report.trimmed());
    return code;
}
