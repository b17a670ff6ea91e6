#include "BackupCommand.h"

#include "BackupTarget.h"
#include "BackupTexts.h"
#include "CommandLine.h"
#include "ConfigurationExchanges.h"
#include "Console.h"
#include "CsvSerializer.h"
#include "RestoreTrial.h"
#include "Session.h"
#include "XmlSerializer.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <memory>

namespace {

std::unique_ptr<Interfaces::SettingsSerializer> serializerFor(SearchDevice::DeviceType model)
{
    if (model == SearchDevice::TarselX)
        return std::make_unique<XmlSerializer>();
    return std::make_unique<CsvSerializer>();
}

// A chassis' backups are XML (Tarsel-X) or CSV (Tarsel); a name with the other format's extension,
// or with none of the two, is refused with the right one named. "-" (standard output) is taken.
bool formatFits(Console &console, const QString &path, SearchDevice::DeviceType model)
{
    if (path == QLatin1String("-"))
        return true;
    const bool tarselX = model == SearchDevice::TarselX;
    const QString wanted = tarselX ? QStringLiteral("xml") : QStringLiteral("csv");
    const QString other = tarselX ? QStringLiteral("csv") : QStringLiteral("xml");
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == wanted)
        return true;
    const QString modelName = tarselX ? QStringLiteral("Tarsel-X") : QStringLiteral("Tarsel");
    if (suffix == other)
        console.error(BackupCommand::tr("%1: файл %2 — резервная копия %3, а копии %4 хранятся "
                                        "в %5 (.%6)")
                          .arg(path, other.toUpper(),
                               tarselX ? QStringLiteral("Tarsel") : QStringLiteral("Tarsel-X"),
                               modelName, wanted.toUpper(), wanted));
    else
        console.error(BackupCommand::tr("%1: резервная копия %2 — файл %3 с расширением .%4")
                          .arg(path, modelName, wanted.toUpper(), wanted));
    return false;
}

// Whether the report holds anything but its heading and completion lines: a module of another
// type, a setting missing or refused, a skipped element.
bool fullyRestored(const QString &report, int slotCount)
{
    QStringList lines = report.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!lines.isEmpty())
        lines.removeFirst(); // the heading
    for (const QString &line : lines) {
        bool completion = false;
        for (int slot = 0; slot < slotCount && !completion; ++slot)
            completion = line.trimmed()
                == QCoreApplication::translate("Set", "Модуль %1: восстановление завершено")
                       .arg(slot);
        if (!completion)
            return false;
    }
    return true;
}

// The restore report of a dry run: each module's completion as what a restore would do.
QString wouldBeText(const QString &report, int slotCount)
{
    QStringList lines = report.trimmed().split(QLatin1Char('\n'));
    for (QString &line : lines) {
        for (int slot = 0; slot < slotCount; ++slot) {
            if (line.trimmed()
                == QCoreApplication::translate("Set", "Модуль %1: восстановление завершено")
                       .arg(slot))
                line = BackupCommand::tr("Модуль %1: будет восстановлен").arg(slot);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

// A folder is named as a folder, whatever its name ends with.
bool isFolder(Console &console, const QString &path)
{
    if (!QFileInfo(path).isDir())
        return false;
    console.error(BackupCommand::tr("%1 — папка, а не файл резервной копии").arg(path));
    return true;
}

} // namespace

ExitCode BackupCommand::backup(Console &console, const Invocation &invocation,
                               const QStringList &catalog)
{
    // Refused before the chassis is even read; "-" is standard output.
    const QString refusal = invocation.arguments.at(1) == QLatin1String("-")
        ? QString()
        : BackupTarget::refusal(invocation.arguments.at(1));
    if (!refusal.isEmpty()) {
        console.error(refusal);
        return ExitCode::FileRejected;
    }
    auto session = Session::open(invocation.arguments.at(0), catalog, console);
    if (!session)
        return ExitCode::NotFound;
    const auto serializer = serializerFor(session->device().model());
    const QString &path = invocation.arguments.at(1);
    if (!formatFits(console, path, session->device().model()))
        return ExitCode::FileRejected;
    if (path == QLatin1String("-")) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly | QIODevice::Text);
        serializer->write(buffer, session->device());
        console.write(buffer.data());
        return ExitCode::Success;
    }
    // The old file stays intact until the new one is complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        console.error(BackupTexts::cannotWrite(file.errorString()));
        return ExitCode::FileRejected;
    }
    // A short write carries no reason; the second flush gets the system's.
    if (!serializer->write(file, session->device()) || !(file.flush() || file.flush())
        || !file.commit()) {
        console.error(file.errorString());
        return ExitCode::FileRejected;
    }
    // Said so that nobody takes it for a store in the chassis.
    console.print(tr("Настройки устройства записаны в файл %1")
                      .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
    return ExitCode::Success;
}

ExitCode BackupCommand::restore(Console &console, const Invocation &invocation,
                                const QStringList &catalog)
{
    auto session = Session::open(invocation.arguments.at(0), catalog, console);
    if (!session)
        return ExitCode::NotFound;
    Device &device = session->device();
    if (isFolder(console, invocation.arguments.at(1))
        || !formatFits(console, invocation.arguments.at(1), device.model()))
        return ExitCode::FileRejected;
    QFile file(invocation.arguments.at(1));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        console.error(BackupTexts::cannotRead(file.errorString()));
        return ExitCode::FileRejected;
    }
    // Tried on a copy first: the dry run and the restore's report name what it changes.
    const auto serializer = serializerFor(device.model());
    const RestoreTrial trial(*serializer, file, device);
    file.close();
    if (!trial.accepted()) {
        console.error(BackupTexts::readFailed(trial.result()));
        return ExitCode::FileRejected;
    }
    const QStringList changes = SettingsChanges::lines(trial.changes());

    if (invocation.dryRun) {
        // Nothing is sent: the report says what a restore would do, not what was done.
        console.print(tr("Проверка без передачи: в устройство ничего не отправлено."));
        console.print(wouldBeText(trial.result(), device.moduleCount()));
        console.print(QString());
        for (const QString &line : changes)
            console.print(line);
        return fullyRestored(trial.result(), device.moduleCount()) ? ExitCode::Success
                                                                   : ExitCode::Incomplete;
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
    if (code == ExitCode::Success && !fullyRestored(report, device.moduleCount()))
        code = ExitCode::Incomplete;
    return code;
}
