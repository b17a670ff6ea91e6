#include "DeviceSearch.h"

#include "IdentifyPort.h"
#include "ListPorts.h"
#include "NetworkTypes.h"
#include "PortCatalog.h"
#include "TransactionInvoker.h"

#include <QtCore/QEventLoop>
#include <QtCore/QSet>
#include <algorithm>

namespace {

// One failed full read leaves the port in the next pass; the second in a row starts a rest.
constexpr int FullReadFailuresBeforeRest = 2;
// The first silence may be a chassis switched on a moment too late; the second starts the backoff.
constexpr int SilencesBeforeQuiet = 2;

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
    NetworkTypes::registerOnce();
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

// A pass under way is not interrupted: its probes finish, chassis that answer are let go, and
// `passFinished` is still emitted, but no further pass is scheduled.
void DeviceSearch::stop()
{
    started = false;
    pause.stop();
}

void DeviceSearch::setCapacity(int chassis)
{
    // Any negative number lifts the limit. Zero keeps new passes from starting until a later call
    // raises it.
    remaining = chassis < 0 ? NoLimit : chassis;
    // With the pause timer running, the next pass is already due, so the wait is not cut short.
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
    // Only the count goes; a rest already begun still runs until its time is up.
    failedFullReads.remove(port);
}

void DeviceSearch::setQuietRest(int firstMs, int ceilingMs)
{
    quietFirstMs = firstMs;
    quietCeilingMs = ceilingMs;
}

// Gives the rest after a number of silences in a row. With 5000 and 60000 ms, one silence gives 0,
// two give 5000, three 10000, five 40000, and six would give 80000 but are held to 60000.
int DeviceSearch::quietRestMs(int silences, bool servedBefore, int firstMs, int ceilingMs)
{
    if (silences < SilencesBeforeQuiet)
        return 0;
    // A port that has served or is expected to serve a chassis never rests longer than the first
    // step, so a chassis switched on again is found soon.
    if (servedBefore)
        ceilingMs = std::min(ceilingMs, firstMs);
    // Doubling stops at the ceiling, long before the shift could overflow.
    qint64 rest = firstMs;
    for (int i = SilencesBeforeQuiet; i < silences && rest < ceilingMs; ++i)
        rest *= 2;
    return int(std::min<qint64>(rest, ceilingMs));
}

// An expired rest leaves the count in place, so the port is asked again and another silence
// lengthens the rest.
bool DeviceSearch::isQuiet(const QString &device)
{
    const auto silence = silences.constFind(device);
    return silence != silences.constEnd() && silence->count >= SilencesBeforeQuiet
        && !silence->until.hasExpired();
}

// Returns true from the second silence on, which is when the caller reports the port as quiet. The
// first silence sets a deadline of 0 ms, already expired, so the next pass asks again.
bool DeviceSearch::noteSilence(const QString &device, const QString &port)
{
    Silence &silence = silences[device];
    ++silence.count;
    const bool servedBefore = served.contains(device) || expectedPorts.contains(port);
    const int rest = quietRestMs(silence.count, servedBefore, quietFirstMs, quietCeilingMs);
    silence.until = QDeadlineTimer(rest);
    return silence.count >= SilencesBeforeQuiet;
}

// The map does not keep the invoker alive. Once its last owner releases it, the entry expires, is
// erased here, and the port can be searched again.
bool DeviceSearch::isHeldByHandedOver(const QString &device)
{
    const auto held = handedOver.find(device);
    if (held == handedOver.end())
        return false;
    if (!held->expired())
        return true;
    handedOver.erase(held);
    return false;
}

// Erasing an expired rest does not reset the failure count, so a single further failure starts the
// next rest.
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

// The one gate to a new pass, used by `start`, `setCapacity` and the pause timer; `passRunning`
// keeps two passes from overlapping.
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
    auto *listing = new ListPorts(catalog, guard);
    connect(listing, &ListPorts::listed, this,
            [this, pass](const CatalogPorts &ports, const PortProblems &guarded) {
                onListed(pass, ports, guarded);
            });
    lister->enqueue(listing);
}

