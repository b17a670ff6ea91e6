/*
 * Writes a firmware file to a chassis and judges the result by the version the chassis reports
 * afterwards. The normal path opens a session, checks model, port, file and version, then
 * transfers and reads the chassis again. The recovery path has no session to begin with: it opens
 * the port, asks whether the boot loader waits, transfers, and builds a session from the read that
 * follows. Both share runUpdate() for the transfer and tellOutcome() for the verdict, and both
 * hold a SignalShield from just before the transfer until they return.
 */
#include "UpdateFirmwareCommand.h"

#include "CommandLine.h"
#include "Console.h"
#include "DeviceInfo.h"
#include "FirmwareFile.h"
#include "FirmwareOutcome.h"
#include "FirmwareUpdateTexts.h"
#include "LatchedErrors.h"
#include "OpenPort.h"
#include "ProgressPrinter.h"
#include "RecoverProbe.h"
#include "Session.h"
#include "SignalShield.h"
#include "TransactionInvoker.h"
#include "TransactionWait.h"
#include "interfaces/TransactionFabric.h"
#include "interfaces/UpdateFirmware.h"
#include "tarselx/UpdateFirmware.h"

namespace {

// Every Tarsel-X takes the same firmware files: model 5, revision 1, variant 0.
constexpr HardwareId TarselXHardware {5, 1, 0};

// The window's checks of a firmware file: readable, made for a Tarsel-X.
ExitCode checkFile(Console &console, const FirmwareFile &file)
{
    // The read error is tested first, so a file that could not be read is reported as such and not
    // as made for another device.
    if (file.hasError()) {
        console.error(FirmwareUpdateTexts::cannotOpenFile(file.errorString()));
        return ExitCode::FileRejected;
    }
    if (!file.isCompatibleWith(TarselXHardware)) {
        console.error(FirmwareUpdateTexts::notForThisDevice());
        return ExitCode::FileRejected;
    }
    return ExitCode::Success;
}

} // namespace

ExitCode UpdateFirmwareCommand::run(Console &console, const Invocation &invocation,
                                    const QStringList &catalog)
{
    if (invocation.recover)
        return recover(console, invocation);
    auto session = Session::open(invocation.arguments.at(0), catalog, console);
    if (!session)
        return ExitCode::NotFound;
    Device &device = session->device();
    if (device.model() != SearchDevice::TarselX) {
        console.error(tr("Прошивка Tarsel не обновляется программой"));
        return ExitCode::BadUsage;
    }
    // An empty refusal means that the port may be used for an update.
    if (const QString refusal = FirmwareUpdateTexts::refusalForPort(session->port());
        !refusal.isEmpty()) {
        console.error(refusal);
        return ExitCode::BadUsage;
    }

    const FirmwareFile file(invocation.arguments.at(1));
    if (const ExitCode code = checkFile(console, file); code != ExitCode::Success)
        return code;
    // Four 4-bit parts, most significant first: the 16-bit values order the versions.
    const quint16 installed = device.firmwareVersion();
    if (file.version() < installed && !invocation.allowDowngrade) {
        console.error(tr("Вы пытаетесь понизить версию прошивки устройства (%1). Чтобы "
                         "продолжить, добавьте --allow-downgrade.")
                          .arg(device.firmwareVersionText()));
        return ExitCode::FileRejected;
    }
    // The two flags are independent: allowing a downgrade doesn't allow the same version again.
    if (file.version() == installed && !invocation.allowReinstall) {
        console.error(tr("Выбранная прошивка уже установлена на устройство (%1). Чтобы "
                         "продолжить, добавьте --allow-reinstall.")
                          .arg(device.firmwareVersionText()));
        return ExitCode::FileRejected;
    }

    auto *update = session->fabric().createUpdateFirmware(file);
    // The fabric may return null, and this has to be caught before the signals are shielded and
    // the transaction is connected.
    if (!update) {
        console.error(tr("Обновление прошивки недоступно"));
        return ExitCode::Failure;
    }
    // It has to be a named local: it then covers the transfer, the read after it and the printed
    // outcome, while a temporary would give the signals back at once.
    const SignalShield shield(console, uninterruptibleText());
    const bool updated = runUpdate(console, session->invoker(), update);

    // As the window does after every attempt: read the chassis again, which also tells what runs.
    if (!session->reread()) {
        console.error(session->lostText());
        return ExitCode::Lost;
    }
    // The version is asked of the device anew, because "installed" still holds the one from before
    // the update.
    return tellOutcome(console, updated, FirmwareOutcome(file.version(), device.firmwareVersion()));
}

