// tarselctl as scripts and cron jobs use it: reads that leave the chassis' record of past errors
// alone, one poll as one change, exit codes that tell what happened, output that cannot be
// written, a chassis lost halfway through a change, and a firmware update no signal cuts short.

#include "CtlOutput.h"
#include "CtlRun.h"
#include "FirmwareImage.h"
#include "PseudoTerminal.h"
#include "ScriptedPeer.h"
#include "SimulatedChassis.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtSerialPort/QSerialPort>
#include <QtTest/QtTest>
#include <csignal>
#include <memory>

using Sim::ChassisSetup;
using Sim::FirmwareImage;
using Sim::SimulatedChassis;
using Sim::SlotSetup;

namespace {

// The numbers of two requests as the simulated chassis records them in receivedCommands().
// Counting them shows what tarselctl really sent, whatever it printed.
constexpr quint8 ReadSignalLevels = 3;
constexpr quint8 ClearLatchedErrors = 14;

// Slot 4 stopped responding and came back: the chassis still holds it in its latched errors.
std::unique_ptr<SimulatedChassis> tarselXWithPastOutage()
{
    // The outage has to happen in the chassis itself. Slot 4 is failing when the chassis is
    // created and recovers afterwards, so its present state is normal and just the latched record
    // is left. Clearing notResponding in the setup would leave no outage to remember.
    ChassisSetup setup = ChassisSetup::blank(Sim::Model::TarselX);
    setup.serialNumber = 12345;
    setup.living = false;
    setup.slots[0] = SlotSetup::vomarX(175250, 70, 60);
    setup.slots[4] = SlotSetup::vomarX(191250, 70, 60);
    setup.slots[4].notResponding = true;
    auto chassis = std::make_unique<SimulatedChassis>(setup);
    chassis->setNotResponding(4, false);
    return chassis;
}

// Reads the chassis with a separate run of tarselctl, so nothing else may hold the port at that
// moment. A failed run gives an empty object.
QJsonObject infoJson(const QString &port)
{
    const CtlResult result
        = runCtl(onlyPorts({}) << QStringLiteral("info") << port << QStringLiteral("--json"));
    if (result.exitCode != 0)
        return {};
    return QJsonDocument::fromJson(result.out.toUtf8()).object();
}

// Asking is harmless to the record: info itself does not clear it, which readsKeepLatchedErrors()
// checks in its row "info".
QJsonArray latchedErrors(const QString &port)
{
    return infoJson(port).value(QStringLiteral("latchedErrors")).toArray();
}

int count(const QList<quint8> &commands, quint8 command)
{
    // The cast makes the result an int, as QCOMPARE requires both of its arguments to have the
    // same type.
    return int(std::count(commands.begin(), commands.end(), command));
}

// A Tarsel-X stand-in that answers the full read (a Vomar-X in slot 0) and then nothing more:
// it is lost as soon as it is asked to change anything.
ScriptedPeer::Script answersOnlyTheRead()
{
    // Called for each request that arrives. The third byte of a request is its command, and each
    // reply is framed with that same command.
    return [](const QByteArray &request) -> QList<ScriptedPeer::Reply> {
        const quint8 command = quint8(request.at(2));
        // The bytes left at zero describe slots without a module. The four bytes put in front are
        // little-endian: 0x92 + 0xac × 256 + 2 × 65536 = 175250, where 2 is the low half of the
        // third byte.
        QByteArray config(81, '\0');
        // 175250 kHz, type 2 (Vomar-X), present.
        config.replace(0, 4, QByteArray::fromHex("92ac2202"));
        switch (command) {
        // The numbers are little-endian: 39 30 is 0x3039, which is 12345, and 03 12 is 0x1203,
        // shown as 1.2.0.3.
        case 4: // identification: serial 12345, firmware 1.2.0.3, hardware 5.1.0
            return {{ScriptedPeer::frame(command, QByteArray::fromHex("39300000031205000100"))}};
        case 1:
            return {{ScriptedPeer::frame(command, config)}};
        case 8:
            return {{ScriptedPeer::frame(command, QByteArray(12, '\0'))}};
        // Commands 11 and 3 share one answer of sixteen bytes.
        case 11:
        case 3:
            return {{ScriptedPeer::frame(command, QByteArray(16, char(60)))}};
        // An empty list means no reply. Requests outside the read end up here, and tarselctl is
        // left waiting.
        default:
            return {};
        }
    };
}

QString writeFirmware(const QTemporaryDir &dir, int blocks)
{
    const FirmwareImage image = FirmwareImage::generate(blocks, 264, 0x1300);
    const QString path = dir.filePath(QStringLiteral("new.bsk"));
    return image.write(path) ? path : QString();
}

// A Tarsel-X whose boot loader receives at the line's real speed, so that a transfer of `blocks`
// blocks lasts long enough to be cut into.
std::unique_ptr<SimulatedChassis> pacedTarselX(const QString &firmware)
{
    // The installed version 0x1203 differs from the 0x1300 of writeFirmware(), so the version
    // alone tells whether the new firmware has been flashed.
    ChassisSetup setup = ChassisSetup::demo(Sim::Model::TarselX);
    setup.living = false;
    setup.firmwareVersion = 0x1203;
    setup.boot.bootTimeMs = 100;
    setup.pacing = Sim::Pacing::LineSpeed;
    setup.boot.holdsPartialTransfer = true;
    auto chassis = std::make_unique<SimulatedChassis>(setup);
    // Null is returned when the chassis does not take the firmware file, so callers check the
    // pointer before using it. The move has to be written out: in a conditional expression the
    // variable would be copied, which unique_ptr does not allow.
    return chassis->expectFirmware(firmware) ? std::move(chassis) : nullptr;
}

// Starts an update of `x` and kills tarselctl once the boot loader holds a few blocks: before the
// first one it would still go back to the old firmware. The loader then waits for the rest.
bool cutTransfer(SimulatedChassis &x, const QString &firmware)
{
    QProcess update;
    update.start(ctlPath(),
                 onlyPorts({}) << QStringLiteral("update-firmware") << x.slavePath() << firmware);
    // Ends as soon as three blocks have arrived, or gives up after 15 seconds.
    const bool cut = QTest::qWaitFor([&x] { return x.blocksAccepted() >= 3; }, 15000);
    // On Unix this is SIGKILL, which a program cannot catch. It stands in for a lost computer,
    // whereas SIGINT, SIGTERM and SIGHUP would let the update go on. It is also sent after a
    // timeout, so no process is left behind.
    update.kill();
    // The port is free for the next tarselctl only when this one has ended.
    update.waitForFinished(5000);
    // With a flash count of 0 the transfer was really cut: had it already finished, there would be
    // nothing left to recover.
    return cut && x.flashCount() == 0;
}

} // namespace

