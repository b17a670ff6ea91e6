/*
 * Plays the flashing program against a simulated chassis and checks the boot loader's side of the
 * exchange, both on the serial line and through the chassis' own counters. Flash owns the chassis
 * and the port: restart() sends the reboot frame, next() decodes one loader packet and send()
 * delivers one block. A transfer runs as request, block, acknowledgement for each index, and the
 * packets must be read in that order because unread ones stay queued in the port. Faults are set
 * on the chassis before the restart they are to disturb, and the outcome is polled from the
 * chassis' state.
 */
#include "FirmwareImage.h"
#include "SimPort.h"
#include "SimulatedChassis.h"
#include "Wire.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace Sim;
using BootFault = SimulatedChassis::BootFault;
namespace Kind = Sim::Wire::BootKind;

namespace {

constexpr int Blocks = 3;
constexpr int BlockSize = 16; // size code 3

ChassisSetup loaderSetup()
{
    ChassisSetup setup = ChassisSetup::blank(Model::TarselX);
    // Differs from newFirmwareVersion, so the version reported after a flash tells which firmware
    // was started.
    setup.firmwareVersion = 0x1203;
    setup.slots[0] = SlotSetup::vomarX(175250);
    setup.boot.blockCount = Blocks;
    setup.boot.blockSize = BlockSize;
    setup.boot.newFirmwareVersion = 0x1400;
    setup.boot.bootTimeMs = 0;
    // Short enough that a loader giving up, or repeating its request, falls well inside the 2 s
    // next() waits by default and the 5 s QTRY_COMPARE polls.
    setup.boot.loaderWaitMs = 300;
    return setup;
}

// Fills each block with its own letter, 'A' for block 0, 'B' for 1 and 'C' for 2, so that a
// payload recorded under the wrong index would not compare equal.
QByteArray block(int index)
{
    return QByteArray(BlockSize, char('A' + index));
}

// One decoded loader packet. The defaults mean that nothing usable was read: -1 cannot come out of
// the unsigned decoding in next(), and intact stays false, so is() rejects such a packet.
struct Packet
{
    int kind = -1;
    int value = -1;
    bool intact = false;
};

// The program's side of a flash: restarts the chassis and speaks the boot loader's packets.
struct Flash
{
    explicit Flash(const ChassisSetup &setup = loaderSetup())
        : chassis(setup)
        , port(chassis.slavePath())
    { }

    // Asks for a restart and accepts only the full five-byte reply with status 0. A failed write
    // or a timeout gives a shorter array, which compares unequal and returns false.
    bool restart()
    {
        return port.ask(Wire::frame(Wire::Command::Reboot), 5)
            == Wire::frame(Wire::Command::Reboot, QByteArray(1, '\0'));
    }

    // Reads exactly one packet's worth of bytes. A timeout or a wrong start byte returns the
    // default Packet, while a checksum mismatch still fills in kind and value, so a test can look
    // at a damaged packet.
    Packet next(int timeoutMs = 2000)
    {
        const QByteArray bytes = port.read(Wire::BootPacketSize, timeoutMs);
        Packet packet;
        if (bytes.size() != Wire::BootPacketSize || quint8(bytes.at(0)) != Wire::BootStart)
            return packet;
        packet.kind = quint8(bytes.at(1));
        // Low byte first, and only the lower 12 bits count: bytes 02 00 give 2. The quint8 casts
        // keep a byte of 0x80 or more from being sign-extended.
        packet.value = (quint8(bytes.at(8)) | (quint8(bytes.at(9)) << 8)) & 0x0FFF;
        // The checksum covers bytes 1 to 9, not the start byte, and arrives low byte first, so a
        // trailing e3 60 is 0x60E3.
        packet.intact = Wire::bootCrc(bytes.mid(1, 9))
            == quint16(quint8(bytes.at(10)) | (quint8(bytes.at(11)) << 8));
        return packet;
    }

    // Reports only that the bytes went out. Whether the loader took the block shows in its next
    // packet.
    bool send(int index, int sizeCode = Wire::sizeCodeFor(BlockSize))
    {
        return port.write(Wire::blockPacket(index, sizeCode, block(index)));
    }

    // Must stay declared before port: the port opens the chassis' slave path while being
    // constructed, and destruction in reverse order closes the port before the chassis goes.
    SimulatedChassis chassis;
    SimPort port;
};

// Includes the checksum, so a packet with the right kind and value but damaged bytes does not
// match.
bool is(const Packet &packet, int kind, int value)
{
    return packet.intact && packet.kind == kind && packet.value == value;
}

} // namespace

