// The program's own link against the simulator: every command of both models goes through
// SerialLink over the pseudo-terminal, so a coding mistake on either side shows here.

#include "Commands.h"
#include "DeviceConfig.h"
#include "DeviceInfo.h"
#include "Port.h"
#include "PortCatalog.h"
#include "SearchDevice.h"
#include "SerialLink.h"
#include "SimulatedChassis.h"
#include "Wire.h"

#include <QtCore/QDeadlineTimer>
#include <QtSerialPort/QSerialPort>
#include <QtTest/QtTest>
#include <cstring>

using namespace std::chrono_literals;
using Sim::ChassisSetup;
using Sim::Model;
using Sim::SimulatedChassis;
using Sim::SlotSetup;

namespace {

// Common population behind nearly every expected value in this program: the numbers compared in
// the tests come from these slots, so changing one here means changing the matching comparisons.
// Slots 3 to 15 stay as blank() leaves them, and one test relies on slot 3 having no module.
ChassisSetup setupOf(Model model)
{
    ChassisSetup setup = ChassisSetup::blank(model);
    // The Tarsel serial is read back into two bytes, so it has to fit 16 bits. The Tarsel-X value
    // needs more than 16, so a serial cut to two bytes would fail the comparison.
    setup.serialNumber = model == Model::TarselX ? 0x00C0FFEE : 0x4321;
    setup.firmwareVersion = 0x1203;
    setup.slots[0] = SlotSetup::vomarX(175250, 70, 60);
    setup.slots[1] = SlotSetup::vomar(49750, 3);
    setup.slots[2] = SlotSetup::vomarR(101700, 10, 65, 49);
    setup.slots[2].stereo = true;
    setup.controlModule = 2;
    setup.boot.bootTimeMs = 0;
    // How long the loader waits for blocks before it starts the stored firmware. It has to be long
    // enough for a test to see the loader state, and well under the 2000 ms that the identify
    // after the second restart may take.
    setup.boot.loaderWaitMs = 200;
    return setup;
}

// The program's end: a serial port set up by the link itself.
struct ProgramSide
{
    // The result goes into a flag because a QVERIFY failing in here would only leave the
    // constructor and the test would carry on. Each test therefore checks opened before it builds
    // its own SerialLink on the same port.
    explicit ProgramSide(Model model)
        : chassis(setupOf(model))
    {
        port.setPortName(chassis.slavePath());
        opened = port.open(QIODevice::ReadWrite) && SerialLink(&port).setupPort();
    }

    // Declared before the port on purpose: the chassis must exist before its path can name the
    // port, and members are destroyed in reverse, so the port goes away while the pseudo-terminal
    // is still there.
    SimulatedChassis chassis;
    Port port;
    bool opened = false;
};

// Reads `count` raw bytes through the port the way the link waits for input.
QByteArray readRaw(Port &port, int count, int timeoutMs = 2000)
{
    // One deadline covers all rounds of the loop, so input trickling in byte by byte can't stretch
    // the total wait. On expiry the result is simply shorter than count, and the caller's
    // comparison fails instead of hanging.
    const QDeadlineTimer deadline(timeoutMs);
    while (port.bytesAvailable() < count && !deadline.hasExpired())
        port.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    // Bytes beyond count stay buffered for the next read, which lets a request and an
    // acknowledgement be taken one after the other.
    return port.read(count);
}

} // namespace

// Lets Model travel through the test data table as a column type. The macro belongs at global
// scope, outside the unnamed namespace above.
Q_DECLARE_METATYPE(Sim::Model)

class TestSimRoundTrip : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void searchFindsEachModel_data();
    void searchFindsEachModel();
    void tarselCommands();
    void tarselSave();
    void tarselXReads();
    void tarselXErrorsAndLatch();
    void tarselXSettings();
    void tarselXSave();
    void tarselXRestartIntoBootLoader();
    void tarselXFirmwareUpdateSequence();
    void bothChassisSideBySide();
};

