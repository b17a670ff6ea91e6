// The monitor as an AgentX subagent of Debian's snmpd, read with snmpwalk and snmpget with the
// MIB loaded, its notifications received by snmptrapd: the tables match the simulated chassis and
// the Prometheus metrics of the same monitor, every alarm and its return reach the trap receiver
// and the active-alarm table, a chassis unplugged stays in the table as not answering, the
// subagent comes back after snmpd restarts or starts late, and every object of the MIB is served.

#include "FirmwareImage.h"
#include "MonitorProcess.h"
#include "MonitoredRack.h"
#include "SimulatedChassis.h"
#include "SnmpAgents.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <QtTest/QtTest>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using Sim::SimulatedChassis;

namespace {

constexpr int WaitMs = 30000;
// The holds of a fault before it is an alarm, shortened from a minute.
constexpr int HoldMs = 3000;

// A monitor of the rack behind a stable path, with snmpd, snmptrapd and a metrics file.
class Fixture
{
public:
    // `agentFirst`: snmpd is started before the monitor; `before`, when given, runs instead with
    // the AgentX socket's path (a fake master there). `holdMs`: the alarms' holds.
    explicit Fixture(bool agentFirst = true, int holdMs = HoldMs,
                     const std::function<bool(const QString &socket)> &before = {})
        : chassis(std::make_unique<SimulatedChassis>(rack()))
        , link(work.filePath(QStringLiteral("rack1")))
        , textfile(work.filePath(QStringLiteral("tarsel.prom")))
        , monitor(work.path())
    {
        pointLink(link, chassis->slavePath());
        started = snmp.startTrapReceiver()
            && (before ? before(snmp.agentxSocket()) : (!agentFirst || snmp.startAgent()));
        monitor.setEnvironment({QStringLiteral("TARSEL_ALARM_HOLD_MS=%1").arg(holdMs)});
        startMonitor();
    }
    // Again after a stop, on the same state folder.
    void startMonitor()
    {
        monitor.start({QStringLiteral("--port"), link, QStringLiteral("--no-metrics-listen"),
                       QStringLiteral("--metrics-textfile"), textfile,
                       QStringLiteral("--snmp-agentx"), snmp.agentxSocket()});
    }

    // Gives NaN while the file cannot be opened. Callers wait for a number before they compare, as
    // NaN differs from everything, itself included.
    double metric(const QString &name, const QMap<QString, QString> &labels) const
    {
        QFile file(textfile);
        if (!file.open(QIODevice::ReadOnly))
            return NAN;
        return sampleValue(file.readAll(), name, labels);
    }
    // The traps received that name this notification and contain every one of `parts`.
    int trapsWith(const QString &notification, const QStringList &parts)
    {
        // Counts over all traps received so far, so a test can prove that something was sent
        // exactly once. With empty `parts` each trap of that name counts.
        int count = 0;
        for (const QString &trap : snmp.traps()) {
            // The space ends the name, so a notification whose name merely begins the same way is
            // not counted.
            if (!trap.startsWith(notification + QLatin1Char(' ')))
                continue;
            bool all = true;
            for (const QString &part : parts)
                all = all && trap.contains(part);
            count += all ? 1 : 0;
        }
        return count;
    }
    // The active alarm's index for that slot and kind; empty when there is none.
    QString alarmRow(int slot, const QString &kind)
    {
        // Kind and slot are taken from a single walk, so both describe the same moment even if
        // alarms change meanwhile.
        const QMap<QString, QString> alarms = snmp.walk(QStringLiteral("tarselAlarmTable"));
        for (auto it = alarms.begin(); it != alarms.end(); ++it) {
            if (!it.key().startsWith(QStringLiteral("tarselAlarmKind.")) || it.value() != kind)
                continue;
            // Keeps everything after the first dot: "tarselAlarmKind.7" gives "7", and an index of
            // several parts stays whole. The same suffix then finds the slot column of that row.
            const QString row = it.key().section(QLatin1Char('.'), 1);
            if (alarms.value(QStringLiteral("tarselAlarmSlot.") + row) == QString::number(slot))
                return row;
        }
        return QString();
    }

