#include "WatchCommand.h"

#include "Commands.h"
#include "Console.h"
#include "EmptyModule.h"
#include "EventLog.h"
#include "JsonIds.h"
#include "Module.h"
#include "Session.h"
#include "TransactionInvoker.h"
#include "interfaces/TransactionFabric.h"
#include "interfaces/UpdateDeviceInfo.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

WatchCommand::WatchCommand(Console &console, Session &session, bool json)
    : console(console)
    , session(session)
    , json(json)
{
    pollTimer.setInterval(LinkTiming::PollIntervalMs);
    pollTimer.setTimerType(Qt::PreciseTimer);
    // Single shot, so the next poll is timed from an answer and requests can't pile up behind a
    // slow chassis.
    pollTimer.setSingleShot(true);
    connect(&pollTimer, &QTimer::timeout, this, &WatchCommand::poll);
}

ExitCode WatchCommand::run()
{
    Device &device = session.device();
    const auto &read = session.found().response;
    if (json) {
        // What the chassis latched comes first, as in the event log: the polls that follow may
        // clear it.
        if (device.model() == SearchDevice::TarselX)
            printJsonLine(QStringLiteral("latched"),
                          {{QStringLiteral("latchedErrors"), session.latchedErrors().json()}});
        // The current state first, so a monitoring system starts from the whole picture.
        for (int slot = 0; slot < device.moduleCount(); ++slot) {
            const Module *module = device.module(slot);
            // Empty slots are left out of the opening picture but are connected like the others
            // below.
            if (!qobject_cast<const EmptyModule *>(module))
                printState(*module);
            connect(module, &Module::errorsChanged, this, [this, module] { printState(*module); });
        }
    } else {
        // The log takes the place of the JSON connections; the latched errors from the first read
        // are handed to it at the start.
        log = new EventLog(&device, this);
        log->setOutput(console.outputDevice());
        log->start(read.latchedLowSignal, read.latchedNotResponding, read.latchedPllFailure);
    }
    // The chassis has just been read, so the first poll comes one interval later. Nothing is
    // polled before the loop runs.
    pollTimer.start();
    return ExitCode(loop.exec());
}

void WatchCommand::poll()
{
    auto *update = session.fabric().createUpdateDeviceInfo();
    connect(update, &Interfaces::UpdateDeviceInfo::success, this,
            [this](const Interfaces::UpdateDeviceInfo::Response &u) {
                // One poll is one update: a Tarsel's zero masks and its level-derived low signal
                // must not read as two changes every time.
                session.device().applyUpdate(u);
                // Tested after the update is applied, since that is when changes are printed.
                // Returning without restarting the timer stops the polling.
                if (console.outputFailed()) {
                    loop.exit(exitStatus(ExitCode::Failure));
                    return;
                }
                pollTimer.start();
            });
    // No timer restart here either: one failed poll ends the command. JSON readers get a "lost"
    // line, and the text goes to standard error in both modes.
    connect(update, &Interfaces::Transaction::failure, this, [this] {
        if (json)
            printJsonLine(QStringLiteral("lost"),
                          {{QStringLiteral("port"), session.port()},
                           {QStringLiteral("text"), session.lostText()}});
        console.error(session.lostText());
        loop.exit(exitStatus(ExitCode::Lost));
    });
    session.invoker().enqueue(update);
}

void WatchCommand::printState(const Module &module)
{
    const QJsonObject fields {
        {QStringLiteral("slot"), module.slot()},
        {QStringLiteral("type"), JsonIds::type(module)},
        {QStringLiteral("typeText"), module.name()},
        {QStringLiteral("state"), JsonIds::state(module)},
        {QStringLiteral("stateText"), statusName(module.status())},
        {QStringLiteral("errors"), module.hasErrors()},
    };
    // A change of flags under the same state (a module that does not respond losing its signal
    // too) is no change to tell, as in the event log.
    if (printedStates.value(module.slot()) == fields)
        return;
    printedStates.insert(module.slot(), fields);
    printJsonLine(QStringLiteral("state"), fields);
}

void WatchCommand::printJsonLine(const QString &event, const QJsonObject &fields)
{
    // Converting to a fixed offset makes the ISO text end in that offset, such as "+03:00"; plain
    // local time would be written without one.
    QJsonObject line {
        {QStringLiteral("event"), event},
        {QStringLiteral("time"),
         QDateTime::currentDateTime()
             .toOffsetFromUtc(QDateTime::currentDateTime().offsetFromUtc())
             .toString(Qt::ISODateWithMs)},
        {QStringLiteral("serial"), session.device().serialNumberText()},
    };
    // insert() replaces an existing key, so the fields passed in must not reuse "event", "time" or
    // "serial".
    for (auto it = fields.begin(); it != fields.end(); ++it)
        line.insert(it.key(), it.value());
    // The compact form has no line breaks, which keeps one event on one line.
    console.printJson(QJsonDocument(line).toJson(QJsonDocument::Compact));
}
