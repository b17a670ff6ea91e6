// The SNMP subagent in the test's own process, with no master at its AgentX socket: the
// notifications it holds meanwhile are bounded, and the first one dropped is said once.

#include "ChassisMetrics.h"
#include "SnmpSubagent.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

class TestSnmpSubagent : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void droppedNotificationsSaidOnce();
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

    ChassisReading reading;
    reading.model = QStringLiteral("Tarsel-X");
    reading.serial = QStringLiteral("PSN000051170");
    reading.port = QStringLiteral("/dev/ttyUSB0");
    reading.up = true;
    reading.slots[4].occupied = true;
    reading.slots[4].type = QStringLiteral("Vomar-R");
    // Every poll raises or clears the slot's alarm: one notification each.
    int notifications = 0;
    const auto poll = [&](int count) {
        for (int i = 0; i < count; ++i) {
            reading.slots[4].notResponding = !reading.slots[4].notResponding;
            metrics.recordGoodPoll(reading);
            ++notifications;
        }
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

QTEST_GUILESS_MAIN(TestSnmpSubagent)
#include "tst_snmpsubagent.moc"
