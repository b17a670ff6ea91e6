/*
 * Turns one chassis on an open port into a self-renewing chain of reads: start() queues a full
 * read, its success handler starts a one-shot timer, and poll() queues the next read, whose
 * success starts the timer again. Every answer goes through the model first, and metrics and log
 * are fed from there. A failed read ends the chain in fail(), which emits lost() and does not
 * retry. Programs sharing the chassis put their transactions on the same invoker, and holdPolls()
 * breaks the chain for them and later restarts it with a full read.
 */
#include "MonitoredChassis.h"

#include "ChassisMetrics.h"
#include "Commands.h"
#include "EmptyModule.h"
#include "EventLog.h"
#include "EventLogTexts.h"
#include "Module.h"
#include "ModuleFabric.h"
#include "NameRepository.h"
#include "TransactionFabrics.h"
#include "TransactionInvoker.h"
#include "UnknownModule.h"
#include "interfaces/GetAllDeviceInfo.h"
#include "interfaces/TransactionFabric.h"
#include "interfaces/UpdateDeviceInfo.h"

#include <QtCore/QFile>

namespace {

// Built on the first call and then shared by the models of all chassis in the process.
std::shared_ptr<Interfaces::ModuleFabric> moduleFabric()
{
    static const auto fabric = std::make_shared<ModuleFabric>();
    return fabric;
}

} // namespace

MonitoredChassis::MonitoredChassis(std::shared_ptr<TransactionInvoker> invoker,
                                   SearchDevice::DeviceType type, QString port,
                                   ChassisMetrics &metrics, EventSink events, QObject *parent)
    : QObject(parent)
    , portName(std::move(port))
    , metrics(metrics)
    , events(std::move(events))
    , fabric(transactionFabricFor(type))
    , model(moduleFabric(), type)
    , invoker(std::move(invoker))
{
    pollTimer.setInterval(LinkTiming::PollIntervalMs);
    pollTimer.setTimerType(Qt::PreciseTimer);
    // One shot, because the success handlers start it again: the pause counts from the answer, so
    // a slow chassis does not pile up polls in the queue.
    pollTimer.setSingleShot(true);
    connect(&pollTimer, &QTimer::timeout, this, &MonitoredChassis::poll);
}

MonitoredChassis::~MonitoredChassis()
{
    // The worker first: its last reaction may still be queued for this object.
    invoker.reset();
}

void MonitoredChassis::start()
{
    auto *read = fabric->createGetAllDeviceInfo();
    connect(read, &Interfaces::GetAllDeviceInfo::success, this,
            [this](const Interfaces::GetAllDeviceInfo::Response &r) {
                // The callback looks up the stored name for the model and serial just read. The
                // path is relative, so devices.xml is sought in the process's working directory.
                model.applyFullRead(r, [](const QString &modelName, const QString &serial) {
                    NameRepository names(new QFile(QStringLiteral("devices.xml")));
                    return names.storedName(modelName, serial);
                });
                // From here fail() reports a lost chassis, with its serial number, instead of a
                // port that did not answer.
                identified = true;
                // Created only once the model is filled, and given its handlers before start(), so
                // that a message raised while starting is not missed.
                log = std::make_unique<EventLog>(&model);
                log->setWarningHandler([this](const QString &title, const QString &text) {
                    events(QStringLiteral("%1: %2").arg(title, text));
                });
                log->setNoticeHandler(
                    [this](const QString &, const QString &text) { events(text); });
                log->start(r.latchedLowSignal, r.latchedNotResponding, r.latchedPllFailure);
                events(tr("Найдено устройство %1 %2 на порту %3")
                           .arg(model.modelName(), model.serialNumberText(), portName));
                // The changes the chassis' log writes, no more: a change of flags under the same
                // state is none.
                connect(log.get(), &EventLog::moduleStateChanged, this, [this](int slot) {
                    const Module *module = model.module(slot);
                    events(tr("%1: Состояние модуля в слоте %2 (%3) изменилось: %4")
                               .arg(model.serialNumberText(), QString::number(slot), module->name(),
                                    statusName(module->status())));
                });
                // Recorded before the signal, so whoever reacts to readWhole() finds the metrics
                // already filled.
                metrics.recordGoodPoll(readingOf(model, portName));
                Q_EMIT readWhole();
                pollTimer.start();
            });
    connect(read, &Interfaces::Transaction::failure, this, &MonitoredChassis::fail);
    invoker->enqueue(read);
}

void MonitoredChassis::enqueueForClient(Interfaces::Transaction *transaction)
{
    // A failure here is not connected to fail(): it is left to whoever made the transaction, and
    // the chassis counts as lost only when one of its own reads fails.
    invoker->enqueue(transaction);
}

