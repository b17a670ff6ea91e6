/*
 * Runs whole firmware updates against a simulated chassis or a scripted boot loader and checks the
 * signals, the packets on the line and the state of the port afterwards. An update runs
 * synchronously on the test thread, and its signals are written as text into one log that the
 * tests compare in full or by its last lines. The rigs build a firmware file first, then the peer,
 * then open and set up the port; a test must check that this worked before it starts an update.
 * The simulator covers normal runs and injected faults, while the scripted loader covers orders of
 * requests that the simulator does not produce.
 */
#include "Commands.h"
#include "DeviceInfo.h"
#include "FirmwareFile.h"
#include "FirmwareImage.h"
#include "Port.h"
#include "ScriptedPeer.h"
#include "SerialLink.h"
#include "SimulatedChassis.h"
#include "Wire.h"
#include "tarselx/UpdateFirmware.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QMetaEnum>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpServer>
#include <QtSerialPort/QSerialPort>
#include <QtTest/QtTest>
#include <memory>

using Status = Interfaces::UpdateFirmware::Status;
using BootFault = Sim::SimulatedChassis::BootFault;
namespace Kind = Sim::Wire::BootKind;
Q_DECLARE_METATYPE(BootFault)

namespace {

constexpr int BlockSize = 24; // size code 4
// The two versions must differ, or the version checks after an update would pass without any
// flashing.
constexpr quint16 OldVersion = 0x1203;
constexpr quint16 NewVersion = 0x1400;
// Ten bytes, the size of a DeviceInfo record, and the same ones that deviceInfoLayout in
// tst_wirerecords.cpp expects.
const QByteArray Identity = QByteArray::fromHex("78563412031205000100");

QString statusName(Status status)
{
    // A value unknown to the enum has no key and gives an empty name, so the log would show a bare
    // "status ".
    return QString::fromLatin1(QMetaEnum::fromType<Status>().valueToKey(status));
}

// Runs an update on the test thread and writes down every signal in the order it came.
QStringList runUpdate(const FirmwareFile &firmware, Port &port)
{
    // Sender and lambdas share one thread, so every signal is logged at the moment it is emitted
    // and the log is complete when run() returns.
    TarselX::UpdateFirmware update(firmware);
    QStringList log;
    QObject::connect(&update, &TarselX::UpdateFirmware::started, [&] { log << "started"; });
    QObject::connect(&update, &TarselX::UpdateFirmware::statusChanged,
                     [&](Status s) { log << "status " + statusName(s); });
    QObject::connect(&update, &TarselX::UpdateFirmware::progressMaxChanged,
                     [&](int max) { log << QStringLiteral("max %1").arg(max); });
    QObject::connect(&update, &TarselX::UpdateFirmware::progressChanged,
                     [&](int value) { log << QStringLiteral("progress %1").arg(value); });
    QObject::connect(&update, &TarselX::UpdateFirmware::error,
                     [&](Status s) { log << "error " + statusName(s); });
    QObject::connect(&update, &TarselX::UpdateFirmware::success, [&] { log << "success"; });
    QObject::connect(&update, &TarselX::UpdateFirmware::failure, [&] { log << "failure"; });
    // The cancel flag is created here and never set, so no test in this group covers cancelling.
    update.run(&port, std::make_shared<std::atomic_bool>(false));
    return log;
}

// The three lines logged on entering a stage that has no block count to show: the status, a
// maximum of 0 and a progress of -1.
QStringList busy(const QString &status)
{
    return {"status " + status, "max 0", "progress -1"};
}

QStringList progress(std::initializer_list<int> values)
{
    QStringList out;
    for (int v : values)
        out << QStringLiteral("progress %1").arg(v);
    return out;
}

// A firmware file of `blocks` blocks in a temporary directory.
struct FirmwareFixture
{
    // Members are initialised in the order they are declared, so the directory exists before the
    // path is built in it. The result of writing is kept in `written` for the rigs and tests to
    // check.
    explicit FirmwareFixture(int blocks)
        : image(Sim::FirmwareImage::generate(blocks, BlockSize, NewVersion))
        , path(dir.filePath(QStringLiteral("update.bsk")))
    {
        written = image.write(path);
    }
    // Builds a new FirmwareFile from the path on each call.
    FirmwareFile file() const { return FirmwareFile(path); }