ExitCode UpdateFirmwareCommand::tellOutcome(Console &console, bool updated,
                                            const FirmwareOutcome &outcome)
{
    // An update counts only when the chassis runs the file's firmware afterwards.
    const bool confirmed = updated && outcome.runsFileVersion();
    // When the transfer itself failed, neither branch speaks, as runUpdate() has already told the
    // reason; only the running version and the code Refused follow.
    if (confirmed)
        console.print(FirmwareUpdateTexts::succeeded());
    else if (updated)
        console.error(outcome.otherVersionText());
    console.print(tr("Версия ПО: %1").arg(outcome.runningVersionText()));
    return confirmed ? ExitCode::Success : ExitCode::Refused;
}

QString UpdateFirmwareCommand::uninterruptibleText()
{
    return tr("Обновление прошивки нельзя прервать: устройство осталось бы в загрузчике. "
              "Дождитесь окончания.");
}

bool UpdateFirmwareCommand::runUpdate(Console &console, TransactionInvoker &invoker,
                                      Interfaces::UpdateFirmware *update)
{
    ProgressPrinter progress(console);
    TransactionWait wait;
    // Holds the stage that reported an error; -1 means none did, which selects the general message
    // below.
    int failedWhile = -1;
    // The connections are made before the transaction is enqueued, so that no early signal is
    // missed. With wait as the context object the lambdas run in its thread, and they are
    // disconnected when it goes out of scope, before the progress printer they refer to.
    QObject::connect(update, &Interfaces::UpdateFirmware::statusChanged, &wait,
                     [&](Interfaces::UpdateFirmware::Status status) {
                         progress.setStage(FirmwareUpdateTexts::stageName(status));
                     });
    QObject::connect(update, &Interfaces::UpdateFirmware::progressMaxChanged, &wait,
                     [&](int maximum) { progress.setMaximum(maximum); });
    QObject::connect(update, &Interfaces::UpdateFirmware::progressChanged, &wait,
                     [&](int value) { progress.setValue(value); });
    // This only notes the stage. The wait ends on the failure signal, and the message is printed
    // after that.
    QObject::connect(update, &Interfaces::UpdateFirmware::error, &wait,
                     [&](Interfaces::UpdateFirmware::Status stage) { failedWhile = stage; });
    QObject::connect(update, &Interfaces::UpdateFirmware::success, &wait,
                     &TransactionWait::succeed);
    QObject::connect(update, &Interfaces::Transaction::failure, &wait, &TransactionWait::fail);
    invoker.enqueue(update);
    const bool updated = wait.wait();
    // The progress output is closed before an error message can follow it.
    progress.finish();

    // A success is told once the full read has shown the version running.
    if (updated)
        return true;
    if (failedWhile >= 0)
        console.error(
            FirmwareUpdateTexts::failure(Interfaces::UpdateFirmware::Status(failedWhile)));
    else
        console.error(tr("Обновление прошивки не выполнено"));
    return false;
}

