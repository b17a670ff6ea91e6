#include "DeviceSearch.h"

#include "IdentifyPort.h"
#include "ListPorts.h"
#include "PortCatalog.h"
#include "TransactionInvoker.h"

#include <QtCore/QEventLoop>

namespace {

constexpr int FullReadFailuresBeforeRest = 2;

} // namespace

DeviceSearch::DeviceSearch(std::shared_ptr<const PortCatalog> catalog, PortExclusion exclusion,
                           QObject *parent)
    : QObject(parent)
    , catalog(std::move(catalog))
    , exclusion(std::move(exclusion))
{
    static const int registered = qRegisterMetaType<FoundPort>("FoundPort")
        + qRegisterMetaType<PortProblems>("PortProblems");
    Q_UNUSED(registered)
    pause.setSingleShot(true);
    connect(&pause, &QTimer::timeout, this, &DeviceSearch::resume);
}

DeviceSearch::~DeviceSearch()
{
    // The probes still running run side by side: once the first has ended the others have too,
    // so the whole wait is about one identification attempt.
    probes.clear();
    idle.clear();
    lister.reset();
}

void DeviceSearch::start()
{
    started = true;
    resume();
}

void DeviceSearch::stop()
{
    started = false;
    pause.stop();
}

void DeviceSearch::setCapacity(int chassis)
{
    remaining = chassis < 0 ? NoLimit : chassis;
    if (remaining != 0 && started && !pause.isActive())
        resume();
}

void DeviceSearch::fullReadFailed(const QString &port)
{
    // The count goes on through the rests: a device that failed before rests again after its next
    // failure, so it gets one connection per rest period.
    if (++failedFullReads[port] >= FullReadFailuresBeforeRest)
        restingUntil.insert(port, QDeadlineTimer(restMs));
}

void DeviceSearch::fullReadSucceeded(const QString &port)
{
    failedFullReads.remove(port);
}

bool DeviceSearch::isResting(const QString &port)
{
    const auto rest = restingUntil.constFind(port);
    if (rest == restingUntil.constEnd())
        return false;
    if (!rest->hasExpired())
        return true;
    restingUntil.erase(rest);
    return false;
}

void DeviceSearch::resume()
{
    if (started && remaining != 0 && !passRunning)
        startPass();
}

void DeviceSearch::startPass()
{
    passRunning = true;
    const quint64 pass = ++passNumber;
    if (!lister)
        lister = std::make_unique<TransactionInvoker>();
    auto *listing = new ListPorts(catalog);
    connect(listing, &ListPorts::listed, this,
            [this, pass](const QStringList &ports) { onListed(pass, ports); });
    lister->enqueue(listing);
}

void DeviceSearch::onListed(quint64 pass, const QStringList &ports)
{
    if (pass != passNumber)
        return;
    probes.clear();
    nextHandOver = 0;
    for (const QString &name : ports) {
        Probe probe;
        probe.port = name;
        if (exclusion.excludes(name)) {
            probe.state = Probe::Silent;
            probe.problems.append({name, PortProblem::Excluded, QString()});
        } else if (isResting(name)) {
            probe.state = Probe::Silent;
            probe.problems.append({name, PortProblem::Resting, QString()});
        }
        probes.push_back(std::move(probe));
    }
    for (size_t i = 0; i < probes.size(); ++i) {
        Probe &probe = probes[i];
        if (probe.state != Probe::Pending)
            continue;
        // The reactions find the invoker through `probes`: a share captured in a connection could
        // be the last one, released on the invoker's own worker when the transaction dies there.
        probe.invoker = idleInvoker();
        auto *identify = new IdentifyPort(probe.port);
        connect(identify, &IdentifyPort::attempted, this,
                [this, pass, i](bool answered, SearchDevice::DeviceType type,
                                const PortProblems &problems) {
                    onAttempted(pass, i, answered, type, problems);
                });
        probe.invoker->enqueue(identify);
    }
    handOverInOrder();
}

std::shared_ptr<TransactionInvoker> DeviceSearch::idleInvoker()
{
    if (idle.empty())
        return std::make_shared<TransactionInvoker>();
    auto invoker = std::move(idle.back());
    idle.pop_back();
    return invoker;
}

void DeviceSearch::onAttempted(quint64 pass, size_t index, bool answered,
                               SearchDevice::DeviceType type, const PortProblems &problems)
{
    if (pass != passNumber || index >= probes.size())
        return;
    Probe &probe = probes[index];
    probe.state = answered ? Probe::Answered : Probe::Silent;
    probe.type = type;
    probe.problems += problems;
    if (!answered)
        idle.push_back(std::move(probe.invoker));
    handOverInOrder();
}

void DeviceSearch::handOverInOrder()
{
    const quint64 pass = passNumber;
    while (nextHandOver < probes.size() && probes[nextHandOver].state != Probe::Pending) {
        Probe &probe = probes[nextHandOver++];
        if (probe.state != Probe::Answered || !probe.invoker)
            continue;
        auto invoker = std::move(probe.invoker);
        if (!started || remaining == 0)
            continue; // let go: releasing the invoker closes the port
        if (remaining > 0)
            --remaining;
        Q_EMIT found(FoundPort {probe.port, probe.type, std::move(invoker)});
        if (pass != passNumber)
            return; // the receiver stopped and restarted the search
    }
    if (nextHandOver == probes.size())
        finishPass();
}

void DeviceSearch::finishPass()
{
    if (!passRunning)
        return;
    passRunning = false;
    PortProblems problems;
    for (const Probe &probe : probes)
        problems += probe.problems;
    probes.clear();
    nextHandOver = 0;
    Q_EMIT passFinished(problems);
    if (started && remaining != 0)
        pause.start(passPauseMs);
}

std::vector<FoundPort> DeviceSearch::searchOnce(std::shared_ptr<const PortCatalog> catalog,
                                                PortExclusion exclusion, PortProblems *problems)
{
    std::vector<FoundPort> found;
    DeviceSearch search(std::move(catalog), std::move(exclusion));
    QEventLoop loop;
    connect(&search, &DeviceSearch::found, &loop,
            [&found](const FoundPort &chassis) { found.push_back(chassis); });
    connect(&search, &DeviceSearch::passFinished, &loop, [&](const PortProblems &passProblems) {
        search.stop();
        if (problems)
            *problems = passProblems;
        loop.quit();
    });
    search.start();
    loop.exec();
    return found;
}