void DeviceSearch::onListed(quint64 pass, const CatalogPorts &ports, const PortProblems &guarded)
{
    if (pass != passNumber)
        return;
    probes.clear();
    nextHandOver = 0;
    QSet<QString> listed;
    for (const CatalogPort &port : ports) {
        listed.insert(port.device);
        Probe probe;
        probe.port = port.name;
        probe.device = port.device;
        const auto guardedProblem
            = std::find_if(guarded.begin(), guarded.end(), [&port](const PortProblem &problem) {
                  return problem.port == port.name;
              });
        if (exclusion.excludes(port.name)) {
            probe.state = Probe::Silent;
            probe.problems.append({port.name, PortProblem::Excluded, QString()});
        } else if (isHeldByHandedOver(port.device)) {
            probe.state = Probe::Silent; // serves a chassis: nothing to say about it
        } else if (guardedProblem != guarded.end()) {
            probe.state = Probe::Silent;
            probe.problems.append(*guardedProblem);
        } else if (isResting(port.name)) {
            probe.state = Probe::Silent;
            probe.problems.append({port.name, PortProblem::Resting, QString()});
        } else if (isQuiet(port.device)) {
            probe.state = Probe::Silent;
            probe.problems.append({port.name, PortProblem::Quiet, QString()});
        }
        probes.push_back(std::move(probe));
    }
    // A port that left the catalog (an adapter unplugged) starts afresh when it comes back.
    for (auto silence = silences.begin(); silence != silences.end();) {
        if (listed.contains(silence.key()))
            ++silence;
        else
            silence = silences.erase(silence);
    }
    for (size_t i = 0; i < probes.size(); ++i) {
        Probe &probe = probes[i];
        if (probe.state != Probe::Pending)
            continue;
        // The reactions find the invoker through `probes`: a share captured in a connection could
        // be the last one, released on the invoker's own worker when the transaction dies there.
        probe.invoker = idleInvoker();
        auto *identify = new IdentifyPort(probe.port, replyWindowMs);
        connect(identify, &IdentifyPort::attempted, this,
                [this, pass, i](bool answered, SearchDevice::DeviceType type,
                                const PortProblems &problems) {
                    onAttempted(pass, i, answered, type, problems);
                });
        connect(identify, &IdentifyPort::throughMonitor, this, [this, pass, i] {
            if (pass == passNumber && i < probes.size())
                probes[i].throughMonitor = true;
        });
        probe.invoker->enqueue(identify);
    }
    handOverInOrder();
}

// Reuses an invoker whose port did not answer before making a new one.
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
    // A server that cannot be reached, does not set the line or was dropped rests like a silent
    // port (each connection costs it a telnet negotiation it may pass onto its line); its reason
    // is told while it is still asked.
    const bool unreachable = !answered && !problems.isEmpty()
        && std::all_of(problems.cbegin(), problems.cend(), [](const PortProblem &problem) {
               return problem.kind == PortProblem::Unreachable
                   || problem.kind == PortProblem::Unresolved
                   || problem.kind == PortProblem::LineNotSet
                   || problem.kind == PortProblem::Hostile;
           });
    if (unreachable) {
        noteSilence(probe.device, probe.port);
    } else if (!answered && problems.isEmpty()) {
        // Opened, and nothing answered: while it stays so, it says so every pass.
        if (noteSilence(probe.device, probe.port))
            probe.problems.append({probe.port, PortProblem::Quiet, QString()});
    } else {
        silences.remove(probe.device);
        if (answered)
            served.insert(probe.device);
    }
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
        handedOver.insert(probe.device, invoker);
        Q_EMIT found(FoundPort {probe.port, probe.type, std::move(invoker), probe.throughMonitor});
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
    // State is reset before the signal, so the receiver finds the pass already over.
    passRunning = false;
    PortProblems problems;
    for (const Probe &probe : probes)
        problems += probe.problems;
    probes.clear();
    nextHandOver = 0;
    Q_EMIT passFinished(problems);
    // Read after the signal, so a receiver that calls `stop` while handling it prevents the next
    // pass.
    if (started && remaining != 0)
        pause.start(passPauseMs);
}

// Runs one pass to its end in a local event loop. The returned entries share ownership of their
// invokers, so the connections outlast the local search object.
std::vector<FoundPort> DeviceSearch::searchOnce(std::shared_ptr<const PortCatalog> catalog,
                                                PortExclusion exclusion, PortProblems *problems,
                                                PortGuard guard, int replyWindowMs)
{
    std::vector<FoundPort> found;
    DeviceSearch search(std::move(catalog), std::move(exclusion));
    search.setGuard(std::move(guard));
    search.setReplyWindow(replyWindowMs);
    QEventLoop loop;
    connect(&search, &DeviceSearch::found, &loop,
            [&found](const FoundPort &chassis) { found.push_back(chassis); });
    connect(&search, &DeviceSearch::passFinished, &loop, [&](const PortProblems &passProblems) {
        // Without this, `finishPass` would start the pause for another pass as soon as the signal
        // returns.
        search.stop();
        if (problems)
            *problems = passProblems;
        loop.quit();
    });
    search.start();
    loop.exec();
    return found;
}