    // Comes first because the link, the metrics file and the monitor are built from its path. The
    // monitor is declared last and so is destroyed before the agents and the simulator it talks
    // to.
    QTemporaryDir work;
    SnmpAgents snmp;
    bool started = false;
    std::unique_ptr<SimulatedChassis> chassis;
    const QString link;
    const QString textfile;
    MonitorProcess monitor;
};

} // namespace

class TestMonitorSnmp : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tablesMatchChassis();
    void alarmsRaisedAndCleared_data();
    void alarmsRaisedAndCleared();
    void chassisLostAndFound();
    void agentStartsLateAndRestarts();
    void healthyChassisAfterRestart();
    void outageAcrossRestart();
    void everyObjectServed();
    void hungMasterLeavesMonitoring_data();
    void hungMasterLeavesMonitoring();
    void updatingThroughMonitor();
    void optionsOnlyForMonitor_data();
    void optionsOnlyForMonitor();
};

void TestMonitorSnmp::tablesMatchChassis()
{
    Fixture f;
    QVERIFY2(f.started, qPrintable(f.snmp.errorString()));
    // Once the serial is served the row exists, so the other columns are read without waiting.
    QTRY_COMPARE_WITH_TIMEOUT(f.snmp.get(QStringLiteral("tarselChassisSerial.1")), Serial, WaitMs);
    QCOMPARE(f.snmp.get(QStringLiteral("tarselChassisModel.1")), QStringLiteral("Tarsel-X"));
    QCOMPARE(f.snmp.get(QStringLiteral("tarselChassisPort.1")), f.link);
    QCOMPARE(f.snmp.get(QStringLiteral("tarselChassisAnswering.1")), QStringLiteral("true"));
    QCOMPARE(f.snmp.get(QStringLiteral("tarselChassisFirmware.1")), QStringLiteral("1.2.0.3"));
    const QMap<QString, QString> slot0 {{QStringLiteral("serial"), Serial},
                                        {QStringLiteral("slot"), QStringLiteral("0")}};
    const QString levelMetric = QStringLiteral("tarsel_slot_signal_level_dbuv");
    // A level must be known before the change; otherwise the comparison with "before" would be
    // against NaN and would succeed at once.
    QTRY_VERIFY_WITH_TIMEOUT(!std::isnan(f.metric(levelMetric, slot0)), WaitMs);
    // The level the metrics of the same monitor give, once the new one has been polled.
    const double before = f.metric(levelMetric, slot0);
    // The change shows that both outputs follow the simulator, and not just that they agree on a
    // starting value.
    f.chassis->setSignalLevel(0, 90);
    QTRY_VERIFY_WITH_TIMEOUT(f.metric(levelMetric, slot0) != before, WaitMs);
    const double level = f.metric(QStringLiteral("tarsel_slot_signal_level_dbuv"), slot0);
    // A whole number prints without decimals, 72.0 as "72", which is the form of an SNMP integer.
    // SNMP is polled because the metrics file may show the new level first.
    QTRY_COMPARE_WITH_TIMEOUT(f.snmp.get(QStringLiteral("tarselSlotLevel.1.0")),
                              QString::number(level), WaitMs);

    const QMap<QString, QString> slots = f.snmp.walk(QStringLiteral("tarselSlotTable"));
    // The rack: a Vomar-X in slot 0 on 175.25 MHz, a Vomar-R in slot 4 on 101.7 MHz, nothing else.
    QCOMPARE(slots.value(QStringLiteral("tarselSlotModuleType.1.0")), QStringLiteral("Vomar-X"));
    QCOMPARE(slots.value(QStringLiteral("tarselSlotFrequency.1.0")), QStringLiteral("175250"));
    QCOMPARE(slots.value(QStringLiteral("tarselSlotState.1.0")), QStringLiteral("normal"));
    QCOMPARE(slots.value(QStringLiteral("tarselSlotModuleType.1.4")), QStringLiteral("Vomar-R"));
    QCOMPARE(slots.value(QStringLiteral("tarselSlotFrequency.1.4")), QStringLiteral("101700"));
    QCOMPARE(slots.value(QStringLiteral("tarselSlotNotResponding.1.4")), QStringLiteral("false"));
    // Collects each slot that has a module type. QMap iterates in key order, so the list can be
    // compared directly, and an extra row for an empty slot would make it differ.
    QStringList typed;
    for (auto it = slots.begin(); it != slots.end(); ++it)
        if (it.key().startsWith(QStringLiteral("tarselSlotModuleType.")))
            typed << it.key();
    QCOMPARE(typed,
             QStringList({QStringLiteral("tarselSlotModuleType.1.0"),
                          QStringLiteral("tarselSlotModuleType.1.4")}));
    QCOMPARE(f.monitor.terminate(), 0);
}