void TestSimRoundTrip::searchFindsEachModel_data()
{
    QTest::addColumn<Model>("model");
    QTest::addColumn<int>("type");
    QTest::newRow("tarsel") << Model::Tarsel << int(SearchDevice::Tarsel);
    QTest::newRow("tarsel-x") << Model::TarselX << int(SearchDevice::TarselX);
}

// The search runs directly in the test's thread, so the signal must have been emitted by the time
// run() returns; nothing here waits for it afterwards.
void TestSimRoundTrip::searchFindsEachModel()
{
    QFETCH(Model, model);
    QFETCH(int, type);
    SimulatedChassis chassis(setupOf(model));
    SearchDevice search(PortCatalog::fixed({chassis.slavePath()}));
    QSignalSpy found(&search, &SearchDevice::found);
    // A spy that failed to connect would count zero signals and look just like a search that found
    // nothing.
    QVERIFY(found.isValid());
    Port port;
    search.run(&port, std::make_shared<std::atomic_bool>(false));
    QCOMPARE(found.count(), 1);
    QCOMPARE(int(found.at(0).at(0).value<SearchDevice::DeviceType>()), type);
    // A successful search leaves the port open, so the caller can go on with the same port.
    QVERIFY(port.isOpen());
}

void TestSimRoundTrip::tarselCommands()
{
    ProgramSide side(Model::Tarsel);
    QVERIFY(side.opened);
    SerialLink link(&side.port);

    quint16 serial = 0;
    QVERIFY(link.exchange(CmdIdentify, &serial, 2, 2000ms));
    QCOMPARE(serial, quint16(0x4321));

    quint8 config[65] = {};
    // The reply is 16 slots of four bytes followed by the control module: slot 1 starts at byte 4
    // and the control module sits at byte 64.
    QVERIFY(link.exchange(CmdReadConfig, config, 65, 2000ms));
    // Slot 0 is set to 175250 kHz: byte 0 holds the whole megahertz, 0xaf = 175, and byte 2 the
    // rest in steps of 10 kHz, 0x19 = 25 for 250 kHz.
    QCOMPARE(QByteArray(reinterpret_cast<char *>(config), 4).toHex(' '), QByteArray("af 00 19 01"));
    QCOMPARE(int(config[64]), 2);

    quint8 levels[16] = {};
    QVERIFY(link.exchange(CmdReadSignalLevels, levels, 16, 2000ms));
    QCOMPARE(int(levels[1]), 3);
    // Compares the whole list, so a command received twice fails here even when each answer was
    // right.
    QCOMPARE(side.chassis.receivedCommands(),
             (QList<quint8> {CmdIdentify, CmdReadConfig, CmdReadSignalLevels}));
}

// Sends without the link's reply handling and reads the raw answer, so the frame itself is
// compared byte by byte. Starting from the chassis's own configuration keeps the other slots
// valid.
void TestSimRoundTrip::tarselSave()
{
    ProgramSide side(Model::Tarsel);
    QVERIFY(side.opened);
    SerialLink link(&side.port);
    QByteArray config = side.chassis.configBytes();
    config[4] = char(0xBF); // slot 1: 191 MHz
    // The part below one megahertz in steps of 10 kHz: 191 MHz plus 25 * 10 kHz gives the 191250
    // checked below.
    config[6] = char(25);
    QVERIFY(link.send(CmdSaveConfig, config.constData(), config.size()));
    QCOMPARE(readRaw(side.port, 4).toHex(' '), QByteArray("a5 02 00 02"));
    QCOMPARE(side.chassis.storedSlot(1).frequency, quint32(191250));

    // The forced status appears as the third byte of the answer. The last byte follows it, being
    // the sum of the two before: 02 + 00 = 02 above, 02 + 05 = 07 here.
    side.chassis.forceConfigStatus(5);
    QVERIFY(link.send(CmdSaveConfig, config.constData(), config.size()));
    QCOMPARE(readRaw(side.port, 4).toHex(' '), QByteArray("a5 02 05 07"));
}