// Holds no state of its own; the tests build a fresh chassis each time and do not depend on the
// order they run in. A slot ending in _data supplies the rows for the slot of the same name.
class TestSimBootLoader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstRequestIsBlockZero();
    void fullTransferBootsNewFirmware();
    void damagedBlockIsRequestedAgain_data();
    void damagedBlockIsRequestedAgain();
    void repeatedBlockIsAcknowledgedAgain();
    void noBlockBootsOldFirmware();
    void partialTransferHoldsTheLoader();
    void abortFault();
    void badCrcFault();
    void wrongAcknowledgementFault();
    void requestPastTheEndFault();
    void neverBootFault();
    void noRequestFault_data();
    void noRequestFault();
    void restartRefusedAfterFlash();
    void expectsFirmwareFile();
    void rejectsBrokenFirmwareFile();
};

void TestSimBootLoader::firstRequestIsBlockZero()
{
    Flash flash;
    QVERIFY(flash.restart());
    // Read raw instead of through next(), so the layout is compared with literal bytes and does
    // not lean on the decoding above.
    const QByteArray request = flash.port.read(12);
    QCOMPARE(request.toHex(' '), QByteArray("55 02 00 00 00 00 00 00 00 00 e3 60"));
    QCOMPARE(flash.chassis.state(), SimulatedChassis::State::BootLoader);
}

void TestSimBootLoader::fullTransferBootsNewFirmware()
{
    Flash flash;
    QVERIFY(flash.restart());
    for (int i = 0; i < Blocks; ++i) {
        QVERIFY(is(flash.next(), Kind::Request, i));
        QVERIFY(flash.send(i));
        QVERIFY(is(flash.next(), Kind::Accepted, i));
    }
    // The last acknowledgement is sent before the new firmware runs, so the state has to be polled
    // rather than compared once.
    QTRY_COMPARE(flash.chassis.state(), SimulatedChassis::State::Application);
    QCOMPARE(flash.chassis.flashCount(), 1);
    QCOMPARE(flash.chassis.blocksAccepted(), Blocks);
    const QByteArray identity = flash.port.ask(Wire::frame(Wire::Command::Identify), 14);
    // Skips three header bytes (start, length, command) and the four-byte serial number; the
    // version follows low byte first, so 00 14 is 0x1400.
    QCOMPARE(identity.mid(3 + 4, 2).toHex(' '), QByteArray("00 14"));
    QCOMPARE(flash.chassis.firmwareVersion(), quint16(0x1400));

    const QList<ReceivedMessage> record = flash.chassis.received();
    // The restart frame, three block packets and the identification request: five messages, with
    // the blocks at positions 1 to 3.
    QCOMPARE(record.size(), 1 + Blocks + 1);
    for (int i = 0; i < Blocks; ++i) {
        const ReceivedMessage &m = record.at(1 + i);
        QCOMPARE(m.kind, ReceivedMessage::BlockPacket);
        QCOMPARE(m.blockIndex, i);
        QCOMPARE(m.sizeCode, 3);
        QCOMPARE(m.payload, block(i));
        QVERIFY(m.intact);
    }
}

// Each row is something the loader must not accept as block 0. The first flips one bit after the
// checksum was computed; the others carry a valid checksum but the wrong size code or index, the
// last one behind three stray bytes.
void TestSimBootLoader::damagedBlockIsRequestedAgain_data()
{
    QTest::addColumn<QByteArray>("packet");
    QByteArray badCrc = Wire::blockPacket(0, 3, block(0));
    badCrc[5] = char(badCrc.at(5) ^ 0x01);
    QTest::newRow("bad crc") << badCrc;
    QTest::newRow("wrong size code") << Wire::blockPacket(0, 4, block(0));
    QTest::newRow("block not requested yet") << Wire::blockPacket(1, 3, block(1));
    QTest::newRow("noise before a packet")
        << QByteArray("\x00\x13\xA5", 3) + Wire::blockPacket(2, 3, block(2));
}

