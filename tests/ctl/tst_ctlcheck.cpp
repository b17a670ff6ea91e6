// tarselctl check: the Nagios plugin's status line, performance data and exit code over simulated
// chassis states, --slots and the conditions of the port; the chassis' latched errors stay as
// they were.

#include "CtlRun.h"
#include "FirmwareImage.h"
#include "SimulatedChassis.h"

#include <QtCore/QProcess>
#include <QtCore/QScopeGuard>
#include <QtTest/QtTest>
#include <memory>

using Sim::ChassisSetup;
using Sim::SimulatedChassis;
using Sim::SlotSetup;

namespace {

enum class State {
    Normal,
    LowSignal,
    NotResponding,
    PllFailure,
    CriticalThenLow, // slot 0 not responding, slot 4 with a low signal
    LowThenCritical, // slot 0 with a low signal, slot 4 not responding
    Silent,
    Slow, // answers every request 1.2 s late: later than a search's window, within an exchange's
    TarselLevelZero,
    Unplugged, // the adapter pulled: the port's device is gone
    WaitingForFirmware, // a transfer was cut off: the boot loader asks for the rest
    NoChassis, // no simulated chassis at all
    Held, // all well, but its port held open by another program, as a running monitor holds it
};

// How the check names the chassis' port, or what stands at the path it names.
enum class Target {
    Path,
    SerialNumber, // PSN000012345, looked for on the catalog's ports
    ShortSerialNumber, // 12345
    OtherSerialNumber, // a serial number no chassis of the catalog has
    MissingPath, // a device path that does not exist
    PlainFile, // a regular file: no serial port
    Excluded, // the chassis' own port, excluded with --exclude-port
};

constexpr int SlowReplyMs = 1200;

// A Tarsel-X whose firmware update was cut off once its boot loader held a few blocks: the loader
// then asks again and again for the block that is due.
std::unique_ptr<SimulatedChassis> stuckInItsBootLoader()
{
    QTemporaryDir dir;
    const QString firmware = dir.filePath(QStringLiteral("new.bsk"));
    if (!Sim::FirmwareImage::generate(40, 264, 0x1300).write(firmware))
        return nullptr;
    ChassisSetup setup = ChassisSetup::demo(Sim::Model::TarselX);
    setup.living = false;
    setup.pacing = Sim::Pacing::LineSpeed;
    setup.boot.holdsPartialTransfer = true;
    auto chassis = std::make_unique<SimulatedChassis>(setup);
    if (!chassis->expectFirmware(firmware))
        return nullptr;
    QProcess update;
    update.start(ctlPath(),
                 onlyPorts({}) << QStringLiteral("update-firmware") << chassis->slavePath()
                               << firmware);
    const bool cut = QTest::qWaitFor([&] { return chassis->blocksAccepted() >= 3; }, 15000);
    update.kill();
    update.waitForFinished(5000);
    return cut ? std::move(chassis) : nullptr;
}

std::unique_ptr<SimulatedChassis> chassisIn(State state)
{
    if (state == State::NoChassis)
        return nullptr;
    if (state == State::WaitingForFirmware)
        return stuckInItsBootLoader();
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
    case State::CriticalThenLow:
        chassis->setNotResponding(0, true);
        chassis->setSignalLevel(4, 30);
        break;
    case State::LowThenCritical:
        chassis->setSignalLevel(0, 40);
        chassis->setNotResponding(4, true);
        break;
    case State::Silent:
        chassis->setSilent(true);
        break;
    case State::Slow:
        chassis->setReplyDelay(SlowReplyMs);
        break;
    case State::Unplugged:
        chassis->unplug();
        break;
    default:
        break;
    }
    return chassis;
}

} // namespace

Q_DECLARE_METATYPE(State)
Q_DECLARE_METATYPE(Target)

class TestCtlCheck : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void outcomes_data();
    void outcomes();
    void latchedErrorsStay();
    void silentChassisIsAskedOnce();
    void helpGivesOnlyThePluginCodes();
    void judgedByTheCurrentErrors_data();
    void judgedByTheCurrentErrors();
    void monitorSettingsElsewhere_data();
    void monitorSettingsElsewhere();
};

