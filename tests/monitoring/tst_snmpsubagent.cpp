// The SNMP subagent in the test's own process: with no master at its AgentX socket the
// notifications it holds meanwhile are bounded, and the first one dropped is said once; with
// Debian's snmpd and snmptrapd, an alarm raised and cleared while the master was away is sent
// neither way, even when it clears while the library waits for its reopened session, and the bound
// never costs the Cleared of an alarm the manager was told of.

#include "ChassisMetrics.h"
#include "SnmpAgents.h"
#include "SnmpSubagent.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

// A chassis of its own for every number, its slot 4 not responding or not: one alarm each.
ChassisReading chassisNumber(int number, bool faulty)
{
    ChassisReading reading;
    reading.model = QStringLiteral("Tarsel-X");
    reading.serial = QStringLiteral("PSN%1").arg(number, 9, 10, QLatin1Char('0'));
    reading.port = QStringLiteral("/dev/ttyUSB%1").arg(number);
    reading.up = true;
    reading.slots[4].occupied = true;
    reading.slots[4].type = QStringLiteral("Vomar-R");
    reading.slots[4].notResponding = faulty;
    return reading;
}

} // namespace

class TestSnmpSubagent : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { SnmpSubagent::prepareProcess(); }
    void droppedNotificationsSaidOnce();
    void heldNotificationsKeepTheManagersRows();
    void clearedNeverAheadOfItsRaised();
};

void TestSnmpSubagent::droppedNotificationsSaidOnce()
{
    QTemporaryDir work;
    ChassisMetrics metrics;
    QStringList events;
    SnmpSubagent subagent(metrics, work.filePath(QStringLiteral("master")),
                          [&](const QString &line) { events << line; });
    QVERIFY2(subagent.start(), qPrintable(subagent.errorString()));
    const auto said = [&](const QString &part) {
        return int(std::count_if(events.begin(), events.end(),
                                 [&](const QString &line) { return line.contains(part); }));
    };
    QTRY_COMPARE_WITH_TIMEOUT(said(QStringLiteral("не отвечает")), 1, 15000);

    // Every poll raises the alarm of a chassis of its own: one notification each.
    int notifications = 0;
    const auto poll = [&](int count) {
        for (int i = 0; i < count; ++i)
            metrics.recordGoodPoll(chassisNumber(++notifications, true));
    };
    const QString dropped = QStringLiteral("хранятся только последние %1 уведомлений")
                                .arg(SnmpSubagent::HeldNotificationsMax);
    poll(SnmpSubagent::HeldNotificationsMax);
    QTest::qWait(500);
    QCOMPARE(said(dropped), 0);
    poll(1);
    QTRY_COMPARE_WITH_TIMEOUT(said(dropped), 1, 15000);
    poll(2 * SnmpSubagent::HeldNotificationsMax);
    QTest::qWait(500);
    QCOMPARE(said(dropped), 1);
    QCOMPARE(notifications, 3 * SnmpSubagent::HeldNotificationsMax + 1);
}

