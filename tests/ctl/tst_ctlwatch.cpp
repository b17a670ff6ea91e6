// tarselctl watch: state changes as event log lines or JSON lines, and the exit when the chassis
// is lost.

#include "CtlOutput.h"
#include "CtlRun.h"
#include "SimulatedChassis.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtTest/QtTest>
#include <memory>

using Sim::ChassisSetup;
using Sim::SimulatedChassis;
using Sim::SlotSetup;

namespace {

// Each test starts from this chassis: slot 0 answers and slot 4 does not, so the opening report
// already holds a normal and a failed state. The serial number 12345 is what the tests expect back
// as PSN000012345.
std::unique_ptr<SimulatedChassis> tarselX()
{
    ChassisSetup setup = ChassisSetup::blank(Sim::Model::TarselX);
    setup.serialNumber = 12345;
    setup.slots[0] = SlotSetup::vomarX(175250, 70, 60);
    setup.slots[4] = SlotSetup::vomarR(101700);
    setup.slots[4].notResponding = true;
    return std::make_unique<SimulatedChassis>(setup);
}

} // namespace

// Each test runs watch as a separate process against its own simulated chassis and waits for the
// opening report before it changes anything, so that a later line can only come from the change.
// The locals are destroyed in reverse order: when a check fails early, the process goes before the
// chassis it talks to.
class TestCtlWatch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void printsChangesAsTheEventLog();
    void printsJsonLines();
    void unansweredChassisIsLost();
};

void TestCtlWatch::printsChangesAsTheEventLog()
{
    auto x = tarselX();
    QProcess watch;
    watch.start(ctlPath(), onlyPorts({}) << QStringLiteral("watch") << x->slavePath());
    CtlOutput output(watch);

    // Slot 4's line ends the wait for the opening report. The checks that follow do not wait, so
    // they rely on the heading, the serial number and slot 0 having been printed by then.
    QTRY_VERIFY_WITH_TIMEOUT(
        output.hasLineEndingWith(QStringLiteral("]: Модуль в слоте 4 (Vomar-R): Не отвечает")),
        10000);
    const QStringList start = output.lines();
    QVERIFY(start.first().endsWith(QStringLiteral("]: Начало работы с устройством \"\"")));
    // The first 23 characters of the second line are reused as the prefix, whatever time they
    // hold, so that the serial number line can be compared whole and not just by its end.
    QVERIFY(start.contains(start.at(1).left(23) + QStringLiteral("Серийный номер: PSN000012345")));
    QVERIFY(output.hasLineEndingWith(QStringLiteral("]: Модуль в слоте 0 (Vomar-X): Норма")));

    // One change in each direction: a working module fails, then the silent one recovers. Both are
    // worded as a change of state, unlike the opening lines.
    x->setPllFailure(0, true);
    QTRY_VERIFY_WITH_TIMEOUT(
        output.hasLineEndingWith(
            QStringLiteral("]: Состояние модуля в слоте 0 (Vomar-X) изменилось: Авария ФАПЧ")),
        5000);
    x->setNotResponding(4, false);
    QTRY_VERIFY_WITH_TIMEOUT(output.hasLineEndingWith(QStringLiteral(
                                 "]: Состояние модуля в слоте 4 (Vomar-R) изменилось: Норма")),
                             5000);
    // A failed module must not end the command; only the loss of the whole chassis does, as the
    // next step shows.
    QCOMPARE(watch.state(), QProcess::Running);

    x->unplug();
    QVERIFY(watch.waitForFinished(5000));
    QCOMPARE(watch.exitStatus(), QProcess::NormalExit);
    QCOMPARE(watch.exitCode(), 4);
    QVERIFY(QString::fromUtf8(watch.readAllStandardError()).contains(QStringLiteral("потеряна")));
}