// The tests judge tarselctl from outside, by exit code, output and what the simulated chassis
// received. Exit codes expected here are 1 for output that cannot be written, 2 for wrong usage, 3
// for no chassis, 4 for a chassis lost, 6 for an unsuitable backup file and 7 for an incomplete
// restore.
class TestCtlScripts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsKeepLatchedErrors_data();
    void readsKeepLatchedErrors();
    void infoShowsLatchedErrors();
    void watchReportsLatchedErrorsThenClears();
    void watchOnTarselPrintsOnlyRealChanges();
    void restoreExitCodeFollowsTheReport_data();
    void restoreExitCodeFollowsTheReport();
    void unwritableOutputExitsOne_data();
    void unwritableOutputExitsOne();
    void watchEndsOnBrokenPipe();
    void chassisLostDuringAChange_data();
    void chassisLostDuringAChange();
    void updateRunsToItsEndWhateverSignalArrives_data();
    void updateRunsToItsEndWhateverSignalArrives();
    void recoverFinishesATransferThatWasCutOff();
    void interruptNoticeHasALineOfItsOwn();
    void recoverRunsToItsEndWhateverSignalArrives_data();
    void recoverRunsToItsEndWhateverSignalArrives();
    void recoverTellsALoaderFromAWorkingChassis_data();
    void recoverTellsALoaderFromAWorkingChassis();
    void eachPortSaysWhy_data();
    void eachPortSaysWhy();
    void listJsonIsOneArrayAlsoWhenEmpty();
    void serialNumberHoweverTyped_data();
    void serialNumberHoweverTyped();
    void backupFileMatchesTheFormat_data();
    void backupFileMatchesTheFormat();
    void setSaysWhatItDid_data();
    void setSaysWhatItDid();
};

void TestCtlScripts::readsKeepLatchedErrors_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::newRow("list") << QStringList {QStringLiteral("list")};
    QTest::newRow("list --json") << QStringList {QStringLiteral("list"), QStringLiteral("--json")};
    QTest::newRow("info") << QStringList {QStringLiteral("info"), QStringLiteral("PSN000012345")};
    // The "-" sends the backup to standard output, so the row needs no file.
    QTest::newRow("backup") << QStringList {QStringLiteral("backup"),
                                            QStringLiteral("PSN000012345"), QStringLiteral("-")};
}

// A cron job's read leaves the outage on record for the operator.
void TestCtlScripts::readsKeepLatchedErrors()
{
    QFETCH(QStringList, command);
    auto x = tarselXWithPastOutage();
    const CtlResult result = runCtl(onlyPorts({x->slavePath()}) << command);
    QCOMPARE(result.exitCode, 0);

    // A second run asks what is still latched. Had the command under test cleared the record, the
    // array would be empty.
    const QJsonArray latched = latchedErrors(x->slavePath());
    QCOMPARE(latched.size(), 1);
    const QJsonObject entry = latched.at(0).toObject();
    QCOMPARE(entry.value(QStringLiteral("slot")).toInt(), 4);
    QCOMPARE(entry.value(QStringLiteral("kind")).toString(), QStringLiteral("notResponding"));
    QCOMPARE(entry.value(QStringLiteral("text")).toString(),
             QStringLiteral("Модуль в слоте 4 (Vomar-X): не отвечал"));
    // Counts the requests of both runs, so it also shows that the info used for checking sent no
    // clear request.
    QCOMPARE(count(x->receivedCommands(), ClearLatchedErrors), 0);
}

