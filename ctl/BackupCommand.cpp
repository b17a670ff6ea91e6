#include "BackupCommand.h"

#include "BackupTarget.h"
#include "CommandLine.h"
#include "ConfigurationExchanges.h"
#include "Console.h"
#include "CsvSerializer.h"
#include "RestoreTrial.h"
#include "Session.h"
#include "XmlSerializer.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>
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
    // Tried on a copy first: the dry run and the restore's report name what it changes.
    const auto serializer = serializerFor(device.model());
    const RestoreTrial trial(*serializer, file, device);
    file.close();
    if (!trial.accepted()) {
        console.error(
            pageText("Во время чтения файла настроек произошла ошибка: %1").arg(trial.result()));
        return ExitCode::FileRejected;
    }
    const QStringList changes = SettingsChanges::lines(trial.changes());

    if (invocation.dryRun) {
        console.print(trial.result().trimmed());
        console.print(QString());
        for (const QString &line : changes)
            console.print(line);
        return ExitCode::Success;
    }

    QString report;
    trial.applyTo(device, report);
    // The store carries no thresholds: a Tarsel-X takes them through their own exchange first
    // (a Tarsel's backup holds none).
    ConfigurationExchanges exchanges(console, *session);
    ExitCode code = ExitCode::Success;
    if (device.model() == SearchDevice::TarselX)
        code = exchanges.sendThresholdLevels();
    if (code == ExitCode::Success)
        code = exchanges.store();
    console.print(report.trimmed());
    console.print(QString());
    for (const QString &line : changes)
        console.print(line);
    return code;
}