// Works from a bare port, since a chassis in its boot loader can't be found by serial number or
// asked for its installed version. The version checks and their flags therefore play no part here.
ExitCode UpdateFirmwareCommand::recover(Console &console, const Invocation &invocation)
{
    const QString &port = invocation.arguments.at(0);
    if (Session::isSerialNumberText(port)) {
        console.error(tr("Загрузчик не называет серийного номера: укажите порт устройства"));
        return ExitCode::BadUsage;
    }
    if (const QString refusal = FirmwareUpdateTexts::refusalForPort(port); !refusal.isEmpty()) {
        console.error(refusal);
        return ExitCode::BadUsage;
    }
    const FirmwareFile file(invocation.arguments.at(1));
    if (const ExitCode code = checkFile(console, file); code != ExitCode::Success)
        return code;

    // Shared ownership, because the same invoker later passes into the session built at the end.
    // It serves the opening, the probe, the transfer and the read in turn, so they all use the
    // port opened first.
    auto invoker = std::make_shared<TransactionInvoker>();
    {
        auto *open = new OpenPort(port);
        TransactionWait wait;
        // The reason is printed here, but the wait ends on the failure signal, so NotFound below
        // needs no message of its own.
        QObject::connect(open, &OpenPort::refused, &wait, [&](const QString &reason) {
            console.error(QStringLiteral("%1: %2").arg(port, reason));
        });
        QObject::connect(open, &OpenPort::opened, &wait, &TransactionWait::succeed);
        QObject::connect(open, &Interfaces::Transaction::failure, &wait, &TransactionWait::fail);
        invoker->enqueue(open);
        if (!wait.wait())
            return ExitCode::NotFound;
    }
    // Nothing is sent to a loader that does not wait: a chassis that runs its firmware needs no
    // recovery, and blocks would only confuse it.
    {
        auto *probe = new RecoverProbe;
        TransactionWait wait;
        // The wait knows only success or failure. This flag separates a chassis that runs its
        // firmware, which ends in Success with nothing sent, from one that is silent.
        bool runs = false;
        QObject::connect(probe, &RecoverProbe::loaderWaits, &wait, &TransactionWait::succeed);
        QObject::connect(probe, &RecoverProbe::firmwareRuns, &wait, [&] {
            runs = true;
            wait.fail();
        });
        QObject::connect(probe, &RecoverProbe::silent, &wait, &TransactionWait::fail);
        invoker->enqueue(probe);
        if (!wait.wait()) {
            if (runs) {
                console.print(
                    tr("Устройство на порту %1 работает, восстановление не требуется").arg(port));
                return ExitCode::Success;
            }
            console.error(tr("Устройство на порту %1 не отвечает, и его загрузчик не ждет "
                             "прошивку")
                              .arg(port));
            return ExitCode::NotFound;
        }
    }

    // Signals stay effective while the port is opened and probed; from here on they are held off
    // until the outcome is told.
    const SignalShield shield(console, uninterruptibleText());
    // The transaction is created directly for the Tarsel-X, as there is no session yet whose
    // fabric could supply it.
    const bool updated
        = runUpdate(console, *invoker,
                    new TarselX::UpdateFirmware(file, TarselX::UpdateFirmware::FromBootLoader));

    // The same full read as after an update; it also tells whether the chassis came back.
    auto *read = readKeepingLatchedErrors(SearchDevice::TarselX);
    TransactionWait wait;
    // The response starts out empty and is filled in by the success handler, which must store it
    // before it ends the wait.
    FoundChassis chassis {port, SearchDevice::TarselX, {}, invoker};
    QObject::connect(read, &Interfaces::GetAllDeviceInfo::success, &wait,
                     [&](const Interfaces::GetAllDeviceInfo::Response &response) {
                         chassis.response = response;
                         wait.succeed();
                     });
    QObject::connect(read, &Interfaces::Transaction::failure, &wait, &TransactionWait::fail);
    invoker->enqueue(read);
    // As after a normal update, the read is tried even if the transfer failed, and its own failure
    // gives Lost.
    if (!wait.wait()) {
        console.error(tr("Устройство на порту %1 не отвечает").arg(port));
        return ExitCode::Lost;
    }
    // The session takes over the chassis data, so the local must not be used after the move.
    Session session(std::move(chassis));
    return tellOutcome(console, updated,
                       FirmwareOutcome(file.version(), session.device().firmwareVersion()));
}