// Chassis states × --slots × port conditions: the exit code, the status word and what the line
// names.
void TestCtlCheck::outcomes_data()
{
    QTest::addColumn<State>("state");
    QTest::addColumn<Target>("target");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lineContains");

    const auto slots = [](const char *list) {
        return QStringList {QStringLiteral("--slots"), QString::fromLatin1(list)};
    };
    const auto texts = [](std::initializer_list<const char *> parts) {
        QStringList list;
        for (const char *part : parts)
            list << QString::fromUtf8(part);
        return list;
    };
    const QStringList none;
    // States on the chassis' own port.
    QTest::newRow("all well") << State::Normal << Target::Path << none << 0
                              << texts({"TARSEL OK - Tarsel-X PSN000012345: модулей в норме: 2",
                                        "| slot0=", " slot4="});
    QTest::newRow("low signal") << State::LowSignal << Target::Path << none << 1
                                << texts({"TARSEL WARNING - ", "слот 0 (Vomar-X)"});
    QTest::newRow("module not responding") << State::NotResponding << Target::Path << none << 2
                                           << texts({"TARSEL CRITICAL - ", "слот 4 (Vomar-R)"});
    QTest::newRow("PLL failure") << State::PllFailure << Target::Path << none << 2
                                 << texts({"TARSEL CRITICAL - ", "слот 0 (Vomar-X)"});
    QTest::newRow("critical slot before a low one")
        << State::CriticalThenLow << Target::Path << none << 2
        << texts({"TARSEL CRITICAL - ", "слот 0 (Vomar-X)", "слот 4 (Vomar-R)"});
    QTest::newRow("low slot before a critical one")
        << State::LowThenCritical << Target::Path << none << 2
        << texts({"TARSEL CRITICAL - ", "слот 0 (Vomar-X)", "слот 4 (Vomar-R)"});
    QTest::newRow("Tarsel without a level")
        << State::TarselLevelZero << Target::Path << none << 1
        << texts({"TARSEL WARNING - ", "02107: слот 2 (Vomar)"});
    QTest::newRow("silent chassis") << State::Silent << Target::Path << none << 2
                                    << texts({"TARSEL CRITICAL - ", "не отвечает"});
    QTest::newRow("slow chassis answers within the exchange timeout")
        << State::Slow << Target::Path << none << 0 << texts({"TARSEL OK - ", "в норме: 2"});
    // --slots.
    QTest::newRow("fault outside --slots") << State::NotResponding << Target::Path << slots("0")
                                           << 0 << texts({"TARSEL OK - ", "модулей в норме: 1"});
    QTest::newRow("fault inside --slots") << State::NotResponding << Target::Path << slots("0,4")
                                          << 2 << texts({"TARSEL CRITICAL - ", "слот 4"});
    QTest::newRow("low signal inside --slots") << State::LowSignal << Target::Path << slots("0")
                                               << 1 << texts({"TARSEL WARNING - ", "слот 0"});
    QTest::newRow("--slots names an empty slot")
        << State::Normal << Target::Path << slots("0,7") << 2
        << texts({"TARSEL CRITICAL - ", "слот 7: модуль отсутствует", "| slot0="});
    QTest::newRow("empty slot outweighs a low signal")
        << State::LowSignal << Target::Path << slots("7,0") << 2
        << texts({"TARSEL CRITICAL - ", "слот 0 (Vomar-X)", "слот 7: модуль отсутствует"});
    QTest::newRow("empty slots not named are left out")
        << State::Normal << Target::Path << slots("0,4") << 0 << texts({"модулей в норме: 2"});
    // Ports named by serial number.
    QTest::newRow("serial number") << State::LowSignal << Target::SerialNumber << none << 1
                                   << texts({"TARSEL WARNING - Tarsel-X PSN000012345: слот 0"});
    QTest::newRow("short serial number with --slots")
        << State::NotResponding << Target::ShortSerialNumber << slots("0") << 0
        << texts({"TARSEL OK - ", "модулей в норме: 1"});
    QTest::newRow("serial number of no chassis")
        << State::Normal << Target::OtherSerialNumber << none << 2
        << texts({"TARSEL CRITICAL - ", "54321", "не отвечает"});
    QTest::newRow("serial number of a slow chassis: 2 s to answer there too")
        << State::Slow << Target::SerialNumber << none << 0
        << texts({"TARSEL OK - Tarsel-X PSN000012345: ", "в норме: 2"});
    QTest::newRow("serial number behind a busy port: unknown, not an outage")
        << State::Held << Target::SerialNumber << none << 3
        << texts({"TARSEL UNKNOWN - ", "PSN000012345 не найдено", "не все порты"});
    QTest::newRow("port held by another program: unknown, the program named")
        << State::Held << Target::Path << none << 3
        << texts({"TARSEL UNKNOWN - ", "занят другой программой (sleep, PID "});
    QTest::newRow("serial number of a silent chassis")
        << State::Silent << Target::SerialNumber << none << 2
        << texts({"TARSEL CRITICAL - ", "PSN000012345"});
    // Port conditions.
    QTest::newRow("boot loader waits for firmware")
        << State::WaitingForFirmware << Target::Path << none << 2
        << texts({"TARSEL CRITICAL - ", "ожидает прошивку — tarselctl update-firmware --recover"});
    QTest::newRow("adapter pulled") << State::Unplugged << Target::Path << none << 2
                                    << texts({"TARSEL CRITICAL - ", "устройство не найдено"});
    QTest::newRow("no such port") << State::NoChassis << Target::MissingPath << none << 2
                                  << texts({"TARSEL CRITICAL - ", "устройство не найдено"});
    QTest::newRow("not a serial port") << State::NoChassis << Target::PlainFile << none << 3
                                       << texts({"TARSEL UNKNOWN - ", "не последовательный порт"});
    QTest::newRow("excluded port") << State::Normal << Target::Excluded << none << 3
                                   << texts({"TARSEL UNKNOWN - ", "исключен"});
    // The command line.
    QTest::newRow("slot out of range") << State::Normal << Target::Path << slots("16") << 3
                                       << texts({"TARSEL UNKNOWN - ", "--slots"});
    QTest::newRow("unknown option")
        << State::Normal << Target::Path << QStringList {QStringLiteral("--bogus")} << 3
        << texts({"TARSEL UNKNOWN - ", "bogus"});
}