void TestMonitorSnmp::alarmsRaisedAndCleared_data()
{
    // The same word serves as the alarm kind in traps and in the alarm table, and as the slot's
    // state while the fault lasts.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("severity");
    QTest::newRow("not responding")
        << QStringLiteral("notResponding") << QStringLiteral("critical");
    QTest::newRow("PLL failure") << QStringLiteral("pllFailure") << QStringLiteral("critical");
}

void TestMonitorSnmp::alarmsRaisedAndCleared()
{
    QFETCH(QString, kind);
    QFETCH(QString, severity);
    Fixture f;
    QVERIFY2(f.started, qPrintable(f.snmp.errorString()));
    // Slot 4 is seen as normal first, so the alarm counted below comes from the fault set here.
    QTRY_COMPARE_WITH_TIMEOUT(f.snmp.get(QStringLiteral("tarselSlotState.1.4")),
                              QStringLiteral("normal"), WaitMs);
    // Any kind other than notResponding sets the PLL failure, so a new data row needs its own
    // branch here.
    const auto fault = [&](bool on) {
        if (kind == QLatin1String("notResponding"))
            f.chassis->setNotResponding(4, on);
        else
            f.chassis->setPllFailure(4, on);
    };
    fault(true);
    // Fragments of one trap line. The spaces around 4 keep it from matching 40 or 14, and the
    // severity has no space after it, so it also matches at the end of the line.
    const QStringList parts {
        QStringLiteral("tarselChassisSerial.1 = ") + Serial, QStringLiteral(" = 4 "),
        QStringLiteral(" = ") + kind + QLatin1Char(' '), QStringLiteral(" = ") + severity};
    QTRY_COMPARE_WITH_TIMEOUT(f.trapsWith(QStringLiteral("tarselAlarmRaised"), parts), 1, WaitMs);
    const QString row = f.alarmRow(4, kind);
    QVERIFY(!row.isEmpty());
    // The trap names the alarm by the same index as the table, so a manager can match a
    // notification to its row.
    QVERIFY(f.trapsWith(QStringLiteral("tarselAlarmRaised"),
                        {QStringLiteral("tarselAlarmSlot.%1 = 4").arg(row)})
            == 1);
    QCOMPARE(f.snmp.get(QStringLiteral("tarselAlarmChassis.") + row), QStringLiteral("1"));
    QCOMPARE(f.snmp.get(QStringLiteral("tarselAlarmSeverity.") + row), severity);
    QCOMPARE(f.snmp.get(QStringLiteral("tarselSlotState.1.4")), kind);
    // Checked while the fault is still on: nothing may be reported as cleared yet.
    QCOMPARE(f.trapsWith(QStringLiteral("tarselAlarmCleared"), {}), 0);

    fault(false);
    // The clearing trap repeats the chassis, slot, kind and severity of the raising one, so the
    // same fragments match both.
    QTRY_COMPARE_WITH_TIMEOUT(f.trapsWith(QStringLiteral("tarselAlarmCleared"), parts), 1, WaitMs);
    // The table holds active alarms only, so the row must be gone once the clearing trap has
    // arrived.
    QVERIFY(f.alarmRow(4, kind).isEmpty());
    QCOMPARE(f.snmp.get(QStringLiteral("tarselSlotState.1.4")), QStringLiteral("normal"));
    // Once each: nothing raised again meanwhile.
    QCOMPARE(f.trapsWith(QStringLiteral("tarselAlarmRaised"), parts), 1);
    QCOMPARE(f.monitor.terminate(), 0);
}

