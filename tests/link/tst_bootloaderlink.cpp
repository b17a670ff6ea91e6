/*
 * Tests the boot loader half of SerialLink over a pseudo-terminal: the CRC, the block packet
 * layout, waiting for a block request and sending a block until it is accepted. The calls block on
 * the test's own thread, so the device's answers are queued beforehand and the program's output is
 * read back afterwards. Many expected values come from the simulator's separate coder, so the two
 * implementations check each other, and a few literal values pin both down.
 */
#include "Commands.h"
#include "Port.h"
#include "PseudoTerminal.h"
#include "SerialLink.h"
#include "Wire.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtSerialPort/QSerialPort>
#include <QtTest/QtTest>

namespace Wire = Sim::Wire;
namespace Kind = Sim::Wire::BootKind;

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Packets from the boot loader, built by the simulator's own coder.
QByteArray packet(quint8 kind, quint16 value)
{
    return Wire::bootPacket(kind, value);
}

QByteArray damaged(quint8 kind, quint16 value)
{
    QByteArray bytes = packet(kind, value);
    // Byte 11 is the last of a packet's twelve and belongs to the CRC. Kind and value stay intact,
    // so only the CRC check can reject the packet.
    bytes[11] = char(bytes.at(11) ^ 0x01);
    return bytes;
}

// The program's side at boot loader speed; the test plays the boot loader on the master side,
// writing its packets before the call that reads them.
struct BootLine
{
    BootLine()
    {
        port.setPortName(pty.slavePath());
        // A QVERIFY here would merely leave the constructor, so the outcome is kept for each test
        // to verify.
        opened = port.open(QIODevice::ReadWrite) && SerialLink(&port).setupBootPort();
    }
    // Block packets the program wrote, each checked against the expected packet.
    int transmissions(const QByteArray &expected)
    {
        const QByteArray written = pty.read(1 << 16, 200);
        // With the 24-byte Block a packet has 30 bytes: 60 bytes written count as 2, while 45 give
        // -1, which no test expects. Nothing written counts as 0.
        if (written.size() % expected.size() != 0)
            return -1;
        for (int at = 0; at < written.size(); at += expected.size()) {
            if (written.mid(at, expected.size()) != expected)
                return -1;
        }
        return written.size() / expected.size();
    }

    PseudoTerminal pty;
    Port port;
    bool opened = false;
};

const QByteArray Block = QByteArray("firmware block 5").leftJustified(24, '.');
constexpr quint8 SizeCode = 4; // 24 - 8 = 16

} // namespace

class TestBootLoaderLink : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void bootCrc_data();
    void bootCrc();
    void blockPacket();
    void waitForBlockRequest_data();
    void waitForBlockRequest();
    void sendBlock_data();
    void sendBlock();
    void wrongAcknowledgementUntilDeadline();
    void deviceGoneEndsTheWaitAtOnce();
};

void TestBootLoaderLink::bootCrc_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("crc");
    QTest::newRow("abc") << QByteArray("abc") << 0x1EE4;
    QTest::newRow("nothing") << QByteArray() << 0;
    // This expectation is computed by the simulator, so the row shows that both sides agree on a
    // nine-byte input; "abc" above has a fixed value.
    QTest::newRow("request for block 0") << bytes({0x02, 0, 0, 0, 0, 0, 0, 0, 0})
                                         << int(Wire::bootCrc(bytes({2, 0, 0, 0, 0, 0, 0, 0, 0})));
}

void TestBootLoaderLink::bootCrc()
{
    QFETCH(QByteArray, data);
    QFETCH(int, crc);
    QCOMPARE(int(SerialLink::bootCrc(data.constData(), data.size())), crc);
    // Carried on over pieces, it is the CRC of the whole.
    const int half = data.size() / 2;
    // For "abc" half is 1: "a" is summed first, and its result seeds the sum over "bc". For empty
    // data both pieces have length 0 and the CRC stays 0.
    const quint16 first = SerialLink::bootCrc(data.constData(), half);
    QCOMPARE(int(SerialLink::bootCrc(data.constData() + half, data.size() - half, first)), crc);
}

void TestBootLoaderLink::blockPacket()
{
    const QByteArray bytes = SerialLink::blockPacket(5, 8, Block);
    // The last two bytes are 0x8005 sent low byte first: size code 8 in the top four bits, index 5
    // in the lower twelve.
    QCOMPARE(bytes.left(4).toHex(' '), QByteArray("55 03 05 80"));
    QCOMPARE(bytes.mid(4, Block.size()), Block);
    QCOMPARE(bytes.size(), 4 + Block.size() + 2);
    // Also covers the two closing bytes, which the checks above only count.
    QCOMPARE(bytes, Wire::blockPacket(5, 8, Block));
    // Only the low 12 bits carry the index.
    QCOMPARE(SerialLink::blockPacket(0x1FFF, 1, Block).mid(2, 2).toHex(' '), QByteArray("ff 1f"));
}

