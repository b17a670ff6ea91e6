#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <functional>
#include <memory>

class ChassisMetrics;

// The monitor as an AgentX subagent of the machine's SNMP agent (net-snmp's agent library, its
// snmpd the master): serves TARSEL-MONITOR-MIB from the monitor's model and sends
// tarselAlarmRaised and tarselAlarmCleared through the master's trap sinks on every alarm and
// its return (ChassisAlarms: a fault once held as long as the alert rules hold it). The library's
// calls wait for the master (an AgentX open or ping waits seconds for an answer that a hung snmpd
// never gives), and the library is not thread-safe: every call to it is made on one thread of its
// own, which reads the model through ChassisMetrics' lock and is handed the alarms' changes, worked
// out on the monitor's thread, under a mutex. Nothing of the monitor's thread waits for the master.
// It keeps trying while the master is away (snmpd not started yet, restarted) and says so once each
// way; notifications of that time are kept and sent once it is back. One per process: the library
// is one. Without the library at build time, start() refuses with a message.
class SnmpSubagent : public QObject
{
    Q_OBJECT
public:
    using EventSink = std::function<void(const QString &line)>;

    // `socket`: the master's AgentX address ("/var/agentx/master", "tcp:localhost:705"); empty:
    // the library's default.
    SnmpSubagent(ChassisMetrics &metrics, QString socket, EventSink events,
                 QObject *parent = nullptr);
    ~SnmpSubagent() override;

    // The file that keeps the active alarms across restarts (ChassisAlarms::setFile()); before
    // start().
    void setAlarmFile(const QString &path) { alarmFile = path; }
    // False with errorString() when this build has no SNMP.
    bool start();
    QString errorString() const { return error; }

    // Whether this build has the SNMP library.
    static bool isAvailable();
    // Sets what the library reads from the environment. Before any other thread of the process
    // starts (the environment is no thread's to change once others run), and before start().
    static void prepareProcess();
    // Seconds between the checks of the master, and so between attempts to reach it.
    static constexpr int PingIntervalSeconds = 1;
    // Notifications kept while the master is away; older ones are dropped beyond it.
    static constexpr int HeldNotificationsMax = 1000;
    // The longest the destructor waits for the library's thread to close the session; a master
    // that does not answer is then left to the end of the process.
    static constexpr int ShutdownWaitMs = 1000;

private:
    struct Library;
    ChassisMetrics &metrics;
    const QString socket;
    QString alarmFile;
    EventSink events;
    // Shared with the library's thread, which may outlive this object (see ShutdownWaitMs).
    std::shared_ptr<Library> library;
    QString error;
};