void TestCtlCheck::outcomes()
{
    QFETCH(State, state);
    QFETCH(Target, target);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QStringList, lineContains);

    QTemporaryDir work;
    const auto chassis = chassisIn(state);
    QVERIFY(chassis || state == State::NoChassis);
    const QString path = chassis ? chassis->slavePath() : QString();
    // Held open by another program, as a running monitor holds its chassis' ports.
    QProcess holder;
    const auto stopHolder = qScopeGuard([&holder] {
        holder.kill();
        holder.waitForFinished();
    });
    if (state == State::Held) {
        holder.start(QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"),
                      QStringLiteral("exec 3<\"$0\"; echo held; exec sleep 600"), path});
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readAll(), QByteArray("held\n"));
    }
    QStringList arguments = onlyPorts(path.isEmpty() ? QStringList() : QStringList {path});
    QString port = path;
    switch (target) {
    case Target::Path:
        break;
    case Target::SerialNumber:
        port = QStringLiteral("PSN000012345");
        break;
    case Target::ShortSerialNumber:
        port = QStringLiteral("12345");
        break;
    case Target::OtherSerialNumber:
        port = QStringLiteral("54321");
        break;
    case Target::MissingPath:
        port = work.filePath(QStringLiteral("ttyUSB9"));
        break;
    case Target::PlainFile: {
        port = work.filePath(QStringLiteral("notes.txt"));
        QFile file(port);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a serial port\n");
        break;
    }
    case Target::Excluded:
        arguments << QStringLiteral("--exclude-port") << path;
        break;
    }
    const CtlResult result
        = runCtl(arguments << QStringLiteral("check") << port << options, work.path());
    QVERIFY(result.finished);
    QCOMPARE(result.outLines().size(), 1);
    const QString line = result.outLines().constFirst();
    for (const QString &part : lineContains)
        QVERIFY2(line.contains(part), qPrintable(line + QStringLiteral("\nlacks: ") + part));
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