    // Must stay declared before `path`. The directory and the file in it are removed when the
    // fixture is destroyed.
    QTemporaryDir dir;
    Sim::FirmwareImage image;
    QString path;
    bool written = false;
};

// A simulated Tarsel-X whose boot loader expects the fixture's file.
struct SimRig : FirmwareFixture
{
    explicit SimRig(int blocks = 3, Sim::Pacing pacing = Sim::Pacing::Off)
        : FirmwareFixture(blocks)
        , chassis(setup(pacing))
    {
        // Each step runs only if those before it worked, so `opened` stands for the whole chain:
        // file written, file accepted by the chassis, port open and line set up.
        opened = written && chassis.expectFirmware(path);
        port.setPortName(chassis.slavePath());
        // The line can be set up only on an open port, hence the order of the two calls.
        opened = opened && port.open(QIODevice::ReadWrite) && SerialLink(&port).setupPort();
    }
    static Sim::ChassisSetup setup(Sim::Pacing pacing)
    {
        Sim::ChassisSetup setup = Sim::ChassisSetup::blank(Sim::Model::TarselX);
        setup.firmwareVersion = OldVersion;
        setup.living = false;
        setup.pacing = pacing;
        setup.boot.bootTimeMs = 300;
        setup.boot.loaderWaitMs = 300;
        return setup;
    }
    // Picks the block packets out of everything the chassis received and keeps their order, so a
    // position in the list can be compared with a block index.
    QList<Sim::ReceivedMessage> blockPackets() const
    {
        QList<Sim::ReceivedMessage> packets;
        for (const Sim::ReceivedMessage &m : chassis.received()) {
            if (m.kind == Sim::ReceivedMessage::BlockPacket)
                packets << m;
        }
        return packets;
    }

    Sim::SimulatedChassis chassis;
    // Declared after the chassis and so destroyed before it: the port goes away while its other
    // end still exists.
    Port port;
    bool opened = false;
};

// A scripted boot loader for orders the simulator does not produce.
struct ScriptedRig : FirmwareFixture
{
    ScriptedRig(int blocks, ScriptedPeer::Script script)
        : FirmwareFixture(blocks)
        , peer(std::move(script), BlockSize + BootLoader::BlockOverhead)
    {
        port.setPortName(peer.portPath());
        opened = written && port.open(QIODevice::ReadWrite) && SerialLink(&port).setupPort();
    }
    ScriptedPeer peer;
    Port port;
    bool opened = false;
};

// The value is a block index in both kinds of packet used here, and is cut to 16 bits.
ScriptedPeer::Reply boot(quint8 kind, int value)
{
    return {Sim::Wire::bootPacket(kind, quint16(value))};
}

ScriptedPeer::Reply frame(quint8 command, const QByteArray &data)
{
    return {ScriptedPeer::frame(command, data)};
}

} // namespace

class TestUpdateFirmware : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void updatesOnPacedSimulator();
    void oneBlockFileSendsItsBlock();
    void repeatedRequestsResendBlocks();
    void requestPastTheEndSendsNothing();
    void unusableFileRestartsNothing();
    void failures_data();
    void failures();
    void firmwareThatNeverAnswers();
    void portWithoutSpeedSwitchNeverStarts();
};