void TestCtlScripts::infoShowsLatchedErrors()
{
    auto x = tarselXWithPastOutage();
    CtlResult result = runCtl(onlyPorts({}) << QStringLiteral("info") << x->slavePath());
    QCOMPARE(result.exitCode, 0);
    QStringList lines = result.outLines();
    // indexOf() gives -1 when the line is missing and 0 would make it the first line. The identity
    // of the chassis comes before it, so the index must be greater than 0.
    const int heading = lines.indexOf(
        QStringLiteral("Со времени последнего подключения произошли следующие ошибки:"));
    QVERIFY2(heading > 0, qPrintable(result.out));
    // value() gives an empty string past the end, so a heading with nothing below it fails the
    // comparison and does not crash.
    QCOMPARE(lines.value(heading + 1), QStringLiteral("Модуль в слоте 4 (Vomar-X): не отвечал"));

    // A chassis without a past outage says so in a line of its own, so that the absence of errors
    // is not confused with a report that left them out.
    SimulatedChassis clean(Sim::Model::TarselX);
    result = runCtl(onlyPorts({}) << QStringLiteral("info") << clean.slavePath());
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.outLines().contains(
                 QStringLiteral("Со времени последнего подключения ошибок не обнаружено")),
             qPrintable(result.out));
}

// As the window's log: what was latched is told first, and only the polls that follow clear it.
void TestCtlScripts::watchReportsLatchedErrorsThenClears()
{
    // The order is what counts. The clear request shows that polling has begun, yet the first line
    // printed must still hold the outage that this request wiped from the chassis.
    auto x = tarselXWithPastOutage();
    QProcess watch;
    watch.start(ctlPath(),
                onlyPorts({}) << QStringLiteral("watch") << x->slavePath()
                              << QStringLiteral("--json"));
    CtlOutput output(watch);
    QTRY_VERIFY_WITH_TIMEOUT(count(x->receivedCommands(), ClearLatchedErrors) > 0, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(output.lines().size() >= 3, 5000);
    // With --json, watch prints one object per line, so the first line can be parsed by itself.
    const QJsonObject first = QJsonDocument::fromJson(output.lines().first().toUtf8()).object();
    QCOMPARE(first.value(QStringLiteral("event")).toString(), QStringLiteral("latched"));
    const QJsonArray latched = first.value(QStringLiteral("latchedErrors")).toArray();
    QCOMPARE(latched.size(), 1);
    QCOMPARE(latched.at(0).toObject().value(QStringLiteral("slot")).toInt(), 4);
    watch.kill();
    // The info run below opens the same port, so watch has to be gone first.
    watch.waitForFinished();

    // The record is empty now, in contrast to readsKeepLatchedErrors(), where it survives.
    QCOMPARE(latchedErrors(x->slavePath()).size(), 0);
}

// A Tarsel derives a low signal from a level of 0; a poll that finds it unchanged is no change.
void TestCtlScripts::watchOnTarselPrintsOnlyRealChanges()
{
    ChassisSetup setup = ChassisSetup::blank(Sim::Model::Tarsel);
    setup.serialNumber = 42;
    setup.living = false;
    // The level is 0 from the start, so the low signal belongs to the first report and later polls
    // have nothing new to tell.
    setup.slots[2] = SlotSetup::vomar(59250, 0);
    SimulatedChassis tarsel(setup);

    QProcess watch;
    watch.start(ctlPath(), onlyPorts({}) << QStringLiteral("watch") << tarsel.slavePath());
    CtlOutput output(watch);
    QTRY_VERIFY_WITH_TIMEOUT(output.contains(QStringLiteral("Текущее состояние модулей:")), 10000);
    // Requests for the levels serve as a count of polls. If two had been sent so far, the test
    // waits for the sixth, by which time the answers to the third, fourth and fifth have been
    // handled.
    const int before = count(tarsel.receivedCommands(), ReadSignalLevels);
    QTRY_VERIFY_WITH_TIMEOUT(count(tarsel.receivedCommands(), ReadSignalLevels) >= before + 4,
                             10000);
    // The last poll's answer has been applied once the next request went out.
    QVERIFY2(!output.contains(QStringLiteral("изменилось")), qPrintable(output.lines().join('\n')));
    // The low signal must have been reported once as the state found at the start. Without this
    // check a watch that printed nothing about the module would pass too.
    QVERIFY(output.contains(QStringLiteral("Модуль в слоте 2 (Vomar): Низкий уровень сигнала")));

    // Slot 2 goes to level 3, a real change. It shows that the silence before came from an
    // unchanged state and not from a watch that misses changes.
    tarsel.setSignalLevel(2, 3);
    QTRY_VERIFY_WITH_TIMEOUT(
        output.contains(QStringLiteral("Состояние модуля в слоте 2 (Vomar) изменилось: Норма")),
        5000);
    watch.kill();
    watch.waitForFinished();
}

// A dry run must end with the same code as the restore it predicts, so that a script can try first
// and decide by the code. One module that does not fit makes it 7 even though the other is
// restored.
void TestCtlScripts::restoreExitCodeFollowsTheReport_data()
{
    QTest::addColumn<bool>("otherModule");
    QTest::addColumn<bool>("dryRun");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("every module restored") << false << false << 0;
    QTest::newRow("every module would be restored") << false << true << 0;
    QTest::newRow("a module of another type") << true << false << 7;
    QTest::newRow("a module of another type, dry run") << true << true << 7;
}

void TestCtlScripts::restoreExitCodeFollowsTheReport()
{
    QFETCH(bool, otherModule);
    QFETCH(bool, dryRun);
    QFETCH(int, exitCode);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("rack.xml"));
    auto x = tarselXWithPastOutage();
    // The backup is taken while slot 4 still holds a Vomar-X. Only after that is the module
    // replaced, so that the file and the chassis disagree about its type.
    QCOMPARE(runCtl(onlyPorts({}) << QStringLiteral("backup") << x->slavePath() << path).exitCode,
             0);
    if (otherModule)
        x->setSlot(4, SlotSetup::vomarR(101700));

    QStringList arguments = onlyPorts({}) << QStringLiteral("restore") << x->slavePath() << path;
    if (dryRun)
        arguments << QStringLiteral("--dry-run");
    const CtlResult result = runCtl(arguments);
    QCOMPARE(result.exitCode, exitCode);
    // A dry run tells what a restore would do.
    const QString completion = dryRun ? QStringLiteral("Модуль 0: будет восстановлен")
                                      : QStringLiteral("Модуль 0: восстановление завершено");
    QVERIFY2(result.out.contains(completion), qPrintable(result.out));
    // Compared with the flag and not just required, so the complaint must also be absent when the
    // types match.
    QCOMPARE(result.out.contains(QStringLiteral("Модуль 4: типы модулей не совпадают")),
             otherModule);
}