void TestMonitorSnmp::chassisLostAndFound()
{
    Fixture f;
    QVERIFY2(f.started, qPrintable(f.snmp.errorString()));
    QTRY_COMPARE_WITH_TIMEOUT(f.snmp.get(QStringLiteral("tarselChassisAnswering.1")),
                              QStringLiteral("true"), WaitMs);
    // An alarm of the whole chassis has slot -1, and alarmRow() below is asked for the same
    // number.
    const QStringList lost {QStringLiteral("tarselChassisSerial.1 = ") + Serial,
                            QStringLiteral(" = -1 "), QStringLiteral(" = chassisNotAnswering ")};
    f.chassis->unplug();
    QTRY_COMPARE_WITH_TIMEOUT(f.snmp.get(QStringLiteral("tarselChassisAnswering.1")),
                              QStringLiteral("false"), WaitMs);
    // Waited for separately, because the table and the trap reach the test by different ways and
    // either may be first.
    QTRY_COMPARE_WITH_TIMEOUT(f.trapsWith(QStringLiteral("tarselAlarmRaised"), lost), 1, WaitMs);
    // Still in the table with its identity; its slots unknown until it answers.
    QCOMPARE(f.snmp.get(QStringLiteral("tarselChassisSerial.1")), Serial);
    QVERIFY(f.alarmRow(-1, QStringLiteral("chassisNotAnswering")).size() > 0);
    // An empty walk is right here because the only chassis is away; with a second one its slots
    // would still be listed.
    QVERIFY(f.snmp.walk(QStringLiteral("tarselSlotTable")).isEmpty());

    f.chassis = std::make_unique<SimulatedChassis>(rack());
    // The new simulator has the same serial behind the same path, and it must come back under
    // index 1 with no second row for the test to find.
    QVERIFY(pointLink(f.link, f.chassis->slavePath()));
    // The clearing trap marks the return, and the table must already agree with it: the reads that
    // follow do not wait.
    QTRY_COMPARE_WITH_TIMEOUT(f.trapsWith(QStringLiteral("tarselAlarmCleared"), lost), 1, WaitMs);
    QCOMPARE(f.snmp.get(QStringLiteral("tarselChassisAnswering.1")), QStringLiteral("true"));
    QVERIFY(f.alarmRow(-1, QStringLiteral("chassisNotAnswering")).isEmpty());
    QCOMPARE(f.snmp.get(QStringLiteral("tarselSlotModuleType.1.0")), QStringLiteral("Vomar-X"));
    QCOMPARE(f.monitor.terminate(), 0);
}