void TestCtlCheck::helpGivesOnlyThePluginCodes()
{
    // 2 is CRITICAL to a plugin and a wrong command line to the program: the check's help gives
    // only the plugin's meaning.
    for (const QStringList &ask : {QStringList {QStringLiteral("check"), QStringLiteral("--help")},
                                   QStringList {QStringLiteral("help"), QStringLiteral("check")}}) {
        const CtlResult result = runCtl(ask);
        QCOMPARE(result.exitCode, 0);
        QVERIFY2(result.out.contains(QStringLiteral("2  CRITICAL")), qPrintable(result.out));
        QVERIFY2(result.out.contains(QStringLiteral("за 2 с")), qPrintable(result.out));
        QVERIFY2(!result.out.contains(QStringLiteral("2  неверная командная строка")),
                 qPrintable(result.out));
        QVERIFY2(!result.out.contains(QStringLiteral("5  устройство отказалось")),
                 qPrintable(result.out));
    }
    const CtlResult other = runCtl({QStringLiteral("info"), QStringLiteral("--help")});
    QVERIFY2(other.out.contains(QStringLiteral("2  неверная командная строка")),
             qPrintable(other.out));
    QVERIFY2(!other.out.contains(QStringLiteral("CRITICAL")), qPrintable(other.out));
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

void TestCtlCheck::monitorSettingsElsewhere_data()
{
    QTest::addColumn<bool>("named"); // --settings names the monitor's file
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<bool>("held"); // the port held by another program, as the monitor holds it
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("lineContains");
    QTest::newRow("without the monitor's settings the remote port is unknown")
        << false << true << false << 2 << QString::fromUtf8("не отвечает ни на одном порту");
    QTest::newRow("with them it is searched")
        << true << true << false << 0 << QString::fromUtf8("модулей в норме: 2");
    QTest::newRow("a chassis the monitor holds is unknown, the holder named")
        << true << true << true << 3 << QString::fromUtf8("занят другой программой (sleep, PID ");
    QTest::newRow("a settings file that is not there")
        << true << false << false << 3 << QString::fromUtf8("не найден");
}

// The monitor reads its settings in its own folder, a plugin runs elsewhere (NRPE's folder): with
// --settings the check searches the ports the monitor's file lists under remote=, and says
// UNKNOWN where the monitor holds the chassis.
void TestCtlCheck::monitorSettingsElsewhere()
{
    QFETCH(bool, named);
    QFETCH(bool, fileExists);
    QFETCH(bool, held);
    QFETCH(int, exitCode);
    QFETCH(QString, lineContains);
    const auto chassis = chassisIn(State::Normal);
    QTemporaryDir monitorFolder;
    const QString settings = monitorFolder.filePath(QStringLiteral("settings.ini"));
    if (fileExists) {
        QFile file(settings);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[ports]\nremote=" + chassis->slavePath().toUtf8() + "\n");
    }
    QProcess holder;
    const auto stopHolder = qScopeGuard([&holder] {
        holder.kill();
        holder.waitForFinished();
    });
    if (held) {
        holder.start(QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"),
                      QStringLiteral("exec 3<\"$0\"; echo held; exec sleep 600"),
                      chassis->slavePath()});
        QVERIFY(holder.waitForReadyRead(10000));
    }
    QTemporaryDir pluginFolder;
    QStringList arguments = onlyPorts({});
    if (named)
        arguments << QStringLiteral("--settings") << settings;
    const CtlResult result
        = runCtl(arguments << QStringLiteral("check") << QStringLiteral("PSN000012345"),
                 pluginFolder.path());
    QVERIFY(result.finished);
    const QString line = result.outLines().value(0);
    QVERIFY2(line.contains(lineContains), qPrintable(line));
    QCOMPARE(result.exitCode, exitCode);
}

QTEST_GUILESS_MAIN(TestCtlCheck)
#include "tst_ctlcheck.moc"