void TestCtlScripts::unwritableOutputExitsOne_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::newRow("list") << QStringList {QStringLiteral("list")};
    QTest::newRow("info --json") << QStringList {
        QStringLiteral("info"), QStringLiteral("PSN000012345"), QStringLiteral("--json")};
    QTest::newRow("help") << QStringList {QStringLiteral("--help")};
}

// A full disk: the result went nowhere, and the exit code says so.
void TestCtlScripts::unwritableOutputExitsOne()
{
    QFETCH(QStringList, command);
    auto x = tarselXWithPastOutage();
    QProcess ctl;
    // On Linux each write to this device fails as if the disk were full, while opening it
    // succeeds. The failure therefore shows only if tarselctl checks its writes.
    ctl.setStandardOutputFile(QStringLiteral("/dev/full"));
    ctl.start(ctlPath(), onlyPorts({x->slavePath()}) << command);
    QVERIFY(ctl.waitForFinished(20000));
    // Rules out a crash, whose exit code would mean nothing.
    QCOMPARE(ctl.exitStatus(), QProcess::NormalExit);
    QCOMPARE(ctl.exitCode(), 1);
}

// `tarselctl watch | head -1`: once the reader has gone, watch ends instead of polling for ever.
void TestCtlScripts::watchEndsOnBrokenPipe()
{
    auto x = tarselXWithPastOutage();
    QProcess shell;
    // Bash is needed for PIPESTATUS, whose first element is the exit code of tarselctl. The plain
    // status of the pipe would be that of head. After -c and its script, the first argument
    // becomes $0 and the others "$@", so paths need no quoting.
    shell.start(QStringLiteral("bash"),
                {QStringLiteral("-c"),
                 QStringLiteral("\"$0\" \"$@\" | head -n 1 >/dev/null; exit ${PIPESTATUS[0]}"),
                 ctlPath(), QStringLiteral("--no-system-ports"), QStringLiteral("watch"),
                 x->slavePath()});
    // A watch that went on polling would keep the pipeline alive and run into this limit.
    QVERIFY(shell.waitForFinished(15000));
    // The failed write is reported as an ordinary error. Had SIGPIPE killed tarselctl, the shell
    // would give 128 + 13 = 141.
    QCOMPARE(shell.exitCode(), 1);
}

void TestCtlScripts::chassisLostDuringAChange_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("set") << QStringLiteral("set");
    QTest::newRow("restore") << QStringLiteral("restore");
}

// The chassis answers the read and then no more: it is lost (4), not a refusal (5).
void TestCtlScripts::chassisLostDuringAChange()
{
    QFETCH(QString, command);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString backup = dir.filePath(QStringLiteral("rack.xml"));
    QFile file(backup);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?>\n<config><module id=\"0\" type=\"VomarX\">"
               "<diagnostic>true</diagnostic><frequency>183.25</frequency>"
               "<soundStandart>A2</soundStandart><thresholdLevel>5</thresholdLevel>"
               "<videoStandart>BG</videoStandart></module></config>\n");
    // Closed by hand because the object lives until the end of the test, and the text could
    // otherwise still be in its buffer when tarselctl reads the file.
    file.close();
    ScriptedPeer peer(answersOnlyTheRead());

    QStringList arguments = onlyPorts({}) << command << peer.portPath();
    if (command == QLatin1String("set"))
        arguments << QStringLiteral("0") << QStringLiteral("frequency=183.25");
    else
        arguments << backup;
    const CtlResult result = runCtl(arguments);
    QVERIFY(result.finished);
    // The code has to separate a chassis that vanished from one that declined the change, as a
    // script would react differently to the two.
    QCOMPARE(result.exitCode, 4);
    QVERIFY2(result.err.contains(QStringLiteral("потеряна")), qPrintable(result.err));
}

void TestCtlScripts::updateRunsToItsEndWhateverSignalArrives_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT (Ctrl-C)") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP (terminal closed)") << int(SIGHUP);
}