void TestSimRoundTrip::tarselXReads()
{
    ProgramSide side(Model::TarselX);
    QVERIFY(side.opened);
    SerialLink link(&side.port);

    DeviceInfo info;
    // The reply is stored straight into the struct, so its size and field layout must match the
    // bytes on the wire. The same holds for DeviceConfig below.
    QVERIFY(link.exchange(CmdIdentify, &info, sizeof info, 2000ms));
    QCOMPARE(info.serialNumber, quint32(0x00C0FFEE));
    QCOMPARE(info.firmwareVersion, quint16(0x1203));
    QCOMPARE(info.hardwareId.model, quint16(5));
    QCOMPARE(int(info.hardwareId.revision), 1);
    QCOMPARE(int(info.hardwareId.variant), 0);

    DeviceConfig config;
    QVERIFY(link.exchange(CmdReadConfig, &config, sizeof config, 2000ms));
    QCOMPARE(config.slots[0].frequency(), quint32(175250));
    QCOMPARE(int(config.slots[0].moduleType()), 2);
    QVERIFY(config.slots[0].modulePresent());
    QCOMPARE(int(config.slots[2].moduleType()), 3);
    QCOMPARE(int(config.slots[2].moduleOptions), 10 | 0x20); // volume 10, stereo
    QVERIFY(!config.slots[3].modulePresent());
    QCOMPARE(int(config.controlModule), 2);

    quint8 thresholds[16] = {};
    QVERIFY(link.exchange(CmdReadThresholds, thresholds, 16, 2000ms));
    QCOMPARE(int(thresholds[0]), 60);
    QCOMPARE(int(thresholds[2]), 49);

    quint8 levels[16] = {};
    QVERIFY(link.exchange(CmdReadSignalLevels, levels, 16, 2000ms));
    QCOMPARE(int(levels[0]), 70);
    QCOMPARE(int(levels[2]), 65);

    quint8 radio[8] = {};
    QVERIFY(link.exchange(CmdReadRadioStatus, radio, 8, 2000ms));
    QCOMPARE(QByteArray(reinterpret_cast<char *>(radio), 8).toHex(' '),
             QByteArray("00 00 04 00 00 00 00 00"));
}

void TestSimRoundTrip::tarselXErrorsAndLatch()
{
    ProgramSide side(Model::TarselX);
    QVERIFY(side.opened);
    SerialLink link(&side.port);
    // Slot 2 has a threshold of 49, so 40 raises the low signal error and 65 ends it again. No
    // read happens in between: the chassis has to latch the dip by itself.
    side.chassis.setSignalLevel(2, 40);
    side.chassis.setSignalLevel(2, 65);
    side.chassis.setPllFailure(0, true);

    // Bit n stands for slot n. Low signal is in mask 0 and PLL failure in mask 2, with their
    // latched copies three places further on, in masks 3 and 5.
    quint16 masks[6] = {};
    QVERIFY(link.exchange(CmdReadErrors, masks, sizeof masks, 2000ms));
    QCOMPARE(masks[0], quint16(0)); // low signal is over
    QCOMPARE(masks[2], quint16(0x0001));
    QCOMPARE(masks[3], quint16(0x0004)); // but still latched
    QCOMPARE(masks[5], quint16(0x0001));

    quint8 status = 0xFF;
    QVERIFY(link.exchangeForStatus(CmdClearLatchedErrors, status, nullptr, 0, 2000ms));
    QVERIFY(link.exchange(CmdReadErrors, masks, sizeof masks, 2000ms));
    QCOMPARE(masks[3], quint16(0));
    // Clearing removes the latch of an error that is over, but the PLL failure of slot 0 still
    // lasts and so is reported as latched again.
    QCOMPARE(masks[5], quint16(0x0001));
}

