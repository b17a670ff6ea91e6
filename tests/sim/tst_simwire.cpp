/*
 * Checks the byte layouts the simulator speaks against bytes written out by hand: the A5 frames,
 * the 55 boot packets, the slot records of both models and the firmware file. Most tests come as a
 * pair, a _data function that fills the rows and a test that runs once for each row. Encoders are
 * compared with fixed bytes, and the slot and firmware tests also decode, so that an error made
 * alike in both directions still shows. Nothing is shared between the tests, so their order does
 * not matter.
 */
#include "FirmwareImage.h"
#include "SlotRecord.h"
#include "Wire.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

// Lets SlotSetup travel through the test tables as a column type. The macro has to stand outside
// any namespace and ahead of the first use of the type in addColumn or QFETCH.
Q_DECLARE_METATYPE(Sim::SlotSetup)

using namespace Sim;

namespace {

// Takes ints so that values above 0x7F can be listed without a narrowing error; each is cut to one
// byte.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

} // namespace

class TestSimWire : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void frame_data();
    void frame();
    void takeFrame_data();
    void takeFrame();
    void bootCrc_data();
    void bootCrc();
    void bootCrcCarriesOverPieces();
    void blockPacketStart();
    void bootPacketLayout();
    void sizeCode_data();
    void sizeCode();
    void tarselXSlot_data();
    void tarselXSlot();
    void tarselSlot_data();
    void tarselSlot();
    void tarselSlotDecodes();
    void firmwareFileRoundTrip();
    void firmwareVersionRule_data();
    void firmwareVersionRule();
    void firmwareFileRejected_data();
    void firmwareFileRejected();
};

// A frame is 0xA5, a length of data size plus 2, the command, the data and a checksum. The
// checksum adds up everything between the start byte and itself: for slot 3, 0x03 + 0x07 + 0x03 =
// 0x0D.
void TestSimWire::frame_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("identify request") << 4 << QByteArray() << bytes({0xA5, 0x02, 0x04, 0x06});
    QTest::newRow("control module slot 3")
        << 7 << bytes({0x03}) << bytes({0xA5, 0x03, 0x07, 0x03, 0x0D});
    QTest::newRow("tarsel save stored") << 0 << QByteArray() << bytes({0xA5, 0x02, 0x00, 0x02});
    QTest::newRow("tarsel save corruption") << 5 << QByteArray() << bytes({0xA5, 0x02, 0x05, 0x07});
    // 81 data bytes give the length 83, or 0x53. The sum is 0x53 + 0x02 + 81 * 255 = 20740, and
    // its low byte, 0x04, is the checksum.
    QByteArray full(81, char(0xFF));
    QByteArray expected = bytes({0xA5, 0x53, 0x02}) + full;
    expected.append(char((0x53 + 0x02 + 81 * 0xFF) & 0xFF));
    QTest::newRow("checksum wraps modulo 256") << 2 << full << expected;
}

void TestSimWire::frame()
{
    QFETCH(int, command);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, expected);
    QCOMPARE(Wire::frame(quint8(command), data).toHex(' '), expected.toHex(' '));
}

// Each row lists the results of successive calls on one buffer, then the number of bytes left in
// it. Two garbage bytes go in a single skip. After a bad length, two skips take off A5 and 01 and
// leave the next A5 to start a frame. An incomplete frame stays whole: length 3 means five bytes
// in all, so three have to wait.
void TestSimWire::takeFrame_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QList<int>>("takes");
    QTest::addColumn<int>("left");
    const int need = int(Wire::Take::NeedMore);
    const int skip = int(Wire::Take::Skipped);
    const int got = int(Wire::Take::Frame);
    QTest::newRow("whole frame") << bytes({0xA5, 0x02, 0x04, 0x06}) << QList<int> {got, need} << 0;
    QTest::newRow("garbage before a frame")
        << bytes({0x00, 0x13, 0xA5, 0x02, 0x04, 0x06}) << QList<int> {skip, got, need} << 0;
    QTest::newRow("length below 2 is skipped")
        << bytes({0xA5, 0x01, 0xA5, 0x02, 0x04, 0x06}) << QList<int> {skip, skip, got, need} << 0;
    QTest::newRow("truncated frame waits") << bytes({0xA5, 0x03, 0x07}) << QList<int> {need} << 3;
    QTest::newRow("lone start byte waits") << bytes({0xA5}) << QList<int> {need} << 1;
}