void TestUpdateFirmware::updatesOnPacedSimulator()
{
    SimRig rig(3, Sim::Pacing::LineSpeed);
    QVERIFY(rig.opened);
    const QStringList log = runUpdate(rig.file(), rig.port);
    // With three blocks the maximum is 2, the highest index and not the count. "progress 0" comes
    // twice, once when the stage begins and once for block 0. The chassis restarts once into its
    // boot loader and once more after the flashing, which gives the two reboots checked below.
    const QStringList expected = QStringList {"started"} + busy("Reboot")
        + QStringList {"status Flash", "max 2", "progress 0"} + progress({0, 1, 2})
        + busy("WaitForBoot") + busy("Reboot") + busy("WaitForBoot") + QStringList {"success"};
    QCOMPARE(log, expected);
    QCOMPARE(rig.chassis.flashCount(), 1);
    QCOMPARE(rig.chassis.rebootCount(), 2);
    QCOMPARE(rig.chassis.firmwareVersion(), NewVersion);
    // The transfer switches the line speed, and the update has to put it back before it returns.
    QCOMPARE(rig.port.serialPort()->baudRate(), qint32(19200));
    const auto packets = rig.blockPackets();
    QCOMPARE(packets.size(), 3);
    for (int i = 0; i < packets.size(); ++i) {
        QCOMPARE(packets.at(i).blockIndex, i);
        QCOMPARE(packets.at(i).sizeCode, 4);
        QVERIFY(packets.at(i).intact);
        QCOMPARE(packets.at(i).payload, rig.image.blocks.at(i));
    }
}

// Design note: a transfer ends only once the last block has been accepted.
void TestUpdateFirmware::oneBlockFileSendsItsBlock()
{
    SimRig rig(1);
    QVERIFY(rig.opened);
    const QStringList log = runUpdate(rig.file(), rig.port);
    QCOMPARE(log.last(), QStringLiteral("success"));
    // The only block has index 0, so the maximum is 0. The packet count below is what proves that
    // the block was sent.
    QVERIFY(log.contains("max 0"));
    QCOMPARE(rig.blockPackets().size(), 1);
    QCOMPARE(rig.chassis.flashCount(), 1);
    QCOMPARE(rig.chassis.firmwareVersion(), NewVersion);
}

void TestUpdateFirmware::repeatedRequestsResendBlocks()
{
    int reboots = 0;
    QList<int> sent;
    ScriptedRig rig(3, [&](const QByteArray &request) -> QList<ScriptedPeer::Reply> {
        // The first byte tells a block packet from a command frame. In a command frame the command
        // is at byte 2, which is why the switch below reads that position.
        if (quint8(request.at(0)) == Sim::Wire::BootStart) {
            // The index has 12 bits: byte 2 is the low part, and the low four bits of byte 3 are
            // the high part. Bytes 0x02 and 0x40, for example, give block 2, because the upper
            // half of byte 3 is masked off.
            const int index = quint8(request.at(2)) | ((quint8(request.at(3)) & 0x0F) << 8);
            sent << index;
            // Blocks 0, 1, 1, 2: the loader asks for block 1 once more.
            const int next = sent.size() == 1 ? 1 : sent.size() == 2 ? 1 : 2;
            // The current packet is already in `sent`, so sizes 1, 2 and 3 ask for blocks 1, 1 and
            // 2. The fourth packet is accepted without a further request, which ends the transfer.
            if (sent.size() == 4)
                return {boot(Kind::Accepted, index)};
            return {boot(Kind::Accepted, index), boot(Kind::Request, next)};
        }
        switch (quint8(request.at(2))) {
        case CmdReboot:
            // The first restart enters the boot loader, which asks for block 0 right after the
            // acknowledgement. The second one is acknowledged and nothing more, as the application
            // is meant to start then.
            return ++reboots == 1
                ? QList<ScriptedPeer::Reply> {frame(CmdReboot, QByteArray(1, '\0')),
                                              boot(Kind::Request, 0)}
                : QList<ScriptedPeer::Reply> {frame(CmdReboot, QByteArray(1, '\0'))};
        case CmdIdentify:
            return {frame(CmdIdentify, Identity)};
        default:
            return {};
        }
    });
    QVERIFY(rig.opened);
    const QStringList log = runUpdate(rig.file(), rig.port);
    QCOMPARE(log.last(), QStringLiteral("success"));
    const int flash = log.indexOf("status Flash");
    // Skipping two lines passes the status and the maximum. The first 0 belongs to the start of
    // the stage; the rest are blocks 0, 1, 1 and 2, so a block sent again is reported again.
    QCOMPARE(log.mid(flash + 2, 5), progress({0, 0, 1, 1, 2}));
    QCOMPARE(sent, QList<int>({0, 1, 1, 2}));
}

