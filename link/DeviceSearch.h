#pragma once

#include "PortCatalog.h"
#include "PortExclusion.h"
#include "PortGuard.h"
#include "PortProblem.h"
#include "SearchDevice.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <memory>
#include <vector>

class TransactionInvoker;

// A chassis that answered the identification. Its invoker holds the open port, in application
// mode, and from now on belongs to whoever takes the chassis.
struct FoundPort
{
    QString port;
    SearchDevice::DeviceType type = SearchDevice::Tarsel;
    std::shared_ptr<TransactionInvoker> invoker;
    // The port is a running monitor's, reached through it.
    bool throughMonitor = false;
};

// The device search of both the window and tarselctl. Every pass probes all ports of the catalog at
// the same time, each on an invoker of its own and each exactly as one port is tried
// (SearchDevice::tryPort: opened, RTS and DTR, one identification request), so a pass takes about
// one identification window however many ports are silent, and a busy or missing port costs
// nothing. The chassis that answer are handed over in the order of the catalog, each as soon as
// every port listed before it has answered or given up. Passes follow each other a pause apart.
//
// A pass opens each device once, whatever number of names the catalog gives it, and never one that
// a chassis handed over still holds (as root the system would let a second name open it). It leaves
// alone what the guard names (the kernel's console, a terminal another program holds), and a port
// that stays silent is probed less and less often, so the unused ports of a site are not opened
// every two seconds for years.
//
// Lives in the GUI thread (or any thread with an event loop); its signals are emitted there.
class DeviceSearch : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultPassPauseMs = 1000;
    static constexpr int DefaultRestMs = 60000;
    static constexpr int DefaultQuietRestMs = 4000;
    static constexpr int DefaultQuietCeilingMs = 60000;
    static constexpr int NoLimit = -1;

    explicit DeviceSearch(std::shared_ptr<const PortCatalog> catalog,
                          PortExclusion exclusion = PortExclusion(), QObject *parent = nullptr);
    // Waits for the probes still running (at most one identification attempt).
    ~DeviceSearch() override;

    // Passes run while the search is started and may still hand over a chassis.
    void start();
    // No further pass; chassis that answer in a pass still running are let go (their ports closed).
    void stop();
    bool isStarted() const { return started; }
    bool isPassRunning() const { return passRunning; }

    // How many more chassis the search may hand over (NoLimit by default). Each hand-over counts
    // down; at zero no pass starts and further answers are let go. Raising it resumes the passes
    // at once.
    void setCapacity(int chassis);
    int capacity() const { return remaining; }

    void setPassPause(int msecs) { passPauseMs = msecs; }
    // How long each port's chassis has to answer the identification (the search's own window by
    // default; a one-off check allows an exchange's timeout).
    void setReplyWindow(int msecs) { replyWindowMs = msecs; }

    // A device that answers the identification but never delivers its full read would get a
    // connection every pass. After its full read fails twice in a row its port rests for the rest
    // period: no pass opens it meanwhile, and the passes report it as PortProblem::Resting. Until
    // a full read succeeds, every further failure starts another rest.
    void fullReadFailed(const QString &port);
    void fullReadSucceeded(const QString &port);
    void setRestPeriod(int msecs) { restMs = msecs; }
    // A chassis read but not taken (no place for it) rests for the rest period as well, so that
    // the passes do not hand it over again and again; `endRest` lets the next pass try it again
    // (a place came free).
    void rest(const QString &port) { restingUntil.insert(port, QDeadlineTimer(restMs)); }
    void endRest(const QString &port) { restingUntil.remove(port); }

    // A port that opens but stays silent two passes in a row rests `firstMs` before its next
    // probe, and twice as long after each further silence, up to `ceilingMs`; the passes report it
    // as PortProblem::Quiet meanwhile. An answer, a failed open or the port leaving the catalog
    // (an adapter unplugged) ends the backoff. A port where a chassis answered before rests no
    // longer than `firstMs`: a chassis that restarts or is switched on again is back in seconds.
    void setQuietRest(int firstMs, int ceilingMs);
    // A port where a chassis is expected (the monitor's known chassis after a restart) rests as
    // one where a chassis answered before.
    void expectChassisOn(const QString &port) { expectedPorts.insert(port); }
    // How long a port rests after `silences` silent probes in a row.
    static int quietRestMs(int silences, bool servedBefore, int firstMs, int ceilingMs);

    // What the passes leave closed besides the exclusions (the system's console and held ports by
    // default).
    void setGuard(PortGuard guard) { this->guard = std::move(guard); }

    // One pass over `catalog`, waiting for it in a local event loop: every chassis that answered,
    // in the order of the catalog, and the ports that could not take part.
    static std::vector<FoundPort> searchOnce(std::shared_ptr<const PortCatalog> catalog,
                                             PortExclusion exclusion = PortExclusion(),
                                             PortProblems *problems = nullptr,
                                             PortGuard guard = PortGuard(),
                                             int replyWindowMs = SearchDevice::ReplyWindowMs);

Q_SIGNALS:
    // Connect directly: the receiver takes the invoker over while the signal is delivered. It may
    // change the capacity or stop the search there, but not destroy it.
    void found(FoundPort chassis);
    // At the end of every pass: the ports that took no part in it, in the order of the catalog.
    void passFinished(PortProblems problems);

private:
    struct Probe
    {
        enum State { Pending, Answered, Silent };
        QString port;
        QString device;
        State state = Pending;
        SearchDevice::DeviceType type = SearchDevice::Tarsel;
        std::shared_ptr<TransactionInvoker> invoker;
        PortProblems problems; // in the catalog's order, also for ports that are never probed
        bool throughMonitor = false;
    };

    void resume();
    void startPass();
    void onListed(quint64 pass, const CatalogPorts &ports, const PortProblems &guarded);
    void onAttempted(quint64 pass, size_t index, bool answered, SearchDevice::DeviceType type,
                     const PortProblems &problems);
    void handOverInOrder();
    void finishPass();
    std::shared_ptr<TransactionInvoker> idleInvoker();
    bool isResting(const QString &port);
    bool isHeldByHandedOver(const QString &device);
    bool isQuiet(const QString &device);
    // After a probe that opened the port: true when the port is now in its backoff.
    bool noteSilence(const QString &device, const QString &port);

    const std::shared_ptr<const PortCatalog> catalog;
    const PortExclusion exclusion;
    bool started = false;
    bool passRunning = false;
    int remaining = NoLimit;
    int passPauseMs = DefaultPassPauseMs;
    int replyWindowMs = SearchDevice::ReplyWindowMs;
    int restMs = DefaultRestMs;
    quint64 passNumber = 0;
    std::vector<Probe> probes;
    size_t nextHandOver = 0;
    QTimer pause;
    QHash<QString, int> failedFullReads;
    QHash<QString, QDeadlineTimer> restingUntil;
    PortGuard guard;
    int quietFirstMs = DefaultQuietRestMs;
    int quietCeilingMs = DefaultQuietCeilingMs;
    struct Silence
    {
        int count = 0;
        QDeadlineTimer until;
    };
    QHash<QString, Silence> silences; // by device
    QSet<QString> served; // devices where a chassis answered
    QSet<QString> expectedPorts; // port names where a chassis is expected
    // The devices of the chassis handed over, while their invokers live.
    QHash<QString, std::weak_ptr<TransactionInvoker>> handedOver;
    // Ports that gave no answer leave their invokers (port closed) for the next pass.
    std::vector<std::shared_ptr<TransactionInvoker>> idle;
    std::unique_ptr<TransactionInvoker> lister;
};

Q_DECLARE_METATYPE(FoundPort)
