// tarselctl monitor --snmp over 32 simulated chassis, as a subagent of Debian's snmpd on loopback:
// the monitor's CPU share of one core and resident memory per chassis with and without SNMP, the
// time of a full walk of TARSEL-MONITOR-MIB (snmpwalk, one GETNEXT per instance, and
// snmpbulkwalk), and the time from a slot's fault in the simulator to its tarselAlarmRaised at
// snmptrapd.
//
//   bench_snmp [--chassis N] [--seconds S] [--faults K]

#include "MonitorProcess.h"
#include "ProcessUsage.h"
#include "SimulatedChassis.h"
#include "SnmpAgents.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>
#include <vector>

using Sim::ChassisSetup;
using Sim::SimulatedChassis;
using Sim::SlotSetup;

namespace {

// Polls the condition about every 5 ms on the calling thread, so a time taken around it can read
// that much too long. The condition is checked before the first sleep, so one that already holds
// returns at once. Time spent inside the condition counts towards the timeout.
bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (condition())
            return true;
        QThread::msleep(5);
    }
    // The condition is not checked again once the time is up: one that came true during the last
    // sleep still counts as a timeout.
    return false;
}

struct Load
{
    // A fraction of one core, not a percentage: 0.01 is printed as 1.000 %. Several busy threads
    // can take it above 1.
    double cpuShare = 0;
    double rssMiB = 0;
};

// Starts a monitor on the first count chassis, so count must not exceed the size of the vector.
// Zero gives a monitor without ports, the baseline. Chassis that are not found in time are only
// reported on stderr: the caller still gets the monitor and measures it.
std::unique_ptr<MonitorProcess>
startMonitor(const QString &directory, int count,
             std::vector<std::unique_ptr<SimulatedChassis>> &chassis, const QString &agentx)
{
    auto monitor = std::make_unique<MonitorProcess>(directory);
    QStringList arguments {QStringLiteral("--no-metrics-listen")};
    if (!agentx.isEmpty())
        arguments << QStringLiteral("--snmp-agentx") << agentx;
    for (int i = 0; i < count; ++i)
        arguments << QStringLiteral("--port") << chassis[size_t(i)]->slavePath();
    monitor->start(arguments);
    // The searched text is the monitor's own Russian message for "device found", so it has to
    // match the wording of its events exactly.
    if (!waitFor(
            [&] { return monitor->countEvents(QStringLiteral("Найдено устройство")) == count; },
            120000))
        std::fprintf(stderr, "only %d of %d chassis found\n",
                     monitor->countEvents(QStringLiteral("Найдено устройство")), count);
    return monitor;
}