// Design note: the boot loader asking for a block the file does not have ends the update before
// anything is sent; the scripted loader would even accept the empty block.
void TestUpdateFirmware::requestPastTheEndSendsNothing()
{
    ScriptedRig rig(3, [](const QByteArray &request) -> QList<ScriptedPeer::Reply> {
        if (quint8(request.at(0)) == Sim::Wire::BootStart)
            return {};
        // Three blocks have the indexes 0 to 2, so 3 is the first one past the end. The acceptance
        // waits right behind the request, ready to mislead an update that did not check the index.
        if (quint8(request.at(2)) == CmdReboot)
            return {frame(CmdReboot, QByteArray(1, '\0')), boot(Kind::Request, 3),
                    boot(Kind::Accepted, 3)};
        if (quint8(request.at(2)) == CmdIdentify)
            return {frame(CmdIdentify, Identity)};
        return {};
    });
    QVERIFY(rig.opened);
    const QStringList log = runUpdate(rig.file(), rig.port);
    QCOMPARE(log.mid(log.size() - 5),
             QStringList({"status Flash", "max 2", "progress 0", "error Flash", "failure"}));
    QCOMPARE(rig.peer.requests().size(), 1); // the restart only
    // Nothing may be left in the write buffer either, where the peer could not have seen it.
    QCOMPARE(rig.port.bytesToWrite(), qint64(0));
    QCOMPARE(rig.port.serialPort()->baudRate(), qint32(19200));
}

// A file that did not load has no blocks: the update names the transfer and leaves the chassis
// alone.
void TestUpdateFirmware::unusableFileRestartsNothing()
{
    SimRig rig;
    QVERIFY(rig.opened);
    const FirmwareFile missing(rig.dir.filePath(QStringLiteral("missing.bsk")));
    QVERIFY(missing.hasError());
    // The transfer is named although no restart took place: there is no "status Reboot" in the
    // log.
    QCOMPARE(
        runUpdate(missing, rig.port),
        QStringList({"started", "status Flash", "max 0", "progress -1", "error Flash", "failure"}));
    // The next exchange finds the chassis as it was, not restarted.
    DeviceInfo info;
    QVERIFY(
        SerialLink(&rig.port).exchange(CmdIdentify, &info, sizeof info, SerialLink::Timeout(2000)));
    // One command in total, the one sent just above, shows that the update itself sent none.
    QCOMPARE(rig.chassis.receivedCommands(), QList<quint8>({CmdIdentify}));
    QCOMPARE(rig.chassis.rebootCount(), 0);
}

void TestUpdateFirmware::failures_data()
{
    // Each row sets a fault, the block at which it strikes and the last lines of the log it must
    // lead to. A silent chassis answers nothing at all, so its row needs no boot fault.
    QTest::addColumn<bool>("silent");
    QTest::addColumn<BootFault>("fault");
    QTest::addColumn<int>("block");
    QTest::addColumn<QStringList>("ending");

    // Both restarts fail with the same five lines, so two rows share this ending.
    const QStringList rebootFailed {"status Reboot", "max 0", "progress -1", "error Reboot",
                                    "failure"};
    QTest::newRow("restart not answered") << true << BootFault::None << 0 << rebootFailed;
    // The single "progress 0" belongs to the start of the stage; no block was asked for.
    QTest::newRow("silent after the restart")
        << false << BootFault::NoRequest << 0
        << QStringList {"max 2", "progress 0", "error Flash", "failure"};
    // Blocks 0 and 1 go through, and the update then waits in vain for a request for block 2.
    QTest::newRow("no request after block 1")
        << false << BootFault::NoRequest << 2
        << QStringList {"progress 0", "progress 1", "error Flash", "failure"};
    // The two zeros are the start of the stage and block 0. Block 1 is not reported, because
    // progress moves on only after a matching acknowledgement.
    QTest::newRow("block acknowledged with another index")
        << false << BootFault::WrongAckIndex << 1
        << QStringList {"progress 0", "progress 0", "error Flash", "failure"};
    QTest::newRow("abort") << false << BootFault::Abort << 1
                           << QStringList {"progress 0", "progress 0", "error Flash", "failure"};
    QTest::newRow("request for a block past the end")
        << false << BootFault::RequestPastEnd << 0
        << QStringList {"progress 0", "progress 0", "error Flash", "failure"};
    QTest::newRow("second restart not answered")
        << false << BootFault::RestartRefused << 0 << rebootFailed;
    // Damaged packets are passed over, so this is the one row that ends in success.
    QTest::newRow("bad CRC packets mixed in")
        << false << BootFault::BadCrc << 1 << busy("WaitForBoot") + QStringList {"success"};
}

