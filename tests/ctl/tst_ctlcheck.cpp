// tarselctl check: the Nagios plugin's status line, performance data and exit code over simulated
// chassis states; the chassis' latched errors stay as they were.

#include "CtlRun.h"
#include "SimulatedChassis.h"

#include <QtTest/QtTest>
#include <memory>

using Sim::ChassisSetup;
using Sim::SimulatedChassis;
using Sim::SlotSetup;

namespace {

enum class State { Normal, LowSignal, NotResponding, PllFailure, Silent, TarselLevelZero, NoPort };

std::unique_ptr<SimulatedChassis> chassisIn(State state)
{
    if (state == State::TarselLevelZero) {
        ChassisSetup setup = ChassisSetup::blank(Sim::Model::Tarsel);
        setup.serialNumber = 2107;
        setup.slots[1] = SlotSetup::vomar(175250, 5);
        setup.slots[2] = SlotSetup::vomar(183250, 0);
        return std::make_unique<SimulatedChassis>(setup);
    }
    ChassisSetup setup = ChassisSetup::blank(Sim::Model::TarselX);
    setup.serialNumber = 12345;
    setup.slots[0] = SlotSetup::vomarX(175250, 70, 60);
    setup.slots[4] = SlotSetup::vomarR(101700);
    auto chassis = std::make_unique<SimulatedChassis>(setup);
    switch (state) {
    case State::LowSignal:
        chassis->setSignalLevel(0, 40);
        break;
    case State::NotResponding:
        chassis->setNotResponding(4, true);
        break;
    case State::PllFailure:
        chassis->setPllFailure(0, true);
        break;
    case State::Silent:
        chassis->setSilent(true);
        break;
    default:
        break;
    }
    return chassis;
}

} // namespace

Q_DECLARE_METATYPE(State)

class TestCtlCheck : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void exitCodes_data();
    void exitCodes();
    void latchedErrorsStay();
    void silentChassisIsAskedOnce();
    void judgedByTheCurrentErrors_data();
    void judgedByTheCurrentErrors();
};

void TestCtlCheck::exitCodes_data()
{
    QTest::addColumn<State>("state");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("lineStart");
    QTest::addColumn<QString>("lineContains");

    const QString ok = QStringLiteral("TARSEL OK - ");
    const QString warning = QStringLiteral("TARSEL WARNING - ");
    const QString critical = QStringLiteral("TARSEL CRITICAL - ");
    const QString unknown = QStringLiteral("TARSEL UNKNOWN - ");
    QTest::newRow("all well") << State::Normal << QStringList() << 0 << ok
                              << QStringLiteral("| slot0=");
    QTest::newRow("low signal") << State::LowSignal << QStringList() << 1 << warning
                                << QStringLiteral("слот 0 (Vomar-X)");
    QTest::newRow("module not responding") << State::NotResponding << QStringList() << 2 << critical
                                           << QStringLiteral("слот 4 (Vomar-R)");
    QTest::newRow("PLL failure") << State::PllFailure << QStringList() << 2 << critical
                                 << QStringLiteral("слот 0 (Vomar-X)");
    QTest::newRow("silent chassis")
        << State::Silent << QStringList() << 2 << critical << QStringLiteral("не отвечает");
    QTest::newRow("Tarsel without a level") << State::TarselLevelZero << QStringList() << 1
                                            << warning << QStringLiteral("02107: слот 2 (Vomar)");
    QTest::newRow("fault outside --slots")
        << State::NotResponding << QStringList {QStringLiteral("--slots"), QStringLiteral("0")} << 0
        << ok << QStringLiteral("модулей в норме: 1");
    QTest::newRow("fault inside --slots")
        << State::NotResponding << QStringList {QStringLiteral("--slots"), QStringLiteral("0,4")}
        << 2 << critical << QStringLiteral("слот 4");
    QTest::newRow("no such port") << State::NoPort << QStringList() << 3 << unknown
                                  << QStringLiteral("устройство не найдено");
    QTest::newRow("slot out of range")
        << State::Normal << QStringList {QStringLiteral("--slots"), QStringLiteral("16")} << 3
        << unknown << QStringLiteral("--slots");
    QTest::newRow("unknown option") << State::Normal << QStringList {QStringLiteral("--bogus")} << 3
                                    << unknown << QStringLiteral("bogus");
}