// takeFrame removes what it has dealt with from input, so the same buffer goes into every call.
void TestSimWire::takeFrame()
{
    QFETCH(QByteArray, input);
    QFETCH(QList<int>, takes);
    QFETCH(int, left);
    for (const int expected : takes) {
        Wire::DecodedFrame frame;
        QCOMPARE(int(Wire::takeFrame(input, frame)), expected);
        if (expected == int(Wire::Take::Frame)) {
            // These values are fixed for every row: a row holding a frame other than the empty
            // command 4 would need columns of its own.
            QCOMPARE(int(frame.command), 4);
            QVERIFY(frame.data.isEmpty());
            QVERIFY(frame.intact);
        }
    }
    QCOMPARE(input.size(), left);
}

// No input and a single zero byte both give 0, which rules out a preset register or a final
// inversion that would show in these results.
void TestSimWire::bootCrc_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("crc");
    QTest::newRow("abc") << QByteArray("abc") << 0x1EE4;
    QTest::newRow("nothing") << QByteArray() << 0;
    QTest::newRow("one zero byte") << bytes({0x00}) << 0;
    QTest::newRow("single top bit") << bytes({0x80}) << 0x80;
}

void TestSimWire::bootCrc()
{
    QFETCH(QByteArray, input);
    QFETCH(int, crc);
    QCOMPARE(int(Wire::bootCrc(input)), crc);
}

// The result of one piece is handed in as the start value for the next, here split after nine
// bytes, and must equal the CRC over the whole text.
void TestSimWire::bootCrcCarriesOverPieces()
{
    const QByteArray whole("the boot loader's register carries on");
    QCOMPARE(Wire::bootCrc(whole.mid(9), Wire::bootCrc(whole.left(9))), Wire::bootCrc(whole));
}

// The third byte is the block number, 5, and the fourth holds the size code in its upper half: 8
// becomes 0x80.
void TestSimWire::blockPacketStart()
{
    const QByteArray block(264, char(0x5A));
    const QByteArray packet = Wire::blockPacket(5, 8, block);
    QCOMPARE(packet.left(4).toHex(' '), QByteArray("55 03 05 80"));
    QCOMPARE(packet.size(), 4 + 264 + 2);
    // The CRC leaves out the start byte 0x55 and covers the other three header bytes and the
    // block. It follows with the low byte first, at 268 and 269.
    const quint16 crc = Wire::bootCrc(packet.mid(1, 3 + 264));
    QCOMPARE(quint8(packet.at(268)), quint8(crc & 0xFF));
    QCOMPARE(quint8(packet.at(269)), quint8(crc >> 8));
}

// A boot packet has a fixed size of 12 bytes. The 7 passed in lands at index 8, and the CRC over
// indexes 1 to 9 closes the packet, low byte first.
void TestSimWire::bootPacketLayout()
{
    const QByteArray packet = Wire::bootPacket(Wire::BootKind::Request, 7);
    QCOMPARE(packet.size(), 12);
    QCOMPARE(packet.left(10).toHex(' '), QByteArray("55 02 00 00 00 00 00 00 07 00"));
    const quint16 crc = Wire::bootCrc(packet.mid(1, 9));
    QCOMPARE(int(quint8(packet.at(10)) | (quint8(packet.at(11)) << 8)), int(crc));
}

// The rows fit a block size of 8 plus a power of two, with the exponent as the code: 264 = 8 + 256
// gives 8, and 136 = 8 + 128 gives 7. Sizes in between round down, so 11 gives 1 like 10, and
// anything too small gives 0.
void TestSimWire::sizeCode_data()
{
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<int>("code");
    QTest::newRow("264") << 264 << 8;
    QTest::newRow("136") << 136 << 7;
    QTest::newRow("11") << 11 << 1;
    QTest::newRow("10") << 10 << 1;
    QTest::newRow("9") << 9 << 0;
    QTest::newRow("1") << 1 << 0;
}

void TestSimWire::sizeCode()
{
    QFETCH(int, blockSize);
    QFETCH(int, code);
    QCOMPARE(Wire::sizeCodeFor(blockSize), code);
}