void TestUpdateFirmware::failures()
{
    QFETCH(bool, silent);
    QFETCH(BootFault, fault);
    QFETCH(int, block);
    QFETCH(QStringList, ending);
    SimRig rig(3);
    QVERIFY(rig.opened);
    rig.chassis.setSilent(silent);
    // The fault has to be set before the update starts, as runUpdate() returns only when
    // everything is over.
    rig.chassis.setBootFault(fault, block, -1);
    const QStringList log = runUpdate(rig.file(), rig.port);
    QCOMPARE(log.first(), QStringLiteral("started"));
    // Comparing the tail lets a row list the lines that matter and leave out the common beginning.
    QCOMPARE(log.mid(log.size() - ending.size()), ending);
    // Exactly one final signal may come, whichever way the update ends.
    QCOMPARE(log.count("failure") + log.count("success"), 1);
    // Design note: wherever it stopped, the port is back at the application speed.
    QCOMPARE(rig.port.serialPort()->baudRate(), qint32(19200));
    // Even a failed update may send nothing but full blocks that exist in the file.
    for (const Sim::ReceivedMessage &packet : rig.blockPackets())
        QVERIFY(packet.blockIndex < 3 && packet.payload.size() == BlockSize);
}

void TestUpdateFirmware::firmwareThatNeverAnswers()
{
    SimRig rig(2);
    QVERIFY(rig.opened);
    rig.chassis.setBootFault(BootFault::NeverBoot, 0, -1);
    QElapsedTimer clock;
    clock.start();
    const QStringList log = runUpdate(rig.file(), rig.port);
    // Five lines: the three of the waiting stage, then the error and the failure.
    QCOMPARE(log.mid(log.size() - 5),
             busy("WaitForBoot") + QStringList({"error WaitForBoot", "failure"}));
    // Five attempts of two transmissions with 2 s deadlines, each followed by a 2.5 s pause.
    QVERIFY2(clock.elapsed() >= 32000, qPrintable(QString::number(clock.elapsed())));
    // Five attempts with two transmissions each. With the deadlines and pauses, they take 5 x (2 x
    // 2 s + 2.5 s) = 32.5 s, just above the limit checked before.
    QCOMPARE(rig.chassis.receivedCommands().count(CmdIdentify), 10);
}

// A raw TCP port, whose line speed is the server's, fails the update before it starts: no progress
// is shown for an update that never sends anything.
void TestUpdateFirmware::portWithoutSpeedSwitchNeverStarts()
{
    FirmwareFixture fixture(2);
    QVERIFY(fixture.written);
    // The system accepts the connection on the server's behalf; nothing is ever read.
    QTcpServer server;
    // Listening comes first, because the port number that goes into the address below is chosen by
    // the system at this moment.
    QVERIFY(server.listen(QHostAddress::LocalHost));
    Port port;
    port.setPortName(QStringLiteral("socket://127.0.0.1:%1").arg(server.serverPort()));
    QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.openProblem().errorText));
    QVERIFY(!port.canSwitchSpeed());
    // Not even "started" is logged, so the speed check has to come before that signal.
    QCOMPARE(runUpdate(fixture.file(), port), QStringList {"failure"});
}

QTEST_GUILESS_MAIN(TestUpdateFirmware)
#include "tst_updatefirmware.moc"