// While the master is away: chassis 1's alarm, sent before, clears; chassis 2's alarm is raised
// and cleared; then more alarms are raised than are held (chassis 3 onwards) and chassis 3's
// clears. The manager hears of chassis 1's return, of neither of chassis 2's, and, chassis 3's
// Raised dropped, not of its return either.
void TestSnmpSubagent::heldNotificationsKeepTheManagersRows()
{
    SnmpAgents agents;
    QVERIFY2(agents.startTrapReceiver() && agents.startAgent(), qPrintable(agents.errorString()));
    ChassisMetrics metrics;
    QStringList events;
    SnmpSubagent subagent(metrics, agents.agentxSocket(),
                          [&](const QString &line) { events << line; });
    QVERIFY2(subagent.start(), qPrintable(subagent.errorString()));
    const auto said = [&](const QString &part) {
        return int(std::count_if(events.begin(), events.end(),
                                 [&](const QString &line) { return line.contains(part); }));
    };
    const auto traps = [&](const QString &notification, int number) {
        const QRegularExpression serial(QStringLiteral("^%1 .* = PSN%2\\b")
                                            .arg(notification)
                                            .arg(number, 9, 10, QLatin1Char('0')));
        const QStringList received = agents.traps();
        return int(std::count_if(received.begin(), received.end(), [&](const QString &line) {
            return serial.match(line).hasMatch();
        }));
    };
    const QString raised = QStringLiteral("tarselAlarmRaised");
    const QString cleared = QStringLiteral("tarselAlarmCleared");
    QTRY_COMPARE_WITH_TIMEOUT(said(QStringLiteral("SNMP: подключено к агенту")), 1, 30000);
    metrics.recordGoodPoll(chassisNumber(1, true));
    QTRY_COMPARE_WITH_TIMEOUT(traps(raised, 1), 1, 30000);

    agents.stopAgent();
    QTRY_COMPARE_WITH_TIMEOUT(said(QStringLiteral("SNMP: связь с агентом")), 1, 30000);
    metrics.recordGoodPoll(chassisNumber(1, false));
    metrics.recordGoodPoll(chassisNumber(2, true));
    metrics.recordGoodPoll(chassisNumber(2, false));
    const int last = 2 + SnmpSubagent::HeldNotificationsMax;
    for (int number = 3; number <= last; ++number)
        metrics.recordGoodPoll(chassisNumber(number, true));
    metrics.recordGoodPoll(chassisNumber(3, false));
    const QString dropped = QStringLiteral("хранятся только последние");
    QTRY_COMPARE_WITH_TIMEOUT(said(dropped), 1, 30000);

    QVERIFY2(agents.startAgent(), qPrintable(agents.errorString()));
    QTRY_COMPARE_WITH_TIMEOUT(said(QStringLiteral("SNMP: снова подключено к агенту")), 1, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(traps(cleared, 1), 1, 30000);
    // The held ones go out in the order they came: once chassis 4's Raised is there, chassis 2's
    // and 3's would have been.
    QTRY_VERIFY_WITH_TIMEOUT(traps(raised, 4) == 1, 30000);
    QCOMPARE(traps(raised, 2), 0);
    QCOMPARE(traps(cleared, 2), 0);
    QCOMPARE(traps(raised, 3), 0);
    QCOMPARE(traps(cleared, 3), 0);
    QCOMPARE(traps(raised, 1), 1);
}

// Chassis 1's alarm is raised while the master is away and clears while the library waits for the
// answer to its reopened session (snmpd started, then stopped with SIGSTOP): held behind its
// Raised, the Cleared cancels it, and the manager hears of neither. Chassis 2's alarm, raised once
// the session is open, tells when everything before it has gone out.
void TestSnmpSubagent::clearedNeverAheadOfItsRaised()
{
    SnmpAgents agents;
    QVERIFY2(agents.startTrapReceiver(), qPrintable(agents.errorString()));
    ChassisMetrics metrics;
    QStringList events;
    SnmpSubagent subagent(metrics, agents.agentxSocket(),
                          [&](const QString &line) { events << line; });
    QVERIFY2(subagent.start(), qPrintable(subagent.errorString()));
    const auto said = [&](const QString &part) {
        return int(std::count_if(events.begin(), events.end(),
                                 [&](const QString &line) { return line.contains(part); }));
    };
    const auto traps = [&](int number) {
        const QRegularExpression serial(
            QStringLiteral("^tarselAlarm.* = PSN%1\\b").arg(number, 9, 10, QLatin1Char('0')));
        const QStringList received = agents.traps();
        return int(std::count_if(received.begin(), received.end(), [&](const QString &line) {
            return serial.match(line).hasMatch();
        }));
    };
    QTRY_COMPARE_WITH_TIMEOUT(said(QStringLiteral("не отвечает")), 1, 30000);
    metrics.recordGoodPoll(chassisNumber(1, true));
    QVERIFY2(agents.startAgent(), qPrintable(agents.errorString()));
    agents.pauseAgent(true);
    // Past the next attempt: the library waits for the open's answer.
    QTest::qWait(1500);
    metrics.recordGoodPoll(chassisNumber(1, false));
    QTest::qWait(200);
    agents.pauseAgent(false);
    QTRY_COMPARE_WITH_TIMEOUT(said(QStringLiteral("SNMP: подключено к агенту")), 1, 30000);
    metrics.recordGoodPoll(chassisNumber(2, true));
    QTRY_COMPARE_WITH_TIMEOUT(traps(2), 1, 30000);
    QCOMPARE(traps(1), 0);
}

QTEST_GUILESS_MAIN(TestSnmpSubagent)
#include "tst_snmpsubagent.moc"