void TestSimRoundTrip::tarselXSettings()
{
    ProgramSide side(Model::TarselX);
    QVERIFY(side.opened);
    SerialLink link(&side.port);

    // Byte 0 is the slot number, here 0, and the other five bytes take the SlotConfig. If that
    // struct grew beyond five bytes, the memcpy below would write past the array.
    quint8 request[6] = {0};
    SlotConfig slot;
    slot.setFrequency(543250);
    slot.setModuleType(2);
    slot.setDiagnosticOff(true);
    slot.moduleOptions = 0x01;
    std::memcpy(request + 1, &slot, sizeof slot);
    quint8 status = 0xFF;
    QVERIFY(link.exchangeForStatus(CmdSetModuleConfig, status, request, 6, 2000ms));
    QCOMPARE(int(status), 0);
    QCOMPARE(side.chassis.slot(0).frequency, quint32(543250));
    QVERIFY(side.chassis.slot(0).diagnosticOff);

    // Only the frequency differs from the accepted request, so status 2 is due to it. The exchange
    // still returns true: a refusal by the device arrives in status, not as a failed exchange.
    slot.setFrequency(30000);
    std::memcpy(request + 1, &slot, sizeof slot);
    QVERIFY(link.exchangeForStatus(CmdSetModuleConfig, status, request, 6, 2000ms));
    QCOMPARE(int(status), 2);

    const quint8 control = 1;
    QVERIFY(link.exchangeForStatus(CmdSetControlModule, status, &control, 1, 2000ms));
    QCOMPARE(int(status), 0);
    QCOMPARE(side.chassis.controlModule(), 1);

    quint8 thresholds[16];
    // Each slot gets a different value, so a shifted index would show: slot 7 must hold 30 + 7 =
    // 37.
    for (int i = 0; i < 16; ++i)
        thresholds[i] = quint8(30 + i);
    QVERIFY(link.exchangeForStatus(CmdSetThresholds, status, thresholds, 16, 2000ms));
    QCOMPARE(int(status), 0);
    QCOMPARE(int(side.chassis.threshold(7)), 37);
}

// Reads the configuration, changes two fields and writes the whole struct back, then looks at what
// the chassis has stored instead of asking over the link.
void TestSimRoundTrip::tarselXSave()
{
    ProgramSide side(Model::TarselX);
    QVERIFY(side.opened);
    SerialLink link(&side.port);
    DeviceConfig config;
    QVERIFY(link.exchange(CmdReadConfig, &config, sizeof config, 2000ms));
    config.slots[2].setFrequency(88000);
    config.controlModule = 0;
    quint8 status = 0xFF;
    QVERIFY(link.exchangeForStatus(CmdSaveConfig, status, &config, sizeof config, 2000ms));
    QCOMPARE(int(status), 0);
    QCOMPARE(side.chassis.storedSlot(2).frequency, quint32(88000));
    QCOMPARE(side.chassis.storedControlModule(), 0);

    // Slot 0 holds a module of type 2. Claiming type 3 for it gets the whole save refused with
    // status 2.
    config.slots[0].setModuleType(3);
    QVERIFY(link.exchangeForStatus(CmdSaveConfig, status, &config, sizeof config, 2000ms));
    QCOMPARE(int(status), 2);
}

void TestSimRoundTrip::tarselXRestartIntoBootLoader()
{
    ProgramSide side(Model::TarselX);
    QVERIFY(side.opened);
    SerialLink link(&side.port);
    quint8 status = 0xFF;
    QVERIFY(link.exchangeForStatus(CmdReboot, status, nullptr, 0, 2000ms));
    // The loader talks at 38400 baud, so the port has to be switched before its first request is
    // read.
    QVERIFY(link.setupBootPort());
    QCOMPARE(side.port.serialPort()->baudRate(), qint32(38400));
    QCOMPARE(readRaw(side.port, 12).left(2).toHex(' '), QByteArray("55 02"));
    // Must be reached while the loader is still waiting for blocks, 200 ms in this setup; after
    // that it moves on to the application.
    QCOMPARE(side.chassis.state(), SimulatedChassis::State::BootLoader);

    // Without blocks the loader starts the old firmware again, and the link finds it.
    QTRY_COMPARE(side.chassis.state(), SimulatedChassis::State::Application);
    // Back to the application's port settings, without which the identify below would go out at
    // the loader's speed.
    QVERIFY(link.setupPort());
    DeviceInfo info;
    QVERIFY(link.exchange(CmdIdentify, &info, sizeof info, 2000ms));
    QCOMPARE(info.firmwareVersion, quint16(0x1203));
    QCOMPARE(side.chassis.rebootCount(), 1);
}