// The chassis is named by its serial number here and its port goes to onlyPorts, so watch has to
// find the chassis by that number instead of being told the port.
void TestCtlWatch::printsJsonLines()
{
    auto x = tarselX();
    QProcess watch;
    watch.start(ctlPath(),
                onlyPorts({x->slavePath()})
                    << QStringLiteral("watch") << QStringLiteral("PSN000012345")
                    << QStringLiteral("--json"));
    CtlOutput output(watch);

    // The current state of every occupied slot comes first.
    QTRY_COMPARE_WITH_TIMEOUT(output.jsonFor(4).size(), 1, 10000);
    QCOMPARE(output.jsonFor(0).size(), 1);
    QCOMPARE(output.jsonFor(1).size(), 0);
    const QJsonObject initial = output.jsonFor(4).first();
    QCOMPARE(initial.value(QStringLiteral("serial")).toString(), QStringLiteral("PSN000012345"));
    QCOMPARE(initial.value(QStringLiteral("event")).toString(), QStringLiteral("state"));
    QCOMPARE(initial.value(QStringLiteral("type")).toString(), QStringLiteral("VomarR"));
    QCOMPARE(initial.value(QStringLiteral("typeText")).toString(), QStringLiteral("Vomar-R"));
    QCOMPARE(initial.value(QStringLiteral("state")).toString(), QStringLiteral("notResponding"));
    QCOMPARE(initial.value(QStringLiteral("stateText")).toString(), QStringLiteral("Не отвечает"));
    QVERIFY(
        QDateTime::fromString(initial.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs)
            .isValid());

    x->setNotResponding(0, true);
    // Two objects are expected for slot 0: its opening state and this change.
    QTRY_COMPARE_WITH_TIMEOUT(output.jsonFor(0).size(), 2, 5000);
    const QJsonObject change = output.jsonFor(0).last();
    QCOMPARE(change.value(QStringLiteral("slot")).toInt(), 0);
    QCOMPARE(change.value(QStringLiteral("type")).toString(), QStringLiteral("VomarX"));
    QCOMPARE(change.value(QStringLiteral("state")).toString(), QStringLiteral("notResponding"));
    QCOMPARE(change.value(QStringLiteral("errors")).toBool(), true);
    // Only the slot that changed speaks.
    QCOMPARE(output.jsonFor(4).size(), 1);
    // Its signal lost too: its flags change, its state does not, and nothing is said.
    x->setSignalLevel(0, 30);
    // Silence cannot be waited for, so the test waits for traffic instead. The count is taken
    // after the level drops: if it is 40, the check below runs once 48 is reached, when polling
    // has gone on with the new level. Compared at once, the number of lines would prove nothing.
    const int asked = x->receivedCount();
    QTRY_VERIFY_WITH_TIMEOUT(x->receivedCount() >= asked + 8, 10000);
    QCOMPARE(output.jsonFor(0).size(), 2);

    x->unplug();
    QVERIFY(watch.waitForFinished(5000));
    QCOMPARE(watch.exitCode(), 4);
    // The loss is the last line, for a reader that sees only standard output.
    const QJsonObject last = QJsonDocument::fromJson(output.lines().last().toUtf8()).object();
    QCOMPARE(last.value(QStringLiteral("event")).toString(), QStringLiteral("lost"));
    QCOMPARE(last.value(QStringLiteral("serial")).toString(), QStringLiteral("PSN000012345"));
}

// A chassis that falls silent is lost once its poll has waited out both transmissions.
void TestCtlWatch::unansweredChassisIsLost()
{
    auto x = tarselX();
    QProcess watch;
    watch.start(ctlPath(),
                onlyPorts({}) << QStringLiteral("watch") << x->slavePath()
                              << QStringLiteral("--json"));
    CtlOutput output(watch);
    // The opening state must be out first, so that the silence meets a running watch and not its
    // start.
    QTRY_COMPARE_WITH_TIMEOUT(output.jsonFor(0).size(), 1, 10000);

    // Nothing is unplugged here, so the loss shows only through unanswered polls. That takes
    // longer, hence a limit of 10 s where the unplugged chassis gets 5 s.
    x->setSilent(true);
    QVERIFY(watch.waitForFinished(10000));
    QCOMPARE(watch.exitStatus(), QProcess::NormalExit);
    QCOMPARE(watch.exitCode(), 4);
}

QTEST_GUILESS_MAIN(TestCtlWatch)
#include "tst_ctlwatch.moc"