// The signal is sent while blocks are on their way. The update must finish, report the new version
// and exit with 0 as if nothing had happened, apart from a single notice on the error stream.
void TestCtlScripts::updateRunsToItsEndWhateverSignalArrives()
{
    QFETCH(int, signal);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Forty blocks take close to three seconds, going by the eight seconds that 120 blocks need.
    // That leaves time for the signals to arrive before the end.
    const QString firmware = writeFirmware(dir, 40);
    auto x = pacedTarselX(firmware);
    QVERIFY(x);

    QProcess update;
    update.start(ctlPath(),
                 onlyPorts({}) << QStringLiteral("update-firmware") << x->slavePath() << firmware);
    CtlOutput output(update);
    // The text appears once the transfer is running. A signal sent earlier would meet tarselctl
    // before there is anything to protect.
    QTRY_VERIFY_WITH_TIMEOUT(output.contains(QStringLiteral("Передача прошивки на устройство: ")),
                             15000);
    ::kill(pid_t(update.processId()), signal);
    ::kill(pid_t(update.processId()), signal);
    QVERIFY(update.waitForFinished(60000));
    // Qt reports a process ended by a signal as a crash, so this shows that the signal was
    // handled.
    QCOMPARE(update.exitStatus(), QProcess::NormalExit);
    QCOMPARE(update.exitCode(), 0);
    QCOMPARE(output.lines().last(), QStringLiteral("Версия ПО: 1.3.0.0"));
    const QString errors = QString::fromUtf8(update.readAllStandardError());
    // Two signals were sent, but the notice may appear once: repeating the signal neither stops
    // the update nor fills the screen.
    QCOMPARE(errors.count(QStringLiteral("нельзя прервать")), 1);
    QCOMPARE(x->firmwareVersion(), quint16(0x1300));
}

// A transfer cut off (the computer lost power) leaves the boot loader waiting for blocks, also
// after the chassis' own power cycle; --recover hands it the blocks it asks for.
void TestCtlScripts::recoverFinishesATransferThatWasCutOff()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // About eight seconds of transfer at the line's speed: on a loaded machine the cut must still
    // fall inside the transfer.
    const QString firmware = writeFirmware(dir, 120);
    auto x = pacedTarselX(firmware);
    QVERIFY(x);

    QProcess update;
    update.start(ctlPath(),
                 onlyPorts({}) << QStringLiteral("update-firmware") << x->slavePath() << firmware);
    // Cut once the loader holds a few blocks: before the first one it would still go back to the
    // old firmware.
    QTRY_VERIFY_WITH_TIMEOUT(x->blocksAccepted() >= 3, 15000);
    update.kill();
    // The runs that follow open the same port, so the killed process has to be gone.
    QVERIFY(update.waitForFinished(5000));

    // The loader asks again and again; the chassis is no chassis for a search.
    QTest::qWait(1500);
    QCOMPARE(x->state(), SimulatedChassis::State::BootLoader);
    CtlResult result = runCtl(onlyPorts({}) << QStringLiteral("info") << x->slavePath());
    // A waiting loader does not count as a chassis, so info ends with 3. The message makes the
    // difference: it names the command that helps.
    QCOMPARE(result.exitCode, 3);
    // The port says what it needs, to info and to list alike.
    const QString waiting = x->slavePath()
        + QStringLiteral(": ожидает прошивку — tarselctl update-firmware --recover");
    QVERIFY2(result.err.contains(waiting), qPrintable(result.err));
    SimulatedChassis other(Sim::Model::Tarsel);
    // The second chassis makes the list succeed with 0. The message about the waiting port must
    // appear all the same, unlike a silent port, which is not mentioned once a chassis is found.
    result = runCtl(onlyPorts({x->slavePath(), other.slavePath()}) << QStringLiteral("list"));
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.out.contains(QStringLiteral("02107")), qPrintable(result.out));
    QVERIFY2(result.err.contains(waiting), qPrintable(result.err));
    // Switching the chassis off and on does not bring the old firmware back, because blocks have
    // already been accepted. The version is still the old one, since nothing has been flashed.
    x->powerCycle();
    QTest::qWait(1000);
    QCOMPARE(x->state(), SimulatedChassis::State::BootLoader);
    QCOMPARE(x->firmwareVersion(), quint16(0x1203));

    // The recovery still has to send the remaining blocks at line speed, hence the time limit of
    // one minute.
    result = runCtl(onlyPorts({}) << QStringLiteral("update-firmware")
                                  << QStringLiteral("--recover") << x->slavePath() << firmware,
                    QString(), 60000);
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.outLines().contains(
                 QStringLiteral("Программное обеспечение устройства успешно обновлено.")),
             qPrintable(result.out + result.err));
    QCOMPARE(result.outLines().last(), QStringLiteral("Версия ПО: 1.3.0.0"));
    QCOMPARE(x->firmwareVersion(), quint16(0x1300));
    // The cut update did not flash anything and the recovery did so once.
    QCOMPARE(x->flashCount(), 1);
}