// The update's order of exchanges: restart, blocks on request at 38400 baud, wait for the new
// firmware, restart again and wait again. Block packets are built here because the link has no
// boot loader operations of its own yet.
void TestSimRoundTrip::tarselXFirmwareUpdateSequence()
{
    ProgramSide side(Model::TarselX);
    QVERIFY(side.opened);
    // Works on a copy, so the wait and boot times from setupOf() stay. It is handed back before
    // the restart that uses it.
    Sim::BootSetup boot = side.chassis.bootSetup();
    boot.blockCount = 4;
    boot.blockSize = 264;
    boot.newFirmwareVersion = 0x1310;
    side.chassis.setBootSetup(boot);
    SerialLink link(&side.port);

    quint8 status = 0xFF;
    QVERIFY(link.exchangeForStatus(CmdReboot, status, nullptr, 0, 2000ms));
    QVERIFY(link.setupBootPort());
    // Each round is request, packet, acknowledgement. Both 12-byte messages from the loader carry
    // the block index in byte 8, which ties them to the packet sent in between.
    for (int index = 0; index < boot.blockCount; ++index) {
        const QByteArray request = readRaw(side.port, 12);
        QCOMPARE(request.left(2).toHex(' '), QByteArray("55 02"));
        QCOMPARE(int(quint8(request.at(8))), index);
        // The 264 bytes have to agree with the blockSize set above. Each block is filled with its
        // own index, so the contents differ.
        side.port.write(Sim::Wire::blockPacket(index, 8, QByteArray(264, char(index))));
        // Gets the packet out before the acknowledgement is awaited, so a stuck write fails here
        // and not as a missing answer.
        QVERIFY(side.port.waitForBytesWritten(500));
        const QByteArray ack = readRaw(side.port, 12);
        QCOMPARE(ack.left(2).toHex(' '), QByteArray("55 01"));
        QCOMPARE(int(quint8(ack.at(8))), index);
    }
    QVERIFY(link.setupPort());
    DeviceInfo info;
    QVERIFY(link.exchange(CmdIdentify, &info, sizeof info, 2000ms));
    QCOMPARE(info.firmwareVersion, quint16(0x1310));

    // The second restart: nobody sends blocks, so the loader starts the new firmware by itself
    // and the link's retransmission finds it.
    QVERIFY(link.exchangeForStatus(CmdReboot, status, nullptr, 0, 2000ms));
    QVERIFY(link.exchange(CmdIdentify, &info, sizeof info, 2000ms));
    QCOMPARE(info.firmwareVersion, quint16(0x1310));
    // Two restart commands but one flash: the second pass through the loader wrote nothing, and
    // the start of the new firmware after the blocks doesn't count as a reboot.
    QCOMPARE(side.chassis.flashCount(), 1);
    QCOMPARE(side.chassis.rebootCount(), 2);
}

// Alternates between two links in one process. The models answer with different lengths and
// serials, so an answer reaching the wrong link would fail.
void TestSimRoundTrip::bothChassisSideBySide()
{
    ProgramSide tarsel(Model::Tarsel);
    ProgramSide tarselX(Model::TarselX);
    QVERIFY(tarsel.opened);
    QVERIFY(tarselX.opened);
    SerialLink a(&tarsel.port);
    SerialLink b(&tarselX.port);
    for (int i = 0; i < 10; ++i) {
        // Fresh variables in each round, so an answer left from the previous one can't satisfy the
        // comparison.
        quint16 serial = 0;
        DeviceInfo info;
        QVERIFY(a.exchange(CmdIdentify, &serial, 2, 2000ms));
        QVERIFY(b.exchange(CmdIdentify, &info, sizeof info, 2000ms));
        QCOMPARE(serial, quint16(0x4321));
        QCOMPARE(info.serialNumber, quint32(0x00C0FFEE));
    }
}

// Provides a QCoreApplication, needed for the event handling in QTRY_COMPARE, without requiring a
// display.
QTEST_GUILESS_MAIN(TestSimRoundTrip)
#include "tst_simroundtrip.moc"
