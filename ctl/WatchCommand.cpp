#include "WatchCommand.h"

#include "Console.h"
#include "EmptyModule.h"
#include "EventLog.h"
#include "Module.h"
#include "Session.h"
#include "TransactionInvoker.h"
#include "interfaces/TransactionFabric.h"
#include "interfaces/UpdateDeviceInfo.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace {

constexpr int PollIntervalMs = 800;

} // namespace

WatchCommand::WatchCommand(Console &console, Session &session, bool json)
    : console(console)
    , session(session)
    , json(json)
{
    pollTimer.setInterval(PollIntervalMs);
    pollTimer.setSingleShot(true);
    connect(&pollTimer, &QTimer::timeout, this, &WatchCommand::poll);
}

ExitCode WatchCommand::run()
{
    Device &device = session.device();
    const auto &read = session.found().response;
    if (json) {
        // The current state first, so a monitoring system starts from the whole picture.
        for (int slot = 0; slot < device.moduleCount(); ++slot) {
            const Module *module = device.module(slot);
            if (!qobject_cast<const EmptyModule *>(module))
                printState(*module);
            connect(module, &Module::errorsChanged, this, [this, module] { printState(*module); });
        }
    } else {
        log = new EventLog(&device, this);
        log->setOutput(console.outputDevice());
        log->start(read.latchedLowSignal, read.latchedNotResponding, read.latchedPllFailure);
    }
    pollTimer.start();
    return ExitCode(loop.exec());
}

void WatchCommand::poll()
{
    auto *update = session.fabric().createUpdateDeviceInfo();
    connect(update, &Interfaces::UpdateDeviceInfo::success, this,
            [this](const Interfaces::UpdateDeviceInfo::Response &u) {
                Device &device = session.device();
                device.setErrors(u.lowSignalMask, u.notRespondingMask, u.pllFailureMask);
                device.setSignalLevels(u.signalLevels);
                device.setRdsStereo(u.rdsMask, u.stereoMask);
                pollTimer.start();
            });
    connect(update, &Interfaces::Transaction::failure, this, [this] {
        console.error(session.lostText());
        loop.exit(exitStatus(ExitCode::Lost));
    });
    session.invoker().enqueue(update);
}

void WatchCommand::printState(const Module &module)
{
    const QJsonObject line {
        {QStringLiteral("time"),
         QDateTime::currentDateTime()
             .toOffsetFromUtc(QDateTime::currentDateTime().offsetFromUtc())
             .toString(Qt::ISODateWithMs)},
        {QStringLiteral("serial"), session.device().serialNumberText()},
        {QStringLiteral("slot"), module.slot()},
        {QStringLiteral("type"), module.name()},
        {QStringLiteral("state"), statusName(module.status())},
        {QStringLiteral("errors"), module.hasErrors()},
    };
    console.printJson(QJsonDocument(line).toJson(QJsonDocument::Compact));
}