// On a terminal the progress bar is rewritten in place; the notice that the update goes on must
// not be glued to its end.
void TestCtlScripts::interruptNoticeHasALineOfItsOwn()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString firmware = writeFirmware(dir, 40);
    auto x = pacedTarselX(firmware);
    QVERIFY(x);
    PseudoTerminal terminal;
    QVERIFY(terminal.isValid());

    QProcess update;
    // Both streams go to the same terminal, so the bytes are read in the order in which a user
    // would see them. With separate pipes the position of the notice relative to the bar would be
    // lost.
    update.setStandardOutputFile(terminal.slavePath());
    update.setStandardErrorFile(terminal.slavePath());
    update.start(ctlPath(),
                 onlyPorts({}) << QStringLiteral("update-firmware") << x->slavePath() << firmware);
    QByteArray shown;
    // The condition is evaluated repeatedly and each time appends what has arrived. The bytes have
    // to be collected, because the text may be split between two reads and the checks below need
    // all of it.
    QTRY_VERIFY_WITH_TIMEOUT((shown += terminal.readAvailable()).contains("% Передача прошивки"),
                             15000);
    ::kill(pid_t(update.processId()), SIGINT);
    QVERIFY(update.waitForFinished(60000));
    QCOMPARE(update.exitCode(), 0);
    // What was written between the signal and the end is still waiting in the terminal.
    shown += terminal.readAvailable();
    // Decoded only now that the bytes are complete: a Cyrillic letter takes two bytes in UTF-8,
    // and a read may end between them.
    const QString text = QString::fromUtf8(shown);
    const int notice = text.indexOf(QStringLiteral("Обновление прошивки нельзя прервать"));
    QVERIFY2(notice > 0, qPrintable(text));
    // The character just before the notice must be a line feed. A bar rewritten in place ends
    // without one, so the notice has to bring its own.
    QVERIFY2(text.at(notice - 1) == QLatin1Char('\n'), qPrintable(text.left(notice + 40)));
    // The bar goes on below the notice.
    QVERIFY2(text.indexOf(QStringLiteral("\r["), notice) > notice, qPrintable(text));
}

void TestCtlScripts::recoverRunsToItsEndWhateverSignalArrives_data()
{
    // The recovery faces the same three signals. Sharing the rows keeps both tests in step when
    // one is added.
    updateRunsToItsEndWhateverSignalArrives_data();
}

// A recovery writes the firmware as an update does: no signal ends it half-way.
void TestCtlScripts::recoverRunsToItsEndWhateverSignalArrives()
{
    QFETCH(int, signal);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // More blocks than in the update test, because the transfer is interrupted twice: some are
    // used up before the cut, and enough must remain for the signals to fall inside the recovery.
    const QString firmware = writeFirmware(dir, 60);
    auto x = pacedTarselX(firmware);
    QVERIFY(x);
    // Leaves a loader that waits for the rest, with no process holding the port.
    QVERIFY(cutTransfer(*x, firmware));

    QProcess recover;
    recover.start(ctlPath(),
                  onlyPorts({}) << QStringLiteral("update-firmware") << QStringLiteral("--recover")
                                << x->slavePath() << firmware);
    CtlOutput output(recover);
    // Waits until the recovery itself is sending blocks. The output comes from the new process, so
    // text from the cut update cannot satisfy this.
    QTRY_VERIFY_WITH_TIMEOUT(output.contains(QStringLiteral("Передача прошивки на устройство: ")),
                             15000);
    ::kill(pid_t(recover.processId()), signal);
    ::kill(pid_t(recover.processId()), signal);
    QVERIFY(recover.waitForFinished(60000));
    QCOMPARE(recover.exitStatus(), QProcess::NormalExit);
    QCOMPARE(recover.exitCode(), 0);
    QCOMPARE(output.lines().last(), QStringLiteral("Версия ПО: 1.3.0.0"));
    const QString errors = QString::fromUtf8(recover.readAllStandardError());
    QCOMPARE(errors.count(QStringLiteral("нельзя прервать")), 1);
    // One flash for both runs: the recovery completes the transfer and does not write the firmware
    // a second time.
    QCOMPARE(x->flashCount(), 1);
}

// No loader is waiting in either row. What differs is whether the firmware answers: if it does,
// there is nothing to recover and that is a success, and if not, the result is the same 3 as for a
// port without a chassis.
void TestCtlScripts::recoverTellsALoaderFromAWorkingChassis_data()
{
    QTest::addColumn<bool>("silent");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    QTest::newRow("chassis runs its firmware")
        << false << 0 << QStringLiteral("работает, восстановление не требуется");
    QTest::newRow("neither firmware nor loader answers")
        << true << 3 << QStringLiteral("не отвечает, и его загрузчик не ждет прошивку");
}

// Before sending anything, --recover listens for a waiting loader; a chassis that answers in its
// firmware gets one identification request and nothing else.
void TestCtlScripts::recoverTellsALoaderFromAWorkingChassis()
{
    QFETCH(bool, silent);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString firmware = writeFirmware(dir, 16);
    auto x = pacedTarselX(firmware);
    QVERIFY(x);
    // A silent chassis still records what it receives, so the request count below holds for both
    // rows.
    x->setSilent(silent);
    const CtlResult result
        = runCtl(onlyPorts({}) << QStringLiteral("update-firmware") << QStringLiteral("--recover")
                               << x->slavePath() << firmware,
                 QString(), 30000);
    QVERIFY(result.finished);
    // The two streams are joined because the test is about what is said, not about where it is
    // printed.
    QVERIFY2((result.out + result.err).contains(said), qPrintable(result.out + result.err));
    QVERIFY2(!result.out.contains(QStringLiteral("Передача прошивки")), qPrintable(result.out));
    QCOMPARE(x->receivedCommands(), QList<quint8> {4}); // the identification request only
    // No reboot and no block: a working chassis must not be pushed into its loader by a recovery
    // it does not need.
    QCOMPARE(x->rebootCount(), 0);
    QCOMPARE(x->blocksAccepted(), 0);
    QCOMPARE(result.exitCode, exitCode);
}