void TestCtlCheck::exitCodes()
{
    QFETCH(State, state);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, lineStart);
    QFETCH(QString, lineContains);

    QTemporaryDir work;
    const auto chassis = state == State::NoPort ? nullptr : chassisIn(state);
    const QString port = chassis ? chassis->slavePath() : work.filePath(QStringLiteral("ttyUSB9"));
    const CtlResult result
        = runCtl(onlyPorts({}) << QStringLiteral("check") << port << options, work.path());
    QVERIFY(result.finished);
    QCOMPARE(result.outLines().size(), 1);
    const QString line = result.outLines().constFirst();
    QVERIFY2(line.startsWith(lineStart), qPrintable(line));
    QVERIFY2(line.contains(lineContains), qPrintable(line));
    QCOMPARE(result.exitCode, exitCode);
}

void TestCtlCheck::latchedErrorsStay()
{
    auto chassis = chassisIn(State::Normal);
    // Gone again but latched: what the window reports as "не отвечал" at its next start.
    chassis->setNotResponding(4, true);
    chassis->setNotResponding(4, false);
    QCOMPARE(chassis->errors().latchedNotResponding, quint16(1u << 4));

    QTemporaryDir work;
    const CtlResult result
        = runCtl(onlyPorts({}) << QStringLiteral("check") << chassis->slavePath(), work.path());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(chassis->errors().latchedNotResponding, quint16(1u << 4));
    constexpr quint8 clearLatchedErrors = 14;
    QVERIFY(!chassis->receivedCommands().contains(clearLatchedErrors));
}

void TestCtlCheck::silentChassisIsAskedOnce()
{
    // One identification request and its window, never an exchange's retransmission.
    auto chassis = chassisIn(State::Silent);
    QTemporaryDir work;
    const CtlResult result
        = runCtl(onlyPorts({}) << QStringLiteral("check") << chassis->slavePath(), work.path());
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(chassis->receivedCount(), 1);
}

void TestCtlCheck::judgedByTheCurrentErrors_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("error"); // "notResponding" or "pll"
    QTest::addColumn<bool>("inTheWord"); // the configuration word says it, the error reply not
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("lineContains");
    QTest::newRow("not responding in the reply only")
        << 4 << QStringLiteral("notResponding") << false << 2
        << QStringLiteral("слот 4 (Vomar-R): Не отвечает");
    QTest::newRow("PLL failure in the reply only")
        << 0 << QStringLiteral("pll") << false << 2
        << QStringLiteral("слот 0 (Vomar-X): Авария ФАПЧ");
    QTest::newRow("not responding in the word only") << 4 << QStringLiteral("notResponding") << true
                                                     << 0 << QStringLiteral("модулей в норме: 2");
    QTest::newRow("PLL failure in the word only")
        << 0 << QStringLiteral("pll") << true << 0 << QStringLiteral("модулей в норме: 2");
}

// The configuration words' flags and the error reply of a Tarsel-X can disagree: the check says
// what the error reply says, as the window shows it, and leaves the latched errors as they were.
void TestCtlCheck::judgedByTheCurrentErrors()
{
    QFETCH(int, slot);
    QFETCH(QString, error);
    QFETCH(bool, inTheWord);
    QFETCH(int, exitCode);
    QFETCH(QString, lineContains);
    auto chassis = chassisIn(State::Normal);
    const auto set = [&](bool on) {
        if (error == QLatin1String("pll"))
            chassis->setPllFailure(slot, on);
        else
            chassis->setNotResponding(slot, on);
    };
    set(inTheWord);
    chassis->freezeWordErrors(slot, true);
    set(!inTheWord);
    const SimulatedChassis::ErrorMasks latched = chassis->errors();

    QTemporaryDir work;
    const CtlResult result
        = runCtl(onlyPorts({}) << QStringLiteral("check") << chassis->slavePath(), work.path());
    QVERIFY(result.finished);
    const QString line = result.outLines().value(0);
    QVERIFY2(line.contains(lineContains), qPrintable(line));
    QCOMPARE(result.exitCode, exitCode);
    QCOMPARE(chassis->errors().latchedNotResponding, latched.latchedNotResponding);
    QCOMPARE(chassis->errors().latchedPllFailure, latched.latchedPllFailure);
}

QTEST_GUILESS_MAIN(TestCtlCheck)
#include "tst_ctlcheck.moc"