void TestSimBootLoader::damagedBlockIsRequestedAgain()
{
    QFETCH(QByteArray, packet);
    Flash flash;
    QVERIFY(flash.restart());
    QVERIFY(is(flash.next(), Kind::Request, 0));
    QVERIFY(flash.port.write(packet));
    // The loader answers a bad packet by asking for the same block again, and the good block 0
    // sent afterwards is still accepted.
    QVERIFY(is(flash.next(), Kind::Request, 0));
    QCOMPARE(flash.chassis.blocksAccepted(), 0);
    QVERIFY(flash.send(0));
    QVERIFY(is(flash.next(), Kind::Accepted, 0));
}

// Covers a program that missed an acknowledgement and sends the block again. The loader is already
// asking for block 1, yet it acknowledges block 0 once more without counting it twice.
void TestSimBootLoader::repeatedBlockIsAcknowledgedAgain()
{
    Flash flash;
    QVERIFY(flash.restart());
    QVERIFY(is(flash.next(), Kind::Request, 0));
    QVERIFY(flash.send(0));
    QVERIFY(is(flash.next(), Kind::Accepted, 0));
    QVERIFY(is(flash.next(), Kind::Request, 1));
    QVERIFY(flash.send(0));
    QVERIFY(is(flash.next(), Kind::Accepted, 0));
    QCOMPARE(flash.chassis.blocksAccepted(), 1);
}

void TestSimBootLoader::noBlockBootsOldFirmware()
{
    Flash flash;
    QVERIFY(flash.restart());
    QVERIFY(is(flash.next(), Kind::Request, 0));
    QTRY_COMPARE(flash.chassis.state(), SimulatedChassis::State::Application);
    QCOMPARE(flash.chassis.flashCount(), 0);
    // One restart in all: giving up starts the old firmware without counting as another reboot.
    QCOMPARE(flash.chassis.rebootCount(), 1);
    QCOMPARE(flash.port.ask(Wire::frame(Wire::Command::Identify), 14).mid(7, 2).toHex(' '),
             QByteArray("03 12"));
}

// With the old firmware half overwritten the loader keeps asking, through a power cycle, until
// a transfer completes.
void TestSimBootLoader::partialTransferHoldsTheLoader()
{
    ChassisSetup setup = loaderSetup();
    setup.boot.holdsPartialTransfer = true;
    Flash flash(setup);
    QVERIFY(flash.restart());
    QVERIFY(is(flash.next(), Kind::Request, 0));
    QVERIFY(flash.send(0));
    QVERIFY(is(flash.next(), Kind::Accepted, 0));
    QVERIFY(is(flash.next(), Kind::Request, 1));
    // Nothing comes: the same request again after each wait, never the old firmware.
    QVERIFY(is(flash.next(), Kind::Request, 1));
    QVERIFY(is(flash.next(), Kind::Request, 1));
    QCOMPARE(flash.chassis.state(), SimulatedChassis::State::BootLoader);

    flash.chassis.powerCycle();
    // A request that was on its way before the power went is still read first.
    Packet packet = flash.next();
    // Drains leftover requests for block 1. The loop ends at the first different packet or at a
    // timeout, whose default Packet then fails the check that follows.
    while (is(packet, Kind::Request, 1))
        packet = flash.next();
    QVERIFY(is(packet, Kind::Request, 0));
    QCOMPARE(flash.chassis.state(), SimulatedChassis::State::BootLoader);
    for (int i = 0; i < Blocks; ++i) {
        // The request for block 0 was already taken by the loop above, so only the later ones are
        // read here.
        if (i > 0)
            QVERIFY(is(flash.next(), Kind::Request, i));
        QVERIFY(flash.send(i));
        QVERIFY(is(flash.next(), Kind::Accepted, i));
    }
    QTRY_COMPARE(flash.chassis.state(), SimulatedChassis::State::Application);
    QCOMPARE(flash.chassis.firmwareVersion(), quint16(0x1400));

    // Complete again: a later restart without blocks gives up as before.
    QVERIFY(flash.restart());
    QVERIFY(is(flash.next(), Kind::Request, 0));
    QTRY_COMPARE(flash.chassis.state(), SimulatedChassis::State::Application);
}

void TestSimBootLoader::abortFault()
{
    Flash flash;
    // The second argument is the block the fault strikes at: block 0 goes through normally and
    // block 1 is answered with an abort.
    flash.chassis.setBootFault(BootFault::Abort, 1);
    QVERIFY(flash.restart());
    QVERIFY(is(flash.next(), Kind::Request, 0));
    QVERIFY(flash.send(0));
    QVERIFY(is(flash.next(), Kind::Accepted, 0));
    QVERIFY(is(flash.next(), Kind::Request, 1));
    QVERIFY(flash.send(1));
    QVERIFY(is(flash.next(), Kind::Abort, 1));
    QTRY_COMPARE(flash.chassis.state(), SimulatedChassis::State::Application);
    QCOMPARE(flash.chassis.flashCount(), 0);
    QCOMPARE(flash.chassis.firmwareVersion(), quint16(0x1203));
}