// The kind selects how the test prepares the port. A kind that begins with a slash is itself the
// path to try.
void TestCtlScripts::eachPortSaysWhy_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << QStringLiteral("missing")
                             << QStringLiteral("устройство не найдено");
    QTest::newRow("silent") << QStringLiteral("silent")
                            << QStringLiteral("нет ответа от устройства");
    QTest::newRow("busy") << QStringLiteral("busy") << QStringLiteral("занят другой программой");
    QTest::newRow("a plain file") << QStringLiteral("file")
                                  << QStringLiteral("не последовательный порт");
    QTest::newRow("a device that is not a terminal")
        << QStringLiteral("/dev/null") << QStringLiteral("не последовательный порт");
}

// "Not found" alone hides the fix; each port tried says why it gave no chassis, exit code 3.
void TestCtlScripts::eachPortSaysWhy()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Created for all kinds, although only "silent" and "busy" use its port. The other kinds
    // replace the path.
    SimulatedChassis chassis(Sim::Model::TarselX);
    QSerialPort holder;
    QString port = chassis.slavePath();
    if (kind == QLatin1String("missing")) {
        port = dir.filePath(QStringLiteral("ttyUSB9"));
    } else if (kind == QLatin1String("silent")) {
        chassis.setSilent(true);
    } else if (kind == QLatin1String("busy")) {
        holder.setPortName(port);
        // QSerialPort opens a port for exclusive use, so while this object exists tarselctl finds
        // the port taken. It lives until the end of the test and thus covers all three commands.
        QVERIFY(holder.open(QIODevice::ReadWrite));
    } else if (kind.startsWith(QLatin1Char('/'))) {
        port = kind;
    } else {
        // The remaining kind, "file": the path exists and can be opened, but there is no terminal
        // behind it.
        port = dir.filePath(QStringLiteral("notes.txt"));
        QFile file(port);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a port\n");
    }
    // A second port without an answer. It keeps the search from finding a chassis, so that all
    // three commands end with 3.
    SimulatedChassis other(Sim::Model::Tarsel);
    other.setSilent(true);

    // The reason must be given in the same words whether the port is named outright, searched for
    // a serial number or listed.
    for (const QStringList &command :
         {QStringList {QStringLiteral("info"), port},
          QStringList {QStringLiteral("info"), QStringLiteral("PSN000099999")},
          QStringList {QStringLiteral("list")}}) {
        const CtlResult result = runCtl(onlyPorts({port, other.slavePath()}) << command);
        QCOMPARE(result.exitCode, 3);
        // Both values are filled in by one call, so a percent sign in the path is not taken for
        // another placeholder.
        QVERIFY2(result.err.contains(QStringLiteral("%1: %2").arg(port, reason)),
                 qPrintable(command.join(' ') + ": " + result.err));
    }
}

void TestCtlScripts::listJsonIsOneArrayAlsoWhenEmpty()
{
    SimulatedChassis silent(Sim::Model::TarselX);
    silent.setSilent(true);
    const CtlResult result = runCtl(onlyPorts({silent.slavePath()})
                                    << QStringLiteral("list") << QStringLiteral("--json"));
    QCOMPARE(result.exitCode, 3);
    // A script can parse the output without first looking at the exit code: no chassis gives an
    // empty array, not empty text. Without --json the output is empty in this case.
    QCOMPARE(result.out, QStringLiteral("[]\n"));
}

// Prefix, letter case and leading zeros may vary, but the prefix still means something. An empty
// expected serial marks input that must match no chassis: psn42 asks for a Tarsel-X, and number 42
// is a Tarsel.
void TestCtlScripts::serialNumberHoweverTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("serial");
    QTest::newRow("digits") << QStringLiteral("12345") << QStringLiteral("PSN000012345");
    QTest::newRow("short, lower case")
        << QStringLiteral("psn12345") << QStringLiteral("PSN000012345");
    QTest::newRow("as printed") << QStringLiteral("PSN000012345") << QStringLiteral("PSN000012345");
    QTest::newRow("Tarsel without zeros") << QStringLiteral("42") << QStringLiteral("00042");
    QTest::newRow("a Tarsel has no PSN") << QStringLiteral("psn42") << QString();
}

void TestCtlScripts::serialNumberHoweverTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, serial);
    auto x = tarselXWithPastOutage();
    ChassisSetup setup = ChassisSetup::blank(Sim::Model::Tarsel);
    setup.serialNumber = 42;
    SimulatedChassis tarsel(setup);
    // Both chassis are searched, so a number matched too loosely could bring up the wrong one.
    const CtlResult result = runCtl(onlyPorts({tarsel.slavePath(), x->slavePath()})
                                    << QStringLiteral("info") << typed << QStringLiteral("--json"));
    if (serial.isEmpty()) {
        QCOMPARE(result.exitCode, 3);
        return;
    }
    QCOMPARE(result.exitCode, 0);
    // Comparing JSON values makes a missing key fail, since an undefined value is not equal to a
    // string.
    QCOMPARE(QJsonDocument::fromJson(result.out.toUtf8()).object().value(QStringLiteral("serial")),
             QJsonValue(serial));
}

