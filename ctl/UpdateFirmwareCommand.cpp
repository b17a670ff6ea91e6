#include "UpdateFirmwareCommand.h"

#include "CommandLine.h"
#include "Console.h"
#include "DeviceInfo.h"
#include "FirmwareFile.h"
#include "FirmwareUpdateTexts.h"
#include "ProgressPrinter.h"
#include "Session.h"
#include "TransactionInvoker.h"
#include "TransactionWait.h"
#include "interfaces/TransactionFabric.h"
#include "interfaces/UpdateFirmware.h"

namespace {

// Every Tarsel-X takes the same firmware files: model 5, revision 1, variant 0.
constexpr HardwareId TarselXHardware {5, 1, 0};

} // namespace

ExitCode UpdateFirmwareCommand::run(Console &console, const Invocation &invocation,
                                    const QStringList &catalog)
{
    auto session = Session::open(invocation.arguments.at(0), catalog, console);
    if (!session)
        return ExitCode::NotFound;
    Device &device = session->device();
    if (device.model() != SearchDevice::TarselX) {
        console.error(tr("Прошивка Tarsel не обновляется программой"));
        return ExitCode::BadUsage;
    }

    const FirmwareFile file(invocation.arguments.at(1));
    if (file.hasError()) {
        console.error(FirmwareUpdateTexts::cannotOpenFile(file.errorString()));
        return ExitCode::FileRejected;
    }
    if (!file.isCompatibleWith(TarselXHardware)) {
        console.error(FirmwareUpdateTexts::notForThisDevice());
        return ExitCode::FileRejected;
    }
    // Four 4-bit parts, most significant first: the 16-bit values order the versions.
    const quint16 installed = device.firmwareVersion();
    if (file.version() < installed && !invocation.allowDowngrade) {
        console.error(tr("Вы пытаетесь понизить версию прошивки устройства (%1). Чтобы "
                         "продолжить, добавьте --allow-downgrade.")
                          .arg(device.firmwareVersionText()));
        return ExitCode::FileRejected;
    }
    if (file.version() == installed && !invocation.allowReinstall) {
        console.error(tr("Выбранная прошивка уже установлена на устройство (%1). Чтобы "
                         "продолжить, добавьте --allow-reinstall.")
                          .arg(device.firmwareVersionText()));
        return ExitCode::FileRejected;
    }

    auto *update = session->fabric().createUpdateFirmware(file);
    if (!update) {
        console.error(tr("Обновление прошивки недоступно"));
        return ExitCode::Failure;
    }
    ProgressPrinter progress(console);
    TransactionWait wait;
    int failedWhile = -1;
    QObject::connect(update, &Interfaces::UpdateFirmware::statusChanged, &wait,
                     [&](Interfaces::UpdateFirmware::Status status) {
                         progress.setStage(FirmwareUpdateTexts::stageName(status));
                     });
    QObject::connect(update, &Interfaces::UpdateFirmware::progressMaxChanged, &wait,
                     [&](int maximum) { progress.setMaximum(maximum); });
    QObject::connect(update, &Interfaces::UpdateFirmware::progressChanged, &wait,
                     [&](int value) { progress.setValue(value); });
    QObject::connect(update, &Interfaces::UpdateFirmware::error, &wait,
                     [&](Interfaces::UpdateFirmware::Status stage) { failedWhile = stage; });
    QObject::connect(update, &Interfaces::UpdateFirmware::success, &wait,
                     &TransactionWait::succeed);
    QObject::connect(update, &Interfaces::Transaction::failure, &wait, &TransactionWait::fail);
    session->invoker().enqueue(update);
    const bool updated = wait.wait();
    progress.finish();

    if (updated)
        console.print(FirmwareUpdateTexts::succeeded());
    else if (failedWhile >= 0)
        console.error(
            FirmwareUpdateTexts::failure(Interfaces::UpdateFirmware::Status(failedWhile)));
    else
        console.error(tr("Обновление прошивки не выполнено"));

    // As the window does after every attempt: read the chassis again, which also tells what runs.
    if (!session->reread()) {
        console.error(session->lostText());
        return ExitCode::Lost;
    }
    console.print(tr("Версия ПО: %1").arg(device.firmwareVersionText()));
    return updated ? ExitCode::Success : ExitCode::Refused;
}