void TestSimBootLoader::badCrcFault()
{
    Flash flash;
    // Two damaged packets starting at block 0. They turn out to be the first request and the first
    // acknowledgement, each followed by a whole copy.
    flash.chassis.setBootFault(BootFault::BadCrc, 0, 2);
    QVERIFY(flash.restart());
    const Packet broken = flash.next();
    // The kind is still readable, so the damage does not touch that byte.
    QCOMPARE(broken.kind, int(Kind::Request));
    QVERIFY(!broken.intact);
    QVERIFY(is(flash.next(), Kind::Request, 0));
    QVERIFY(flash.send(0));
    QVERIFY(!flash.next().intact);
    QVERIFY(is(flash.next(), Kind::Accepted, 0));
    // Two broken packets were asked for; the next ones are whole.
    QVERIFY(is(flash.next(), Kind::Request, 1));
}

// The acknowledgement for block 0 names block 1, and the loader does not count the block. Sending
// it again straight away, without a new request, gets the right index because the fault was set
// for one packet.
void TestSimBootLoader::wrongAcknowledgementFault()
{
    Flash flash;
    flash.chassis.setBootFault(BootFault::WrongAckIndex, 0, 1);
    QVERIFY(flash.restart());
    QVERIFY(is(flash.next(), Kind::Request, 0));
    QVERIFY(flash.send(0));
    QVERIFY(is(flash.next(), Kind::Accepted, 1));
    QCOMPARE(flash.chassis.blocksAccepted(), 0);
    QVERIFY(flash.send(0));
    QVERIFY(is(flash.next(), Kind::Accepted, 0));
    QCOMPARE(flash.chassis.blocksAccepted(), 1);
}

void TestSimBootLoader::requestPastTheEndFault()
{
    Flash flash;
    flash.chassis.setBootFault(BootFault::RequestPastEnd, 0);
    QVERIFY(flash.restart());
    QVERIFY(is(flash.next(), Kind::Request, 0));
    QVERIFY(flash.send(0));
    QVERIFY(is(flash.next(), Kind::Accepted, 0));
    // Valid indices run from 0 to 2, so a request for 3 is the first one past the end.
    QVERIFY(is(flash.next(), Kind::Request, Blocks));
    // Nobody can send that block: the loader gives up and keeps the old firmware.
    QTRY_COMPARE(flash.chassis.state(), SimulatedChassis::State::Application);
    QCOMPARE(flash.chassis.firmwareVersion(), quint16(0x1203));
}

void TestSimBootLoader::neverBootFault()
{
    Flash flash;
    flash.chassis.setBootFault(BootFault::NeverBoot);
    QVERIFY(flash.restart());
    for (int i = 0; i < Blocks; ++i) {
        QVERIFY(is(flash.next(), Kind::Request, i));
        QVERIFY(flash.send(i));
        QVERIFY(is(flash.next(), Kind::Accepted, i));
    }
    // The flash itself is complete and counted; only the start of the new firmware is held back.
    QCOMPARE(flash.chassis.flashCount(), 1);
    QCOMPARE(flash.chassis.state(), SimulatedChassis::State::Booting);
    QVERIFY(flash.port.write(Wire::frame(Wire::Command::Identify)));
    // Waiting for the fifth message makes sure the chassis has read the request before its state
    // is checked again.
    QTRY_COMPARE(flash.chassis.receivedCount(), 1 + Blocks + 1);
    QCOMPARE(flash.chassis.state(), SimulatedChassis::State::Booting);
    // Clearing the fault is enough for the pending start to go ahead, with no further restart.
    flash.chassis.clearFaults();
    QTRY_COMPARE(flash.chassis.state(), SimulatedChassis::State::Application);
    QCOMPARE(flash.port.ask(Wire::frame(Wire::Command::Identify), 14).size(), 14);
}

void TestSimBootLoader::noRequestFault_data()
{
    QTest::addColumn<int>("block");
    QTest::newRow("silent after the restart") << 0;
    QTest::newRow("no request after the first block") << 1;
}