// A Tarsel-X is backed up as XML and a Tarsel as CSV. A file name of the other format and a name
// with neither extension get different messages: the first says whose format it is, the second
// which extension to use.
void TestCtlScripts::backupFileMatchesTheFormat_data()
{
    QTest::addColumn<bool>("tarselX");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("message");
    QTest::newRow("CSV for a Tarsel-X") << true << QStringLiteral("rack.csv")
                                        << QStringLiteral("файл CSV — резервная копия Tarsel");
    QTest::newRow("XML for a Tarsel") << false << QStringLiteral("rack.xml")
                                      << QStringLiteral("файл XML — резервная копия Tarsel-X");
    QTest::newRow("no extension, Tarsel-X")
        << true << QStringLiteral("rack") << QStringLiteral("файл XML с расширением .xml");
    QTest::newRow("another extension, Tarsel")
        << false << QStringLiteral("rack.txt") << QStringLiteral("файл CSV с расширением .csv");
}

void TestCtlScripts::backupFileMatchesTheFormat()
{
    QFETCH(bool, tarselX);
    QFETCH(QString, fileName);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SimulatedChassis chassis(tarselX ? Sim::Model::TarselX : Sim::Model::Tarsel);
    const QString path = dir.filePath(fileName);
    for (const QString &command : {QStringLiteral("backup"), QStringLiteral("restore")}) {
        // The file does not exist when restore is called, yet the complaint is about the format.
        // The name is therefore judged before the file is opened.
        const CtlResult result = runCtl(onlyPorts({}) << command << chassis.slavePath() << path);
        QCOMPARE(result.exitCode, 6);
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        // A refused backup must not leave an empty or half-written file behind.
        QVERIFY(!QFile::exists(path));
    }

    // "-" is standard output, in the chassis' own format.
    const CtlResult result = runCtl(onlyPorts({}) << QStringLiteral("backup") << chassis.slavePath()
                                                  << QStringLiteral("-"));
    QCOMPARE(result.exitCode, 0);
    // Works in both directions: XML for a Tarsel-X and no XML for a Tarsel.
    QCOMPARE(result.out.startsWith(QStringLiteral("<?xml")), tarselX);
    // The CSV of a Tarsel has 17 lines, and the XML must have another number of them.
    QCOMPARE(result.outLines().size() == 17, !tarselX);
}

// The frequency is the one slot 0 must have afterwards, in kHz. Refused changes leave it at
// 175250, also where the request was for another slot. The messages have to name the permitted
// values, so that the user need not look them up.
void TestCtlScripts::setSaysWhatItDid_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<quint32>("frequency");
    // 183.255 MHz is 183255 kHz, halfway between two steps, and goes up to 183260. The change is
    // made and the exit code is 0, so the message is a notice and not an error.
    QTest::newRow("finer than 10 kHz: rounded, and said so")
        << QStringList {QStringLiteral("0"), QStringLiteral("frequency=183.255")} << 0
        << QStringLiteral("Частота 183.255 МГц округлена до 183.26 МГц") << quint32(183260);
    QTest::newRow("10 kHz steps: nothing to say")
        << QStringList {QStringLiteral("0"), QStringLiteral("frequency=183.25")} << 0 << QString()
        << quint32(183250);
    QTest::newRow("TV frequency out of band names the band")
        << QStringList {QStringLiteral("0"), QStringLiteral("frequency=900")} << 2
        << QStringLiteral("900 (48–862 МГц, шаг 0.01)") << quint32(175250);
    // 75 MHz lies in the gap between 74 and 76. It is within the outer limits of 62 and 108, so a
    // check against those two alone would let it pass.
    QTest::newRow("FM frequency between the bands names both")
        << QStringList {QStringLiteral("3"), QStringLiteral("frequency=75")} << 2
        << QStringLiteral("62–74 или 76–108 МГц") << quint32(175250);
    QTest::newRow("threshold of a Vomar names its choices")
        << QStringList {QStringLiteral("2"), QStringLiteral("threshold=4")} << 2
        << QStringLiteral("(допустимо: 1, 3, 5, 7, 9)") << quint32(175250);
    QTest::newRow("volume names its range")
        << QStringList {QStringLiteral("3"), QStringLiteral("volume=16")} << 2
        << QStringLiteral("(допустимо: 1–15)") << quint32(175250);
}

void TestCtlScripts::setSaysWhatItDid()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(quint32, frequency);
    ChassisSetup setup = ChassisSetup::blank(Sim::Model::TarselX);
    setup.living = false;
    // One module of each type, since the permitted settings depend on the type: a Vomar-X in slot
    // 0 for TV, a Vomar in slot 2 for the threshold and a Vomar-R in slot 3 for FM and volume.
    setup.slots[0] = SlotSetup::vomarX(175250);
    setup.slots[2] = SlotSetup::vomar(49750);
    setup.slots[3] = SlotSetup::vomarR(101700);
    SimulatedChassis x(setup);

    const CtlResult result
        = runCtl(onlyPorts({}) << QStringLiteral("set") << x.slavePath() << arguments);
    QCOMPARE(result.exitCode, exitCode);
    // No expected message means that the error stream must be empty: a change carried out exactly
    // as asked is not commented on.
    if (message.isEmpty())
        QCOMPARE(result.err, QString());
    else
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
    // Read from the chassis itself, so it shows what was really set and not what tarselctl
    // reported.
    QCOMPARE(x.slot(0).frequency, frequency);
}

// No graphical application is created here either, so the tests run on a machine without a
// display.
QTEST_GUILESS_MAIN(TestCtlScripts)
#include "tst_ctlscripts.moc"