// The frequency in kHz fills the low 20 bits, lowest byte first: 175250 is 0x2AC92, hence 92 AC
// and the low half of 12. The upper half of that third byte changes with the module type.
void TestSimWire::tarselXSlot_data()
{
    QTest::addColumn<SlotSetup>("slot");
    QTest::addColumn<bool>("lowSignal");
    QTest::addColumn<QByteArray>("expected");
    SlotSetup vomar = SlotSetup::vomar(175250);
    QTest::newRow("vomar 175250 kHz, diagnostics on")
        << vomar << false << bytes({0x92, 0xAC, 0x12, 0x02, 0x00});
    // The same slot is changed step by step: switching diagnostics off turns the fourth byte from
    // 02 into 03, and a low signal then adds 0x20. The rows keep copies, so later changes do not
    // reach them.
    vomar.diagnosticOff = true;
    QTest::newRow("diagnostics off") << vomar << false << bytes({0x92, 0xAC, 0x12, 0x03, 0x00});
    QTest::newRow("low signal bit 29") << vomar << true << bytes({0x92, 0xAC, 0x12, 0x23, 0x00});
    SlotSetup radio = SlotSetup::vomarR(101700, 10);
    radio.rds = true;
    radio.pllFailure = true;
    radio.notResponding = true;
    QTest::newRow("vomar-r: volume, rds, pll, not responding")
        << radio << false << bytes({0x44, 0x8D, 0x31, 0x12, 0x9A});
    SlotSetup empty;
    empty.frequency = 48000;
    QTest::newRow("empty slot keeps its frequency")
        << empty << false << bytes({0x80, 0xBB, 0x00, 0x00, 0x00});
}

// The low signal is passed beside the slot, not as part of it. On the way back, the options in
// ReportedOptions are masked out, because decodeX does not return them.
void TestSimWire::tarselXSlot()
{
    QFETCH(SlotSetup, slot);
    QFETCH(bool, lowSignal);
    QFETCH(QByteArray, expected);
    QCOMPARE(SlotRecord::encodeX(slot, lowSignal).toHex(' '), expected.toHex(' '));
    const SlotRecord::RequestedX back = SlotRecord::decodeX(expected, 0);
    QCOMPARE(back.frequency, slot.frequency);
    QCOMPARE(back.type, slot.type);
    QCOMPARE(back.diagnosticOff, slot.diagnosticOff);
    QCOMPARE(int(back.options), int(slot.options & ~SlotRecord::ReportedOptions));
}

// The first byte holds whole MHz and the third the remaining kHz in tens: 175250 gives 0xAF (175)
// and 0x19 (25). For 47999 the third byte is 99, so the last 9 is lost. In the fourth byte, 0x01
// marks a present module and 0x04 diagnostics off.
void TestSimWire::tarselSlot_data()
{
    QTest::addColumn<SlotSetup>("slot");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("present, diagnostics on")
        << SlotSetup::vomar(175250) << bytes({0xAF, 0x00, 0x19, 0x01});
    SlotSetup off = SlotSetup::vomar(175250);
    off.diagnosticOff = true;
    QTest::newRow("diagnostics off") << off << bytes({0xAF, 0x00, 0x19, 0x05});
    QTest::newRow("last kHz digit dropped")
        << SlotSetup::vomar(47999) << bytes({0x2F, 0x00, 0x63, 0x01});
    SlotSetup empty;
    empty.frequency = 49750;
    QTest::newRow("empty slot") << empty << bytes({0x31, 0x00, 0x4B, 0x00});
}

void TestSimWire::tarselSlot()
{
    QFETCH(SlotSetup, slot);
    QFETCH(QByteArray, expected);
    QCOMPARE(SlotRecord::encodeTarsel(slot).toHex(' '), expected.toHex(' '));
}

// The reverse sum is 175 * 1000 + 25 * 10 = 175250.
void TestSimWire::tarselSlotDecodes()
{
    const SlotRecord::RequestedTarsel request
        = SlotRecord::decodeTarsel(bytes({0xAF, 0x00, 0x19, 0x05}), 0);
    QCOMPARE(request.frequency, quint32(175250));
    QVERIFY(request.diagnosticOff);
}