void TestBootLoaderLink::waitForBlockRequest_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("index");
    QTest::newRow("bytes 07 00 ask for block 7") << packet(Kind::Request, 0x0007) << 7;
    // 0xF007 & 0x0FFF = 7: the top four bits are not part of the index.
    QTest::newRow("bytes 07 F0 ask for block 7") << packet(Kind::Request, 0xF007) << 7;
    // The two packets carry different indexes, so the result tells which one was believed: 1 would
    // mean the damaged one.
    QTest::newRow("bad CRC skipped") << damaged(Kind::Request, 1) + packet(Kind::Request, 3) << 3;
    QTest::newRow("garbage before a request")
        << bytes({0x00, 0xA5, 0x13, 0xFF}) + packet(Kind::Request, 4) << 4;
    // A start byte of noise, or a damaged packet cut short, must not take the eleven bytes
    // behind it: the request starts among them.
    QTest::newRow("stray 0x55 before a request") << bytes({0x55}) + packet(Kind::Request, 6) << 6;
    // Five bytes remain of the damaged packet. A reader that took a full twelve from its start
    // byte would swallow the first seven bytes of the real request.
    QTest::newRow("damaged packet cut short by a request")
        << damaged(Kind::Request, 1).left(5) + packet(Kind::Request, 8) << 8;
    // An abort is passed over while waiting for a request, unlike in sendBlock(), where it ends
    // the call.
    QTest::newRow("other kinds ignored") << packet(Kind::Accepted, 1) + packet(7, 9)
            + packet(Kind::Abort, 0)
            + packet(Kind::Request, 2) << 2;
}

void TestBootLoaderLink::waitForBlockRequest()
{
    QFETCH(QByteArray, input);
    QFETCH(int, index);
    BootLine line;
    QVERIFY(line.opened);
    QVERIFY(line.pty.write(input));
    QCOMPARE(SerialLink(&line.port).waitForBlockRequest(), index);
    // The wanted request comes last in each input, so nothing may be left over for a later call to
    // read.
    QCOMPARE(line.port.bytesAvailable(), qint64(0));
}

// The expected count is one transmission plus one for each intact packet that is neither the right
// acceptance nor an abort. Damaged packets and noise cause no resend.
void TestBootLoaderLink::sendBlock_data()
{
    QTest::addColumn<QByteArray>("answers");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("transmissions");
    QTest::newRow("accepted") << packet(Kind::Accepted, 5) << true << 1;
    QTest::newRow("accepted, value with top bits") << packet(Kind::Accepted, 0x3005) << true << 1;
    QTest::newRow("bad CRC skipped")
        << damaged(Kind::Accepted, 5) + packet(Kind::Accepted, 5) << true << 1;
    QTest::newRow("stray 0x55 before the acceptance")
        << bytes({0x55}) + packet(Kind::Accepted, 5) << true << 1;
    // The acceptance of block 6 triggers the second transmission, and the acceptance of block 5
    // behind it then ends the call.
    QTest::newRow("other index: sent again")
        << packet(Kind::Accepted, 6) + packet(Kind::Accepted, 5) << true << 2;
    QTest::newRow("request: sent again")
        << packet(Kind::Request, 5) + packet(Kind::Accepted, 5) << true << 2;
    QTest::newRow("unknown kind: sent again")
        << packet(9, 5) + packet(Kind::Accepted, 5) << true << 2;
    // The acceptance queued behind the abort must not rescue the block: the result is false after
    // a single transmission.
    QTest::newRow("abort ends at once")
        << packet(Kind::Abort, 5) + packet(Kind::Accepted, 5) << false << 1;
}

void TestBootLoaderLink::sendBlock()
{
    QFETCH(QByteArray, answers);
    QFETCH(bool, accepted);
    QFETCH(int, transmissions);
    BootLine line;
    QVERIFY(line.opened);
    // All answers are queued before the call, so even a resend finds its answer waiting and the
    // time limit below can be tight.
    QVERIFY(line.pty.write(answers));
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(SerialLink(&line.port).sendBlock(5, SizeCode, Block), accepted);
    QVERIFY2(clock.elapsed() < 2000, "answered without waiting out the deadline");
    QCOMPARE(line.transmissions(SerialLink::blockPacket(5, SizeCode, Block)), transmissions);
}

void TestBootLoaderLink::wrongAcknowledgementUntilDeadline()
{
    BootLine line;
    QVERIFY(line.opened);
    QVERIFY(line.pty.write(packet(Kind::Accepted, 6) + packet(Kind::Accepted, 4)));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!SerialLink(&line.port).sendBlock(5, SizeCode, Block));
    // One deadline for the block, resends included.
    QVERIFY2(clock.elapsed() >= BootLoader::AcceptTimeoutMs - 100,
             qPrintable(QString::number(clock.elapsed())));
    QVERIFY(clock.elapsed() < BootLoader::AcceptTimeoutMs + 1500);
    // The first transmission plus one for each of the two wrong acknowledgements. The silence that
    // follows, up to the deadline, brings no further resend.
    QCOMPARE(line.transmissions(SerialLink::blockPacket(5, SizeCode, Block)), 3);
}

void TestBootLoaderLink::deviceGoneEndsTheWaitAtOnce()
{
    BootLine line;
    QVERIFY(line.opened);
    // Closing the master side plays the device going away; the program's port itself is still
    // open.
    line.pty.closeMaster();
    QElapsedTimer clock;
    clock.start();
    SerialLink link(&line.port);
    QCOMPARE(link.waitForBlockRequest(), -1);
    SerialLink::BootPacket packet;
    // A second wait on the same dead line must end early too. Its own deadline is 3000 ms, so
    // sitting it out would break the 2000 ms limit below.
    QVERIFY(!link.readBootPacket(QDeadlineTimer(3000), packet));
    QVERIFY2(clock.elapsed() < 2000, "a device that went away ends the wait");
}

QTEST_GUILESS_MAIN(TestBootLoaderLink)
#include "tst_bootloaderlink.moc"