// The CPU share is the growth in the process' CPU time divided by the wall time: 0.6 s of CPU over
// 60 s gives 0.01. Memory is a single reading at the end of the interval, not a mean or a peak.
Load measure(MonitorProcess &monitor, int seconds)
{
    QThread::sleep(2); // the first full reads are over
    const double before = ProcessUsage::cpuSeconds(monitor.processId());
    QElapsedTimer wall;
    wall.start();
    QThread::sleep(unsigned(seconds));
    Load load;
    load.cpuShare
        = (ProcessUsage::cpuSeconds(monitor.processId()) - before) / (wall.elapsed() / 1000.0);
    load.rssMiB = ProcessUsage::residentMiB(monitor.processId());
    return load;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption chassisOption(QStringLiteral("chassis"), QString(),
                                           QStringLiteral("n"), QStringLiteral("32"));
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QString(),
                                           QStringLiteral("s"), QStringLiteral("60"));
    const QCommandLineOption faultsOption(QStringLiteral("faults"), QString(), QStringLiteral("k"),
                                          QStringLiteral("5"));
    parser.addOptions({chassisOption, secondsOption, faultsOption});
    parser.process(app);
    const int count = parser.value(chassisOption).toInt();
    const int seconds = parser.value(secondsOption).toInt();
    const int faults = parser.value(faultsOption).toInt();

    // Built once and used by both passes, with and without SNMP, so the two are measured against
    // the same chassis.
    std::vector<std::unique_ptr<SimulatedChassis>> chassis;
    for (int i = 0; i < count; ++i) {
        ChassisSetup setup = ChassisSetup::demo(Sim::Model::TarselX);
        // Distinct serial numbers let the fault loop tell its target's traps from those of the
        // other chassis.
        setup.serialNumber = quint32(50000 + i);
        // Every chassis gets the same module in slot 4, the slot the fault loop silences.
        setup.slots[4] = SlotSetup::vomarR(101700);
        chassis.push_back(std::make_unique<SimulatedChassis>(setup));
    }
    SnmpAgents snmp;
    if (!snmp.startTrapReceiver() || !snmp.startAgent()) {
        std::fprintf(stderr, "%s\n", qPrintable(snmp.errorString()));
        return 1;
    }
    QTemporaryDir directory;
    std::printf("%d simulated Tarsel-X (demo slots, living), %d s each:\n", count, seconds);
    // Both arrays are indexed by withSnmp: element 0 is the pass without SNMP, element 1 the pass
    // with it.
    Load idle[2];
    Load loaded[2];
    for (const bool withSnmp : {false, true}) {
        const QString agentx = withSnmp ? snmp.agentxSocket() : QString();
        {
            // The inner scope ends this monitor before the next one starts in the same directory.
            auto monitor = startMonitor(directory.path(), 0, chassis, agentx);
            idle[withSnmp] = measure(*monitor, seconds);
            monitor->terminate();
        }
        auto monitor = startMonitor(directory.path(), count, chassis, agentx);
        loaded[withSnmp] = measure(*monitor, seconds);
        // Walks and faults come after the load was measured, so their cost is not part of the CPU
        // and memory figures.
        if (withSnmp) {
            // Walks while the chassis are polled, as a manager's would be.
            for (const bool bulk : {false, true}) {
                std::vector<qint64> times;
                int instances = 0;
                for (int i = 0; i < 5; ++i) {
                    qint64 ms = 0;
                    instances
                        = snmp.walkLines(QStringLiteral("tarselMonitorMIB"), &ms, bulk).size();
                    times.push_back(ms);
                }
                std::sort(times.begin(), times.end());
                std::printf("  full walk (%s): %d instances, median %lld ms, longest %lld ms\n",
                            bulk ? "snmpbulkwalk" : "snmpwalk", instances,
                            static_cast<long long>(times[times.size() / 2]),
                            static_cast<long long>(times.back()));
            }
            std::vector<qint64> times;
            // With 32 chassis this is index 16, serial number 50016, which the traps are searched
            // for as PSN000050016.
            SimulatedChassis &target = *chassis[size_t(count / 2)];
            for (int i = 0; i < faults; ++i) {
                // The target's slot 4 only: the other living chassis raise and clear alarms of
                // their own meanwhile.
                const QString serial
                    = QStringLiteral("PSN%1").arg(50000 + count / 2, 9, 10, QLatin1Char('0'));
                // Counts all matching traps received so far, not those since some moment. Callers
                // take the count before they act and wait for it to grow.
                const auto trapsSince = [&](const char *name) {
                    int found = 0;
                    for (const QString &trap : snmp.traps())
                        found += trap.startsWith(QLatin1String(name)) && trap.contains(serial)
                                && trap.contains(QStringLiteral(" = notResponding"))
                            ? 1
                            : 0;
                    return found;
                };
                // Traps of earlier rounds stay in the count: if the first round left one, the
                // second starts at 1 and waits for 2.
                const int before = trapsSince("tarselAlarmRaised");
                QElapsedTimer timer;
                // Started before the fault is set, so the result includes the wait until the
                // monitor next polls the slot.
                timer.start();
                target.setNotResponding(4, true);
                if (!waitFor([&] { return trapsSince("tarselAlarmRaised") > before; }, 60000)) {
                    std::fprintf(stderr, "no trap\n");
                    return 1;
                }
                times.push_back(timer.elapsed());
                // Taken before the slot answers again, so a quick clearing trap cannot slip into
                // the starting count.
                const int cleared = trapsSince("tarselAlarmCleared");
                target.setNotResponding(4, false);
                // Lets the alarm clear, so that the next round starts from a healthy slot. A
                // timeout here is ignored, unlike the one for the raised alarm, which ends the
                // run.
                waitFor([&] { return trapsSince("tarselAlarmCleared") > cleared; }, 60000);
            }
            std::sort(times.begin(), times.end());
            std::printf("  fault to tarselAlarmRaised at snmptrapd (%d faults; the poll is 800 ms "
                        "after each answer): median %lld ms, longest %lld ms\n",
                        faults, static_cast<long long>(times[times.size() / 2]),
                        static_cast<long long>(times.back()));
        }
        monitor->terminate();
    }
    // The cost per chassis is the loaded figure less the baseline, shared out: 0.066 of a core
    // with 32 chassis and 0.002 with none gives 0.064 * 100 / 32 = 0.200 % each.
    for (const bool withSnmp : {false, true})
        std::printf("  %s: no chassis %.3f %% of a core, %.1f MiB; %d chassis %.3f %% of a core, "
                    "%.1f MiB; per chassis %.3f %% of a core, %.3f MiB\n",
                    withSnmp ? "with --snmp" : "without SNMP", idle[withSnmp].cpuShare * 100,
                    idle[withSnmp].rssMiB, count, loaded[withSnmp].cpuShare * 100,
                    loaded[withSnmp].rssMiB,
                    (loaded[withSnmp].cpuShare - idle[withSnmp].cpuShare) * 100 / count,
                    (loaded[withSnmp].rssMiB - idle[withSnmp].rssMiB) / count);
    return 0;
}