// Writes an image, checks the file's bytes at fixed offsets, then reads it back. Without the byte
// checks, a writer and a reader that share one mistake would agree.
void TestSimWire::firmwareFileRoundTrip()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FirmwareImage image = FirmwareImage::generate(3, 136, 0x1203);
    image.compatibleRevisions = {1, 2};
    image.versions = {0x1110, 0x1203};
    const QString path = dir.filePath(QStringLiteral("demo.bsk"));
    QString error;
    QVERIFY2(image.write(path, &error), qPrintable(error));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray contents = file.readAll();
    // 408 bytes of blocks, 28 fixed bytes and two bytes for each of the two revisions and two
    // versions make 444.
    QCOMPARE(contents.size(), 3 * 136 + 28 + 2 * (2 + 2));
    // The size is given because the terminating zero belongs to the magic; without it the literal
    // would be taken only up to that zero.
    QCOMPARE(contents.left(10), QByteArray("BOOT_FILE\0", 10));
    QCOMPARE(contents.mid(12, 4).toHex(' '), QByteArray("03 00 88 00"));
    QCOMPARE(contents.mid(18, 4).toHex(' '), QByteArray("05 00 00 00"));
    // Two 16-bit counts come first, revisions before versions, then the entries in the same order,
    // each with its low byte first.
    QCOMPARE(contents.mid(22, 12).toHex(' '), QByteArray("02 00 02 00 01 00 02 00 10 11 03 12"));

    FirmwareImage back;
    QVERIFY2(FirmwareImage::read(path, &back, &error), qPrintable(error));
    QCOMPARE(back.blockCount(), 3);
    QCOMPARE(back.blockSize, 136);
    QCOMPARE(back.sizeCode(), 7);
    QCOMPARE(back.version(), quint16(0x1203));
    QCOMPARE(back.compatibleRevisions, image.compatibleRevisions);
    QCOMPARE(back.blocks, image.blocks);
    // Blocks must differ from one another, or the comparison above could not notice blocks read
    // back in the wrong order.
    QVERIFY(back.blocks.at(0) != back.blocks.at(1));
}

// The greatest entry wins wherever it stands in the list, and 0x1000 is the lower bound, which
// also serves for an empty list.
void TestSimWire::firmwareVersionRule_data()
{
    QTest::addColumn<QList<quint16>>("versions");
    QTest::addColumn<int>("version");
    QTest::newRow("greatest entry") << QList<quint16> {0x1203, 0x1110} << 0x1203;
    QTest::newRow("no entries") << QList<quint16> {} << 0x1000;
    QTest::newRow("older than 1.0.0.0") << QList<quint16> {0x0900} << 0x1000;
}

void TestSimWire::firmwareVersionRule()
{
    QFETCH(QList<quint16>, versions);
    QFETCH(int, version);
    FirmwareImage image;
    image.versions = versions;
    QCOMPARE(int(image.version()), version);
}

// Each row spoils one thing in a valid image and names a word the error must contain. The size has
// to fit exactly, so one byte more is refused just like one byte less.
void TestSimWire::firmwareFileRejected_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("reason");
    const QByteArray good = FirmwareImage::generate(2, 16, 0x1300).toBytes();
    QTest::newRow("too short") << good.left(25) << QStringLiteral("shorter");
    QByteArray badMagic = good;
    badMagic[9] = 'X';
    QTest::newRow("magic without terminator") << badMagic << QStringLiteral("BOOT_FILE");
    QTest::newRow("one byte too many") << good + "x" << QStringLiteral("size");
    QTest::newRow("one byte too few") << good.chopped(1) << QStringLiteral("size");
    QByteArray many = good;
    // Offset 22 is the low byte of the revision count. The raised count no longer fits the file's
    // size either, yet the message must name the revisions.
    many[22] = char(21);
    QTest::newRow("21 compatible revisions") << many << QStringLiteral("compatible");
}

void TestSimWire::firmwareFileRejected()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, reason);
    FirmwareImage image;
    QString error;
    QVERIFY(!FirmwareImage::fromBytes(contents, &image, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
}


// Runs without an application object; a test that needs an event loop would need another main.
QTEST_APPLESS_MAIN(TestSimWire)
#include "tst_simwire.moc"