void TestMonitorSnmp::agentStartsLateAndRestarts()
{
    // Only the trap receiver runs here, so the monitor starts with nobody at the AgentX socket.
    Fixture f(false);
    QVERIFY2(f.started, qPrintable(f.snmp.errorString()));
    const QString away
        = QStringLiteral("SNMP: агент (AgentX %1) не отвечает").arg(f.snmp.agentxSocket());
    QTRY_COMPARE_WITH_TIMEOUT(f.monitor.countEvents(away), 1, WaitMs);
    // A fault while nobody listens reaches the manager once the agent is there.
    f.chassis->setNotResponding(4, true);
    // Gives the monitor time for further attempts, so the check after it can show that the message
    // is not repeated.
    QTest::qWait(2500);
    QCOMPARE(f.monitor.countEvents(away), 1);
    // The library's own lines of each attempt stay out of the monitor's events.
    QCOMPARE(f.monitor.countEvents(QStringLiteral("agentx")), 0);
    QVERIFY2(f.snmp.startAgent(), qPrintable(f.snmp.errorString()));
    // The first connection has its own wording; the one after the restart below says "снова", so
    // the two events are counted apart.
    QTRY_COMPARE_WITH_TIMEOUT(f.monitor.countEvents(QStringLiteral("SNMP: подключено к агенту")), 1,
                              WaitMs);
    // The alarm arose before there was an agent, so this one trap must have been held back or made
    // on connecting, and sent only once.
    QTRY_COMPARE_WITH_TIMEOUT(
        f.trapsWith(QStringLiteral("tarselAlarmRaised"), {QStringLiteral(" = notResponding ")}), 1,
        WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(f.snmp.get(QStringLiteral("tarselSlotState.1.4")),
                              QStringLiteral("notResponding"), WaitMs);
    // Only the names are kept, since values may change between the walks. Equal names later mean
    // the same rows came back under the same indexes.
    QStringList before = f.snmp.walk().keys();

    f.snmp.stopAgent();
    QTRY_COMPARE_WITH_TIMEOUT(f.monitor.countEvents(QStringLiteral("SNMP: связь с агентом")), 1,
                              WaitMs);
    QVERIFY2(f.snmp.startAgent(), qPrintable(f.snmp.errorString()));
    QTRY_COMPARE_WITH_TIMEOUT(
        f.monitor.countEvents(QStringLiteral("SNMP: снова подключено к агенту")), 1, WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(f.snmp.walk().keys(), before, WaitMs);
    // Said once each way, however many attempts it took.
    QCOMPARE(f.monitor.countEvents(QStringLiteral("SNMP: связь с агентом")), 1);
    // Losing an agent that was connected is a different event from never having reached it, so
    // this count stays at 1 through the restart.
    QCOMPARE(f.monitor.countEvents(away), 1);
    QVERIFY(f.monitor.isRunning());
    QCOMPARE(f.monitor.terminate(), 0);
}

// A restart sends nothing for a chassis that answers: down until the search finds it again is
// not an alarm.
void TestMonitorSnmp::healthyChassisAfterRestart()
{
    // A hold long enough for the search to find the chassis under load.
    constexpr int StartHoldMs = 10000;
    Fixture f(true, StartHoldMs);
    QVERIFY2(f.started, qPrintable(f.snmp.errorString()));
    QTRY_COMPARE_WITH_TIMEOUT(f.snmp.get(QStringLiteral("tarselChassisAnswering.1")),
                              QStringLiteral("true"), WaitMs);
    QCOMPARE(f.monitor.terminate(), 0);
    QVERIFY(QFile::exists(f.work.filePath(QStringLiteral("known-chassis.txt"))));
    f.startMonitor();
    QTRY_COMPARE_WITH_TIMEOUT(f.monitor.countEvents(QStringLiteral("известно по прошлой работе")),
                              1, WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(f.snmp.get(QStringLiteral("tarselChassisAnswering.1")),
                              QStringLiteral("true"), WaitMs);
    // Past the hold from the start: what would have been raised by now has been.
    QTest::qWait(StartHoldMs + 2000);
    QVERIFY(f.monitor.isRunning());
    QCOMPARE(f.trapsWith(QStringLiteral("tarselAlarmRaised"), {}), 0);
    QCOMPARE(f.trapsWith(QStringLiteral("tarselAlarmCleared"), {}), 0);
    QCOMPARE(f.snmp.walk(QStringLiteral("tarselAlarmTable")).size(), 0);
    QCOMPARE(f.monitor.terminate(), 0);
}

// An outage across a restart keeps its alarm: one index, its time, no second raise, and the
// chassis' return clears that index.
void TestMonitorSnmp::outageAcrossRestart()
{
    Fixture f;
    QVERIFY2(f.started, qPrintable(f.snmp.errorString()));
    QTRY_COMPARE_WITH_TIMEOUT(f.snmp.get(QStringLiteral("tarselChassisAnswering.1")),
                              QStringLiteral("true"), WaitMs);
    const QStringList lost {QStringLiteral(" = chassisNotAnswering ")};
    f.chassis->unplug();
    QTRY_COMPARE_WITH_TIMEOUT(f.trapsWith(QStringLiteral("tarselAlarmRaised"), lost), 1, WaitMs);
    const QString row = f.alarmRow(-1, QStringLiteral("chassisNotAnswering"));
    QVERIFY(!row.isEmpty());
    const QString since = f.snmp.get(QStringLiteral("tarselAlarmSince.") + row);
    QVERIFY(!since.isEmpty());

    QCOMPARE(f.monitor.terminate(), 0);
    f.startMonitor();
    QTRY_COMPARE_WITH_TIMEOUT(f.monitor.countEvents(QStringLiteral("SNMP: подключено к агенту")), 1,
                              WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(f.alarmRow(-1, QStringLiteral("chassisNotAnswering")), row, WaitMs);
    QCOMPARE(f.snmp.get(QStringLiteral("tarselAlarmSince.") + row), since);
    // Past the hold: the outage is not raised again.
    QTest::qWait(HoldMs + 2000);
    QCOMPARE(f.trapsWith(QStringLiteral("tarselAlarmRaised"), {}), 1);
    QCOMPARE(f.trapsWith(QStringLiteral("tarselAlarmCleared"), {}), 0);
    QCOMPARE(f.snmp.walk(QStringLiteral("tarselAlarmTable")).size(), 5);

    f.chassis = std::make_unique<SimulatedChassis>(rack());
    QVERIFY(pointLink(f.link, f.chassis->slavePath()));
    QTRY_COMPARE_WITH_TIMEOUT(f.trapsWith(QStringLiteral("tarselAlarmCleared"),
                                          {QStringLiteral("tarselAlarmSlot.%1 = -1").arg(row)}),
                              1, WaitMs);
    QCOMPARE(f.trapsWith(QStringLiteral("tarselAlarmCleared"), {}), 1);
    QCOMPARE(f.monitor.terminate(), 0);
}

// A firmware update through the monitor: the chassis is shown as being updated, never as not
// answering, and as before once the update has given the line back.
void TestMonitorSnmp::updatingThroughMonitor()
{
    Fixture f;
    QVERIFY2(f.started, qPrintable(f.snmp.errorString()));
    QTRY_COMPARE_WITH_TIMEOUT(f.snmp.get(QStringLiteral("tarselChassisUpdating.1")),
                              QStringLiteral("false"), WaitMs);
    Sim::FirmwareImage image = Sim::FirmwareImage::generate(8, 136, 0x1300);
    image.compatibleRevisions = {1};
    const QString file = f.work.filePath(QStringLiteral("firmware.bsk"));
    QVERIFY(image.write(file));
    QVERIFY(f.chassis->expectFirmware(file));

    QProcess update;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TARSEL_MONITOR_SOCKET"), f.monitor.socketPath());
    update.setProcessEnvironment(environment);
    update.start(QStringLiteral(TARSELCTL_PATH),
                 {QStringLiteral("--no-system-ports"), QStringLiteral("--port"), f.link,
                  QStringLiteral("update-firmware"), f.link, file});
    int updating = 0;
    while (!update.waitForFinished(100)) {
        if (f.snmp.get(QStringLiteral("tarselChassisUpdating.1")) == QLatin1String("true"))
            ++updating;
        QCOMPARE(f.snmp.get(QStringLiteral("tarselChassisAnswering.1")), QStringLiteral("true"));
    }
    QVERIFY2(update.exitCode() == 0,
             qPrintable(QString::fromUtf8(update.readAllStandardError())
                        + f.monitor.events().join(QLatin1Char('\n'))));
    QVERIFY2(updating > 0, "the update was never shown");
    QTRY_COMPARE_WITH_TIMEOUT(f.snmp.get(QStringLiteral("tarselChassisUpdating.1")),
                              QStringLiteral("false"), WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(f.snmp.get(QStringLiteral("tarselChassisFirmware.1")),
                              QStringLiteral("1.3.0.0"), WaitMs);
}

void TestMonitorSnmp::everyObjectServed()
{
    Fixture f;
    QVERIFY2(f.started, qPrintable(f.snmp.errorString()));
    const QStringList objects = f.snmp.readableObjects();
    // A lower bound on the list: if the MIB gave no objects, the loop below would find nothing
    // missing and the test would pass without checking anything.
    QVERIFY2(objects.size() >= 20, qPrintable(objects.join(QLatin1Char(' '))));
    // An active alarm, so that its table has a row.
    f.chassis->setNotResponding(4, true);
    QTRY_VERIFY_WITH_TIMEOUT(!f.alarmRow(4, QStringLiteral("notResponding")).isEmpty(), WaitMs);
    // A single walk of the whole module is searched for each object, so every comparison uses the
    // same answer.
    const QStringList served = f.snmp.walkLines(QStringLiteral("tarselMonitorMIB"));
    QStringList missing;
    for (const QString &object : objects) {
        bool found = false;
        // The dot ends the object's name, so one whose name starts another's is not taken as
        // served by the longer one.
        for (const QString &line : served)
            found = found || line.startsWith(object + QLatin1Char('.'));
        if (!found)
            missing << object;
    }
    // All missing objects are gathered first, so a failure lists every one and not just the first.
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
    // Nothing served that the MIB does not name.
    for (const QString &line : served)
        QVERIFY2(line.startsWith(QStringLiteral("tarsel")), qPrintable(line));
    QCOMPARE(f.monitor.terminate(), 0);
}

void TestMonitorSnmp::hungMasterLeavesMonitoring_data()
{
    QTest::addColumn<bool>("fake");
    // A master that takes the connection and never answers: the AgentX open waits in vain.
    QTest::newRow("master that never answers") << true;
    // snmpd stopped with SIGSTOP once the session is open: the pings wait in vain.
    QTest::newRow("master stopped mid-session") << false;
}

// Whatever the master does, the monitor polls at its own pace, sees a chassis fall silent (its
// line and its metric) and ends on SIGTERM.
void TestMonitorSnmp::hungMasterLeavesMonitoring()
{
    QFETCH(bool, fake);
    QLocalServer master;
    std::vector<std::unique_ptr<QLocalSocket>> held;
    QObject::connect(&master, &QLocalServer::newConnection, [&] {
        while (QLocalSocket *socket = master.nextPendingConnection())
            held.emplace_back(socket);
    });
    const auto listen = [&](const QString &socket) { return master.listen(socket); };
    Fixture f(true, HoldMs,
              fake ? std::function<bool(const QString &)>(listen)
                   : std::function<bool(const QString &)>());
    QVERIFY2(f.started, qPrintable(f.snmp.errorString() + master.errorString()));
    const QMap<QString, QString> chassis {{QStringLiteral("serial"), Serial}};
    const QString up = QStringLiteral("tarsel_chassis_up");
    QTRY_COMPARE_WITH_TIMEOUT(f.metric(up, chassis), 1.0, WaitMs);
    if (fake) {
        QTRY_VERIFY_WITH_TIMEOUT(!held.empty(), WaitMs);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(
            f.monitor.countEvents(QStringLiteral("SNMP: подключено к агенту")), 1, WaitMs);
        f.snmp.pauseAgent(true);
    }

    // A poll every second or so: a monitor that waits on the master makes one in six seconds, or
    // none; two leave room for a loaded machine.
    const QString exchanges = QStringLiteral("tarsel_chassis_exchanges_total");
    const double before = f.metric(exchanges, chassis);
    QTest::qWait(6000);
    const double polled = f.metric(exchanges, chassis) - before;
    QVERIFY2(polled >= 2, qPrintable(QString::number(polled)));

    f.chassis->setSilent(true);
    QTRY_COMPARE_WITH_TIMEOUT(
        f.monitor.countEvents(QStringLiteral("Связь с устройством %1").arg(Serial)), 1, WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(f.metric(up, chassis), 0.0, WaitMs);
    // Within the service's stop time (TimeoutStopSec), with the master still silent.
    QCOMPARE(f.monitor.terminate(20000), 0);
}

void TestMonitorSnmp::optionsOnlyForMonitor_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("refused");
    // The space after the option matters: "--snmp " does not match a message about --snmp-agentx,
    // so each row proves that its own option was named.
    QTest::newRow("list --snmp") << QStringList {QStringLiteral("list"), QStringLiteral("--snmp")}
                                 << QStringLiteral("--snmp ");
    QTest::newRow("check --snmp-agentx")
        << QStringList {QStringLiteral("check"), QStringLiteral("/dev/null"),
                        QStringLiteral("--snmp-agentx"), QStringLiteral("/run/agentx")}
        << QStringLiteral("--snmp-agentx ");
}

void TestMonitorSnmp::optionsOnlyForMonitor()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, refused);
    QProcess ctl;
    // check answers as a Nagios plugin, on standard output.
    ctl.setProcessChannelMode(QProcess::MergedChannels);
    ctl.start(QStringLiteral(TARSELCTL_PATH),
              QStringList {QStringLiteral("--no-system-ports")} + arguments);
    QVERIFY(ctl.waitForFinished(10000));
    // Only a nonzero code is asked for, as the two commands need not fail with the same one; the
    // text check shows that the option was the cause.
    QVERIFY(ctl.exitCode() != 0);
    QVERIFY2(QString::fromUtf8(ctl.readAll()).contains(refused), qPrintable(refused));
}

QTEST_GUILESS_MAIN(TestMonitorSnmp)
#include "tst_monitorsnmp.moc"