// The number of the silent block is also the number of blocks transferred first: row 0 skips the
// loop, row 1 sends block 0. The local name hides the block() function here, but send() still uses
// it.
void TestSimBootLoader::noRequestFault()
{
    QFETCH(int, block);
    Flash flash;
    flash.chassis.setBootFault(BootFault::NoRequest, block);
    QVERIFY(flash.restart());
    for (int i = 0; i < block; ++i) {
        QVERIFY(is(flash.next(), Kind::Request, i));
        QVERIFY(flash.send(i));
        QVERIFY(is(flash.next(), Kind::Accepted, i));
    }
    // -1 means no packet at all. The 500 ms outlast the loader's 300 ms wait, so a late repeat
    // would be caught too.
    QCOMPARE(flash.next(500).kind, -1);
    // The loader still gives up after its wait and starts the old firmware.
    QTRY_COMPARE(flash.chassis.state(), SimulatedChassis::State::Application);
    QCOMPARE(flash.chassis.firmwareVersion(), quint16(0x1203));
}

void TestSimBootLoader::restartRefusedAfterFlash()
{
    Flash flash;
    // Set before the first restart, which is still granted; the refusal begins only after a
    // completed flash.
    flash.chassis.setBootFault(BootFault::RestartRefused);
    QVERIFY(flash.restart());
    for (int i = 0; i < Blocks; ++i) {
        QVERIFY(is(flash.next(), Kind::Request, i));
        QVERIFY(flash.send(i));
        QVERIFY(is(flash.next(), Kind::Accepted, i));
    }
    QTRY_COMPARE(flash.chassis.state(), SimulatedChassis::State::Application);
    QCOMPARE(flash.port.ask(Wire::frame(Wire::Command::Identify), 14).size(), 14);
    // A refusal is silence, not an error status, hence the empty reply and the shorter timeout.
    QVERIFY(flash.port.ask(Wire::frame(Wire::Command::Reboot), 5, 500).isEmpty());
    QCOMPARE(flash.chassis.rebootCount(), 1);
    QCOMPARE(flash.chassis.state(), SimulatedChassis::State::Application);
}

void TestSimBootLoader::expectsFirmwareFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FirmwareImage image = FirmwareImage::generate(2, 40, 0x1501);
    // A second, lower version in the file must not replace 0x1501 as the one expected after the
    // flash.
    image.versions << 0x1410;
    const QString path = dir.filePath(QStringLiteral("new.bsk"));
    QVERIFY(image.write(path));

    Flash flash;
    QString error;
    QVERIFY2(flash.chassis.expectFirmware(path, &error), qPrintable(error));
    // The file's two blocks of 40 bytes override the three blocks of 16 from loaderSetup().
    QCOMPARE(flash.chassis.bootSetup().blockCount, 2);
    QCOMPARE(flash.chassis.bootSetup().blockSize, 40);
    QCOMPARE(flash.chassis.bootSetup().newFirmwareVersion, quint16(0x1501));
    QVERIFY(flash.restart());
    for (int i = 0; i < 2; ++i) {
        QVERIFY(is(flash.next(), Kind::Request, i));
        // Built from the image, because send() would produce the 16-byte letter blocks.
        QVERIFY(flash.port.write(Wire::blockPacket(i, image.sizeCode(), image.blocks.at(i))));
        QVERIFY(is(flash.next(), Kind::Accepted, i));
    }
    QTRY_COMPARE(flash.chassis.state(), SimulatedChassis::State::Application);
    QCOMPARE(flash.chassis.firmwareVersion(), quint16(0x1501));
}

void TestSimBootLoader::rejectsBrokenFirmwareFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("broken.bsk"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // One byte short at the end is enough to make the file invalid.
    file.write(FirmwareImage::generate(2, 40, 0x1501).toBytes().chopped(1));
    // Closing flushes QFile's buffer, so the chassis reads the complete shortened file.
    file.close();
    SimulatedChassis chassis(loaderSetup());
    QString error;
    QVERIFY(!chassis.expectFirmware(path, &error));
    QVERIFY2(error.startsWith(path), qPrintable(error));
    // A rejected file leaves the earlier boot setup as it was.
    QCOMPARE(chassis.bootSetup().blockCount, Blocks);
}

QTEST_GUILESS_MAIN(TestSimBootLoader)
#include "tst_simbootloader.moc"