void MonitoredChassis::holdPolls(bool hold)
{
    // A repeated call with the same value does nothing, so it adds neither a second event nor
    // another full read.
    if (hold == held)
        return;
    held = hold;
    metrics.recordUpdating(model.modelName(), model.serialNumberText(), hold);
    if (hold) {
        // Stops only the next poll. A read already queued still finishes, and its handler sees
        // held and leaves the timer alone.
        pollTimer.stop();
        events(tr("%1: линию заняла другая программа (обновление прошивки), опрос приостановлен")
                   .arg(model.serialNumberText()));
        return;
    }
    events(tr("%1: линия освобождена, опрос возобновлён").arg(model.serialNumberText()));
    readAgain();
}

// Unlike start(), keeps the existing log with its handlers and does not emit readWhole() again.
void MonitoredChassis::readAgain()
{
    auto *read = fabric->createGetAllDeviceInfo();
    connect(read, &Interfaces::GetAllDeviceInfo::success, this,
            [this](const Interfaces::GetAllDeviceInfo::Response &r) {
                model.applyFullRead(r, [](const QString &modelName, const QString &serial) {
                    NameRepository names(new QFile(QStringLiteral("devices.xml")));
                    return names.storedName(modelName, serial);
                });
                metrics.recordGoodPoll(readingOf(model, portName));
                if (!held)
                    pollTimer.start();
            });
    connect(read, &Interfaces::Transaction::failure, this, &MonitoredChassis::fail);
    invoker->enqueue(read);
}

void MonitoredChassis::poll()
{
    // start() sets the timer without looking at held, so a tick may still come during a hold.
    // Dropping it loses nothing, since the release begins with a full read.
    if (held)
        return;
    if (readWholeNext) {
        // Cleared before the read is queued: settings changed while it runs set the flag again and
        // get a full read of their own.
        readWholeNext = false;
        readAgain();
        return;
    }
    auto *update = fabric->createUpdateDeviceInfo();
    connect(update, &Interfaces::UpdateDeviceInfo::success, this,
            [this](const Interfaces::UpdateDeviceInfo::Response &u) {
                model.applyUpdate(u);
                metrics.recordGoodPoll(readingOf(model, portName));
                if (!held)
                    pollTimer.start();
            });
    connect(update, &Interfaces::Transaction::failure, this, &MonitoredChassis::fail);
    invoker->enqueue(update);
}

void MonitoredChassis::fail()
{
    pollTimer.stop();
    // Model name and serial number exist only after a full read, so an earlier failure is told by
    // port alone and leaves the metrics untouched.
    if (identified) {
        // In the chassis' log too: its alarm history shows the outage until the chassis is read
        // again.
        if (log)
            log->chassisLost();
        metrics.recordFailure(model.modelName(), model.serialNumberText());
        events(tr("Связь с устройством %1 на порту %2 потеряна")
                   .arg(model.serialNumberText(), portName));
    } else {
        events(tr("Устройство на порту %1 не ответило при чтении").arg(portName));
    }
    // Last, so the log, the metrics and the event are complete before a receiver reacts to the
    // loss.
    Q_EMIT lost();
}

ChassisReading MonitoredChassis::readingOf(const Device &device, const QString &port)
{
    ChassisReading reading;
    reading.model = device.modelName();
    reading.serial = device.serialNumberText();
    reading.port = port;
    // For other models the field keeps its default value.
    if (device.model() == SearchDevice::TarselX)
        reading.firmware = device.firmwareVersionText();
    reading.name = device.name();
    reading.up = true;
    reading.controlModule = device.controlModule();
    for (int slot = 0; slot < device.moduleCount(); ++slot) {
        const Module *module = device.module(slot);
        // The slot number is the index on both sides, so an empty slot keeps its place and the
        // others do not shift.
        SlotReading &s = reading.slots[size_t(slot)];
        s.occupied = !qobject_cast<const EmptyModule *>(module);
        if (!s.occupied)
            continue;
        const ModuleStatus status = module->status();
        // A metric's label, the same in every language.
        s.type = EventLogTexts::moduleType(module->name(),
                                           qobject_cast<const UnknownModule *>(module));
        s.hasLevel = module->hasSignalLevel();
        // Copied even when hasLevel is false, so a reader must check hasLevel first.
        s.levelDbuv = module->signalLevel();
        s.lowSignal = status.testFlag(ModuleStatusFlag::LowSignal);
        s.notResponding = status.testFlag(ModuleStatusFlag::NotResponding);
        s.pllFailure = status.testFlag(ModuleStatusFlag::PllFailure);
        s.slotFailure = status.testFlag(ModuleStatusFlag::SlotFailure);
        s.replaced = status.testFlag(ModuleStatusFlag::Replaced);
        s.mostSeriousFlag = int(mostSeriousFlag(status));
        // Widened before multiplying: 3000000 becomes 3000000000, which a signed 32-bit integer
        // (at most 2147483647) could not hold.
        s.frequencyHertz = qint64(module->frequency()) * 1000;
    }
    return reading;
}
