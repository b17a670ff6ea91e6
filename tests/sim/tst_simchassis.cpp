/*
 * Sends command frames to a simulated chassis and checks its replies, its active and stored
 * configuration, its error flags, its faults and its timing. Bench ties a chassis to a port on its
 * slave path; tests change the chassis directly, talk to it over the line and compare the two
 * views. Commands change the active configuration, a save also changes the stored one, and a
 * restart goes back to the stored one. When a request is written without reading a reply, a test
 * first waits for receivedCount() before it looks at the effect.
 */
#include "SimPort.h"
#include "SimulatedChassis.h"
#include "Wire.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QtTest>
#include <memory>
#include <random>

using namespace Sim;
namespace Cmd = Sim::Wire::Command;

namespace {

// Takes ints because a value such as 0xA5 does not fit a signed char, and a braced list refuses
// narrowing.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

QByteArray request(quint8 command, const QByteArray &data = {})
{
    return Wire::frame(command, data);
}

// A reply frame's data bytes.
QByteArray dataOf(const QByteArray &frame)
{
    // Drops start, length and command in front and the checksum behind, so a 14-byte reply yields
    // 10 data bytes. Nothing is verified here; a frame shorter than 4 bytes gives an empty array.
    return frame.size() >= 4 ? frame.mid(3, frame.size() - 4) : QByteArray();
}

// Low byte first: 08 04 reads as 0x0408. The casts avoid sign extension, and the caller must make
// sure that offset + 1 is within the data.
int le16(const QByteArray &data, int offset)
{
    return quint8(data.at(offset)) | (quint8(data.at(offset + 1)) << 8);
}

// Small chassis with exact values: living off, quick restarts.
ChassisSetup quietSetup(Model model)
{
    ChassisSetup setup = ChassisSetup::blank(model);
    setup.serialNumber = 0x00011000;
    setup.firmwareVersion = 0x1203;
    // Frequency in kHz, then signal level and threshold. The levels sit above their thresholds, so
    // the chassis starts without a low signal error.
    setup.slots[0] = SlotSetup::vomarX(175250, 70, 60);
    setup.slots[1] = SlotSetup::vomar(49750, 3);
    // The second argument is the options value, 10, ahead of level 65 and threshold 49.
    setup.slots[2] = SlotSetup::vomarR(101700, 10, 65, 49);
    setup.slots[2].rds = true;
    // Slot 3 has a frequency but no module, and slot 4 below has a type the chassis does not know;
    // both are there to be refused.
    setup.slots[3].frequency = 48000;
    setup.slots[4].type = 7;
    setup.slots[4].frequency = 300000;
    setup.controlModule = 2;
    setup.boot.bootTimeMs = 0;
    // Restarts send no blocks here, so the loader soon gives up and the application comes back
    // with the stored configuration.
    setup.boot.loaderWaitMs = 100;
    return setup;
}

struct Bench
{
    explicit Bench(const ChassisSetup &setup)
        : chassis(setup)
        , port(chassis.slavePath())
    { }
    explicit Bench(Model model)
        : Bench(quietSetup(model))
    { }

    // Sends the identification request and reads its reply.
    QByteArray identify()
    {
        // The reply length depends on the model: 10 data bytes or 2, plus 4 bytes of framing.
        const int length = chassis.model() == Model::TarselX ? 14 : 6;
        return port.ask(request(Cmd::Identify), length);
    }

    // Declared before port, which needs the slave path at construction and is closed first on
    // destruction.
    SimulatedChassis chassis;
    SimPort port;
};

// Names the fault a replyFaults() row stands for, so that the data table can choose which chassis
// call to make.
enum class Fault { Drop, Noise, Checksum, WrongCommand, WrongCount };

} // namespace

// Needed for types used as test data columns, and must stand at global scope, outside the
// namespaces above.
Q_DECLARE_METATYPE(Sim::Model)
Q_DECLARE_METATYPE(Fault)

class TestSimChassis : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void opensTerminal();
    void identifies_data();
    void identifies();
    void readsConfiguration_data();
    void readsConfiguration();
    void readsLevelsThresholdsAndRadio();
    void setModuleConfig_data();
    void setModuleConfig();
    void controlModuleAndThresholds();
    void saveThenRestartKeepsStoredConfiguration();
    void restartWithoutSaveRestoresStoredConfiguration();
    void saveRefusesImpossibleConfiguration();
    void tarselSave_data();
    void tarselSave();
    void errorsLatchUntilCleared();
    void diagnosticsOffSuppressesLowSignal();
    void framesNotUnderstoodGetNoAnswer_data();
    void framesNotUnderstoodGetNoAnswer();
    void survivesGarbage();
    void silentChassisAnswersAgain();
    void replyFaults_data();
    void replyFaults();
    void faultsUntilCleared();
    void replyDelay();
    void forcedConfigStatus_data();
    void forcedConfigStatus();
    void unplugMakesThePortFail();
    void recordsWhatArrived();
    void livingIsRepeatableBySeed();
    void livingOffReportsExactValues();
    void livingRadioComesAndGoes();
    void pacingTakesTheWireTime();
    void lineTimesMarkTheRequestAndTheLastReplyByte();
};

void TestSimChassis::opensTerminal()
{
    SimulatedChassis chassis(Model::TarselX);
    QVERIFY2(chassis.isValid(), qPrintable(chassis.errorString()));
    QVERIFY(chassis.slavePath().startsWith(QLatin1String("/dev/")));
    QCOMPARE(chassis.state(), SimulatedChassis::State::Application);
    // Created while the first chassis still exists, so the two need separate terminals.
    SimulatedChassis other(Model::Tarsel);
    QVERIFY(other.slavePath() != chassis.slavePath());
}

void TestSimChassis::identifies_data()
{
    QTest::addColumn<Model>("model");
    QTest::addColumn<QByteArray>("reply");
    // Only the low 16 bits of serial number 0x00011000 fit: 0x1000 goes out as 00 10. The last
    // byte is the sum of all bytes after the start byte: 04 + 04 + 00 + 10 = 18.
    QTest::newRow("tarsel: 2-byte serial number")
        << Model::Tarsel << bytes({0xA5, 0x04, 0x04, 0x00, 0x10, 0x18});
    QTest::newRow("tarsel-x: serial, firmware, model 5 revision 1 variant 0")
        << Model::TarselX
        << Wire::frame(4, bytes({0x00, 0x10, 0x01, 0x00, 0x03, 0x12, 0x05, 0x00, 0x01, 0x00}));
}

void TestSimChassis::identifies()
{
    QFETCH(Model, model);
    QFETCH(QByteArray, reply);
    Bench bench(model);
    QVERIFY(bench.port.isOpen());
    QCOMPARE(bench.identify().toHex(' '), reply.toHex(' '));
}

void TestSimChassis::readsConfiguration_data()
{
    QTest::addColumn<Model>("model");
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("slot0");
    QTest::addColumn<QByteArray>("slot2");
    // Sixteen records of 4 bytes plus the control module make 65. In slot 0, AF is 175 MHz and 19
    // is 25 steps of 10 kHz, together 175250 kHz.
    QTest::newRow("tarsel: 65 bytes") << Model::Tarsel << 65 << bytes({0xAF, 0x00, 0x19, 0x01})
                                      << bytes({0x65, 0x00, 0x46, 0x01});
    // Sixteen records of 5 bytes plus the control module make 81. Bytes 92 AC 22 hold 0x2AC92,
    // which is 175250 kHz, in the lower 20 bits and type 2 above them.
    QTest::newRow("tarsel-x: 81 bytes")
        << Model::TarselX << 81 << bytes({0x92, 0xAC, 0x22, 0x02, 0x00})
        << bytes({0x44, 0x8D, 0x31, 0x02, 0x1A});
}

void TestSimChassis::readsConfiguration()
{
    QFETCH(Model, model);
    QFETCH(int, length);
    QFETCH(QByteArray, slot0);
    QFETCH(QByteArray, slot2);
    Bench bench(model);
    const QByteArray reply = bench.port.ask(request(Cmd::ReadConfig), length + 4);
    const QByteArray data = dataOf(reply);
    QCOMPARE(data.size(), length);
    // Framing the data again and comparing checks start byte, length, command and checksum in one
    // go.
    QCOMPARE(reply, Wire::frame(Cmd::ReadConfig, data));
    // The record size follows from the expected slot 0, 4 or 5 bytes, so the same offsets work for
    // both models.
    const int record = slot0.size();
    QCOMPARE(data.left(record).toHex(' '), slot0.toHex(' '));
    QCOMPARE(data.mid(2 * record, record).toHex(' '), slot2.toHex(' '));
    QCOMPARE(int(data.at(length - 1)), 2);
    QCOMPARE(data, bench.chassis.configBytes());
}

void TestSimChassis::readsLevelsThresholdsAndRadio()
{
    Bench bench(Model::TarselX);
    const QByteArray levels = dataOf(bench.port.ask(request(Cmd::ReadSignalLevels), 20));
    // Levels 70, 3 and 65 of the first three slots in hex, one byte per slot.
    QCOMPARE(levels.left(3).toHex(' '), QByteArray("46 03 41"));
    QCOMPARE(levels.size(), 16);
    const QByteArray thresholds = dataOf(bench.port.ask(request(Cmd::ReadThresholds), 20));
    QCOMPARE(thresholds.left(3).toHex(' '), QByteArray("3c 01 31"));
    const QByteArray radio = dataOf(bench.port.ask(request(Cmd::ReadRadioStatus), 12));
    // Bit masks with one bit per slot, low byte first: 04 00 means slot 2 alone. RDS comes first
    // and stereo second, as the change below shows.
    QCOMPARE(radio.toHex(' '), QByteArray("04 00 00 00 00 00 00 00"));
    bench.chassis.setStereo(2, true);
    bench.chassis.setRds(0, true); // a Vomar-X has no radio indications
    const QByteArray again = dataOf(bench.port.ask(request(Cmd::ReadRadioStatus), 12));
    QCOMPARE(again.toHex(' '), QByteArray("04 00 04 00 00 00 00 00"));
}

void TestSimChassis::setModuleConfig_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<int>("status");
    QTest::addColumn<quint32>("frequency");
    // Word: frequency | type << 20 | diagnostics off << 24; then options.
    const auto word = [](quint32 kHz, int type, bool diagnosticOff, int options) {
        // For 543250 kHz, type 2 and diagnostics off this gives 0x01284A12, sent as 12 4A 28 01
        // and followed by the options byte.
        const quint32 w = kHz | quint32(type) << 20 | (diagnosticOff ? 1u << 24 : 0u);
        return bytes(
            {int(w & 0xFF), int((w >> 8) & 0xFF), int((w >> 16) & 0xFF), int(w >> 24), options});
    };
    QTest::newRow("vomar-x new frequency and standards")
        << 0 << word(543250, 2, true, 3) << 0 << quint32(543250);
    QTest::newRow("vomar-x lowest frequency")
        << 0 << word(48000, 2, false, 0) << 0 << quint32(48000);
    // The refused rows expect the frequency the slot had before, 175250 here, which shows that a
    // refusal changes nothing.
    QTest::newRow("vomar-x below its range refused")
        << 0 << word(47990, 2, false, 0) << 2 << quint32(175250);
    QTest::newRow("vomar-x above its range refused")
        << 0 << word(862010, 2, false, 0) << 2 << quint32(175250);
    QTest::newRow("type other than the module refused")
        << 0 << word(175250, 3, false, 0) << 2 << quint32(175250);
    // The record repeats what slot 4 already holds and is refused all the same, because the type
    // is unknown.
    QTest::newRow("unknown type refused") << 4 << word(300000, 7, false, 0) << 2 << quint32(300000);
    QTest::newRow("empty slot refused") << 3 << word(48000, 0, false, 0) << 2 << quint32(48000);
    QTest::newRow("vomar-r between the bands refused")
        << 2 << word(75000, 3, false, 10) << 2 << quint32(101700);
    QTest::newRow("vomar-r top of the band")
        << 2 << word(108000, 3, false, 15) << 0 << quint32(108000);
    QTest::newRow("vomar-r low band") << 2 << word(62000, 3, false, 1) << 0 << quint32(62000);
    // Slots run from 0 to 15. A slot number out of range gives status 1, unlike the 2 for a record
    // the module cannot take, and the chassis reports frequency 0 for it.
    QTest::newRow("slot 16 refused") << 16 << word(175250, 2, false, 0) << 1 << quint32(0);
}

void TestSimChassis::setModuleConfig()
{
    QFETCH(int, slot);
    QFETCH(QByteArray, record);
    QFETCH(int, status);
    QFETCH(quint32, frequency);
    Bench bench(Model::TarselX);
    // The data is one slot byte followed by the 5-byte record, and the reply carries a single
    // status byte.
    const QByteArray reply
        = bench.port.ask(request(Cmd::SetModuleConfig, QByteArray(1, char(slot)) + record), 5);
    QCOMPARE(reply.toHex(' '),
             Wire::frame(Cmd::SetModuleConfig, QByteArray(1, char(status))).toHex(' '));
    QCOMPARE(bench.chassis.slot(slot).frequency, frequency);
    if (status == 0) {
        // Only an accepted record is compared further: options from byte 4, diagnostics from the
        // lowest bit of byte 3.
        const SlotSetup changed = bench.chassis.slot(slot);
        QCOMPARE(int(changed.options), int(record.at(4)));
        QCOMPARE(changed.diagnosticOff, bool(record.at(3) & 0x01));
        // The stored configuration changes only with a save.
        QCOMPARE(bench.chassis.storedSlot(slot).frequency,
                 quint32(quietSetup(Model::TarselX).slots[slot].frequency));
    }
}

void TestSimChassis::controlModuleAndThresholds()
{
    Bench bench(Model::TarselX);
    // Written out byte by byte, so the checksum is checked against a known value: 03 + 07 + 03 =
    // 0D.
    QCOMPARE(bench.port.ask(bytes({0xA5, 0x03, 0x07, 0x03, 0x0D}), 5).toHex(' '),
             QByteArray("a5 03 07 00 0a"));
    QCOMPARE(bench.chassis.controlModule(), 3);
    // Setting the control module changes the active value; the stored one stays 2 until a save.
    QCOMPARE(bench.chassis.storedControlModule(), 2);
    QCOMPARE(bench.port.ask(request(Cmd::SetControlModule, bytes({16})), 5).toHex(' '),
             QByteArray("a5 03 07 01 0b"));
    QCOMPARE(bench.chassis.controlModule(), 3);

    QByteArray thresholds;
    // A different value per slot, 40 to 55, so that swapped or shifted slots would show.
    for (int i = 0; i < 16; ++i)
        thresholds.append(char(40 + i));
    QCOMPARE(bench.port.ask(request(Cmd::SetThresholds, thresholds), 5),
             Wire::frame(Cmd::SetThresholds, bytes({0})));
    QCOMPARE(dataOf(bench.port.ask(request(Cmd::ReadThresholds), 20)), thresholds);
    QCOMPARE(int(bench.chassis.threshold(15)), 55);
}

void TestSimChassis::saveThenRestartKeepsStoredConfiguration()
{
    Bench bench(Model::TarselX);
    QByteArray config = bench.chassis.configBytes();
    // Replaces the low byte 0x92, turning 0x2AC92 into 0x2AC80.
    config[0] = char(0x80); // slot 0: 175232 kHz
    // Byte 80, the last of the 81, is the control module.
    config[80] = char(5);
    QCOMPARE(bench.port.ask(request(Cmd::SaveConfig, config), 5),
             Wire::frame(Cmd::SaveConfig, bytes({0})));
    QCOMPARE(bench.chassis.storedSlot(0).frequency, quint32(175232));
    QCOMPARE(bench.chassis.storedControlModule(), 5);

    QCOMPARE(bench.port.ask(request(Cmd::Reboot), 5), Wire::frame(Cmd::Reboot, bytes({0})));
    QTRY_COMPARE(bench.chassis.state(), SimulatedChassis::State::Application);
    QCOMPARE(bench.chassis.rebootCount(), 1);
    // The restart passes through the boot loader, whose request packet may be waiting in the port
    // and would be taken for the start of the next reply.
    bench.port.serial().clear();
    QCOMPARE(dataOf(bench.port.ask(request(Cmd::ReadConfig), 85)), config);
}

void TestSimChassis::restartWithoutSaveRestoresStoredConfiguration()
{
    Bench bench(Model::TarselX);
    const QByteArray before = bench.chassis.configBytes();
    // Slot 0 to 48000 kHz: 80 BB 20 is frequency 0x0BB80 with type 2.
    QCOMPARE(
        bench.port.ask(request(Cmd::SetModuleConfig, bytes({0, 0x80, 0xBB, 0x20, 0x00, 0x00})), 5),
        Wire::frame(Cmd::SetModuleConfig, bytes({0})));
    QCOMPARE(bench.port.ask(request(Cmd::SetControlModule, bytes({1})), 5).size(), 5);
    // Makes sure the changes took hold; without them the final comparison would prove nothing.
    QVERIFY(bench.chassis.configBytes() != before);
    QCOMPARE(bench.port.ask(request(Cmd::Reboot), 5).size(), 5);
    QTRY_COMPARE(bench.chassis.state(), SimulatedChassis::State::Application);
    // Compared through the chassis rather than the line, so leftover boot loader bytes do not
    // matter.
    QCOMPARE(bench.chassis.configBytes(), before);
}

void TestSimChassis::saveRefusesImpossibleConfiguration()
{
    Bench bench(Model::TarselX);
    const QByteArray before = bench.chassis.configBytes();
    QByteArray config = before;
    // Slot 2, a Vomar-R, to 50000 kHz (0x0C350), below its band.
    config[10] = char(0x50);
    config[11] = char(0xC3);
    config[12] = char(0x30);
    config[80] = char(7);
    QCOMPARE(bench.port.ask(request(Cmd::SaveConfig, config), 5),
             Wire::frame(Cmd::SaveConfig, bytes({2})));
    // One bad record refuses the whole save: the valid control module 7 in the same data is not
    // stored either.
    QCOMPARE(bench.chassis.configBytes(), before);
    QCOMPARE(bench.chassis.storedControlModule(), 2);
}

void TestSimChassis::tarselSave_data()
{
    QTest::addColumn<int>("forced");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("stored");
    // A forced value of -1 means none. This model's save reply is 4 bytes, with the status in the
    // place of the command byte.
    QTest::newRow("stored") << -1 << bytes({0xA5, 0x02, 0x00, 0x02}) << true;
    QTest::newRow("corruption reported") << 5 << bytes({0xA5, 0x02, 0x05, 0x07}) << false;
}

void TestSimChassis::tarselSave()
{
    QFETCH(int, forced);
    QFETCH(QByteArray, reply);
    QFETCH(bool, stored);
    Bench bench(Model::Tarsel);
    if (forced >= 0)
        bench.chassis.forceConfigStatus(quint8(forced));
    QByteArray config = bench.chassis.configBytes();
    QCOMPARE(config.size(), 65);
    // Only the MHz part changes. The 250 kHz in byte 2 remain, hence 183250 below.
    config[0] = char(0xB7); // slot 0: 183 MHz
    config[3] = char(0x05); // diagnostics off
    config[64] = char(0x13); // control module 3; the high bits are not part of it
    QCOMPARE(bench.port.ask(request(Cmd::SaveConfig, config), 4).toHex(' '), reply.toHex(' '));
    QCOMPARE(bench.chassis.storedSlot(0).frequency, stored ? quint32(183250) : quint32(175250));
    // A save also replaces the active configuration, not just the stored one; a reported
    // corruption leaves both alone.
    QCOMPARE(bench.chassis.slot(0).diagnosticOff, stored);
    QCOMPARE(bench.chassis.storedControlModule(), stored ? 3 : 2);
}

void TestSimChassis::errorsLatchUntilCleared()
{
    Bench bench(Model::TarselX);
    const auto readErrors
        = [&bench] { return dataOf(bench.port.ask(request(Cmd::ReadErrors), 16)); };
    // Six 16-bit masks, low byte first: low signal, not responding and PLL failure as they are
    // now, then the same three latched.
    QCOMPARE(readErrors().toHex(' '), QByteArray("00 00 00 00 00 00 00 00 00 00 00 00"));

    bench.chassis.setSignalLevel(0, 50); // under its threshold of 60
    bench.chassis.setNotResponding(2, true);
    bench.chassis.setPllFailure(1, true);
    // Slot 0 is bit 0, slot 2 is bit 2 and slot 1 is bit 1, giving 01, 04 and 02, and each is
    // latched at once.
    QCOMPARE(readErrors().toHex(' '), QByteArray("01 00 04 00 02 00 01 00 04 00 02 00"));
    QVERIFY(quint8(bench.chassis.configBytes().at(3)) & 0x20); // low signal bit of slot 0

    bench.chassis.setSignalLevel(0, 70);
    bench.chassis.setNotResponding(2, false);
    // The two faults that went away leave the current masks but stay in the latched ones.
    QCOMPARE(readErrors().toHex(' '), QByteArray("00 00 00 00 02 00 01 00 04 00 02 00"));

    QCOMPARE(bench.port.ask(request(Cmd::ClearLatchedErrors), 5),
             Wire::frame(Cmd::ClearLatchedErrors, bytes({0})));
    // The PLL failure is still current, so it is latched again at once.
    QCOMPARE(readErrors().toHex(' '), QByteArray("00 00 00 00 02 00 00 00 00 00 02 00"));
    const SimulatedChassis::ErrorMasks masks = bench.chassis.errors();
    QCOMPARE(int(masks.latchedPllFailure), 2);
    QCOMPARE(int(masks.latchedLowSignal), 0);
}

void TestSimChassis::diagnosticsOffSuppressesLowSignal()
{
    ChassisSetup setup = quietSetup(Model::TarselX);
    setup.slots[0].diagnosticOff = true;
    setup.slots[0].signalLevel = 10;
    Bench bench(setup);
    // Slot 0 has level 10 against a threshold of 60, yet reports nothing with its diagnostics off.
    // Slot 2 below, with diagnostics on, sets bit 2, which is 4.
    QCOMPARE(int(bench.chassis.errors().lowSignal), 0);
    bench.chassis.setSignalLevel(2, 10);
    QCOMPARE(int(bench.chassis.errors().lowSignal), 4);
}

void TestSimChassis::framesNotUnderstoodGetNoAnswer_data()
{
    QTest::addColumn<Model>("model");
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("unknown command 9") << Model::TarselX << request(9);
    QTest::newRow("command 5") << Model::TarselX << request(5);
    QTest::newRow("identify with a data byte")
        << Model::TarselX << request(Cmd::Identify, bytes({0}));
    // One byte short of the 81 that a save on this model takes.
    QTest::newRow("save with 80 bytes")
        << Model::TarselX << request(Cmd::SaveConfig, QByteArray(80, 0));
    // The command takes 6 data bytes: the slot and its 5-byte record.
    QTest::newRow("set module config with 5 bytes")
        << Model::TarselX << request(Cmd::SetModuleConfig, QByteArray(5, 0));
    // The right checksum would be 02 + 04 = 06.
    QTest::newRow("bad checksum") << Model::TarselX << bytes({0xA5, 0x02, 0x04, 0x07});
    QTest::newRow("tarsel has no error flags") << Model::Tarsel << request(Cmd::ReadErrors);
    QTest::newRow("tarsel has no restart") << Model::Tarsel << request(Cmd::Reboot);
    QTest::newRow("tarsel save with the tarsel-x layout")
        << Model::Tarsel << request(Cmd::SaveConfig, QByteArray(81, 0));
}

// Silence is shown without waiting for a timeout: the frame under test is followed by an
// identification, whose reply must be the first thing to arrive.
void TestSimChassis::framesNotUnderstoodGetNoAnswer()
{
    QFETCH(Model, model);
    QFETCH(QByteArray, frame);
    Bench bench(model);
    const QByteArray before = bench.chassis.configBytes();
    QVERIFY(bench.port.write(frame));
    // Whatever answered the first frame would arrive before the identification reply.
    const QByteArray reply = bench.identify();
    // The length byte counts command, data and checksum: 10 + 2 = 0x0C for one model, 2 + 2 = 0x04
    // for the other.
    QCOMPARE(reply.left(3), bytes({0xA5, model == Model::TarselX ? 0x0C : 0x04, 0x04}));
    // A frame that gets no answer is still recorded.
    QCOMPARE(bench.chassis.receivedCount(), 2);
    QCOMPARE(bench.chassis.configBytes(), before);
    QCOMPARE(bench.chassis.state(), SimulatedChassis::State::Application);
}

void TestSimChassis::survivesGarbage()
{
    Bench bench(Model::TarselX);
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(42);
    QByteArray noise;
    for (int i = 0; i < 4000; ++i) {
        const int b = int(random() & 0xFF);
        // Leave out restart requests, which would legitimately take the chassis away.
        noise.append(char(b == Cmd::Reboot ? 0 : b));
    }
    QVERIFY(bench.port.write(noise));
    // Zeros complete whatever frame the noise started, then are skipped.
    QVERIFY(bench.port.write(QByteArray(300, '\0')));
    QVERIFY(bench.port.write(request(Cmd::Identify)));
    const QByteArray expected
        = Wire::frame(4, bytes({0x00, 0x10, 0x01, 0x00, 0x03, 0x12, 0x05, 0x00, 0x01, 0x00}));
    QByteArray received;
    // Noise may contain frames that draw replies, so the input is gathered over the retries and
    // only its end has to match.
    QTRY_VERIFY((received += bench.port.serial().readAll()).endsWith(expected));
    QCOMPARE(bench.chassis.state(), SimulatedChassis::State::Application);
}

void TestSimChassis::silentChassisAnswersAgain()
{
    Bench bench(Model::TarselX);
    bench.chassis.setSilent(true);
    QVERIFY(bench.chassis.isSilent());
    QVERIFY(bench.port.write(request(Cmd::Identify)));
    // Silence must last until the request has been read; lifting it earlier could let the first
    // request be answered.
    QTRY_COMPARE(bench.chassis.receivedCount(), 1);
    QCOMPARE(bench.chassis.state(), SimulatedChassis::State::Application);
    bench.chassis.setSilent(false);
    const QByteArray reply = bench.identify();
    QCOMPARE(reply.size(), 14);
    QCOMPARE(reply.left(3), bytes({0xA5, 0x0C, 0x04}));
    // The request swallowed during the silence is not answered afterwards either.
    QCOMPARE(bench.port.serial().bytesAvailable(), 0);
    QCOMPARE(bench.chassis.receivedCount(), 2);
}

void TestSimChassis::replyFaults_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QByteArray>("firstReply");
    // The undamaged reply is A5 03 07 00 0A; the rows below differ from it in one respect each.
    const QByteArray good = Wire::frame(Cmd::SetControlModule, bytes({0}));
    QTest::newRow("dropped reply") << Fault::Drop << QByteArray();
    QTest::newRow("noise before the reply") << Fault::Noise << bytes({0x00, 0xFF, 0x13}) + good;
    QTest::newRow("corrupt checksum") << Fault::Checksum << bytes({0xA5, 0x03, 0x07, 0x00, 0x0B});
    // The checksum 4A fits the altered command, 03 + 47 + 00, so only the command byte gives the
    // fault away.
    QTest::newRow("wrong command byte")
        << Fault::WrongCommand << bytes({0xA5, 0x03, 0x47, 0x00, 0x4A});
    // Here too the checksum is right for what is sent: 04 + 07 + 00 + 00 = 0B.
    QTest::newRow("one data byte too many")
        << Fault::WrongCount << bytes({0xA5, 0x04, 0x07, 0x00, 0x00, 0x0B});
}

void TestSimChassis::replyFaults()
{
    QFETCH(Fault, fault);
    QFETCH(QByteArray, firstReply);
    Bench bench(Model::TarselX);
    switch (fault) {
    case Fault::Drop:
        bench.chassis.dropReplies(1);
        break;
    case Fault::Noise:
        bench.chassis.setNoise(bytes({0x00, 0xFF, 0x13}), 1);
        break;
    case Fault::Checksum:
        bench.chassis.corruptChecksums(1);
        break;
    case Fault::WrongCommand:
        bench.chassis.wrongCommandBytes(1);
        break;
    case Fault::WrongCount:
        bench.chassis.wrongDataCounts(1);
        break;
    }
    const QByteArray good = Wire::frame(Cmd::SetControlModule, bytes({0}));
    QVERIFY(bench.port.write(request(Cmd::SetControlModule, bytes({6}))));
    // A dropped reply leaves nothing to read, so the arrival of the request is what the test waits
    // for.
    QTRY_COMPARE(bench.chassis.receivedCount(), 1);
    // The command took effect even when its reply was spoilt.
    QCOMPARE(bench.chassis.controlModule(), 6);
    // Only the next reply is affected.
    QVERIFY(bench.port.write(request(Cmd::SetControlModule, bytes({7}))));
    // The expected length already allows for the fault: 0 + 5 bytes for a dropped reply, 3 + 5 + 5
    // with noise.
    const QByteArray both = bench.port.read(firstReply.size() + good.size());
    QCOMPARE(both.toHex(' '), (firstReply + good).toHex(' '));
}

void TestSimChassis::faultsUntilCleared()
{
    Bench bench(Model::TarselX);
    // -1 keeps the fault on until clearFaults(). The noise below is set without a count and lasts
    // as long.
    bench.chassis.corruptChecksums(-1);
    bench.chassis.setNoise(bytes({0x11}));
    for (int i = 0; i < 3; ++i) {
        // One noise byte followed by the 14-byte reply.
        const QByteArray reply = bench.port.ask(request(Cmd::Identify), 15);
        QCOMPARE(reply.size(), 15);
        QCOMPARE(reply.at(0), char(0x11));
        // dataOf() does not look at the checksum, so framing its result again yields the correct
        // one, and the spoilt reply must differ.
        QVERIFY(reply.mid(1) != Wire::frame(Cmd::Identify, dataOf(reply.mid(1))));
    }
    bench.chassis.clearFaults();
    const QByteArray clean = bench.identify();
    QCOMPARE(clean, Wire::frame(Cmd::Identify, dataOf(clean)));
}

void TestSimChassis::replyDelay()
{
    Bench bench(Model::TarselX);
    bench.chassis.setReplyDelay(300);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(bench.identify().size(), 14);
    // The 10 ms of slack keep a timer that fires slightly early from failing the test.
    QVERIFY2(timer.elapsed() >= 290, qPrintable(QString::number(timer.elapsed())));
}

void TestSimChassis::forcedConfigStatus_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("set control module") << int(Cmd::SetControlModule) << bytes({9});
    QTest::newRow("set module config")
        << int(Cmd::SetModuleConfig) << bytes({0, 0x80, 0xBB, 0x20, 0x00, 0x00});
    QTest::newRow("set thresholds") << int(Cmd::SetThresholds) << QByteArray(16, char(99));
    // Left empty because a save needs a full configuration, which the test takes from the chassis.
    QTest::newRow("save") << int(Cmd::SaveConfig) << QByteArray();
}

void TestSimChassis::forcedConfigStatus()
{
    QFETCH(int, command);
    QFETCH(QByteArray, data);
    Bench bench(Model::TarselX);
    if (command == Cmd::SaveConfig) {
        data = bench.chassis.configBytes();
        // Differs from the stored control module 2, so a save carried out in spite of the forced
        // status would be noticed.
        data[80] = char(9);
    }
    const QByteArray config = bench.chassis.configBytes();
    const quint8 threshold = bench.chassis.threshold(0);
    // Applies to one configuration command only; the same request further down succeeds.
    bench.chassis.forceConfigStatus(5);
    QCOMPARE(bench.port.ask(request(quint8(command), data), 5),
             Wire::frame(quint8(command), bytes({5})));
    // Refused: nothing changed.
    QCOMPARE(bench.chassis.configBytes(), config);
    QCOMPARE(bench.chassis.threshold(0), threshold);
    QCOMPARE(bench.chassis.storedControlModule(), 2);
    // The next one is answered as usual.
    QCOMPARE(bench.port.ask(request(quint8(command), data), 5),
             Wire::frame(quint8(command), bytes({0})));
}

void TestSimChassis::unplugMakesThePortFail()
{
    Bench bench(Model::TarselX);
    QCOMPARE(bench.identify().size(), 14);
    bench.chassis.unplug();
    QVERIFY(bench.chassis.isUnplugged());
    QCOMPARE(bench.chassis.state(), SimulatedChassis::State::Unplugged);
    QSerialPort &port = bench.port.serial();
    // The port notices the loss only while it is being served, so each retry waits up to 50 ms
    // before looking at the error. The outer parentheses keep the comma expression a single macro
    // argument.
    QTRY_VERIFY_WITH_TIMEOUT(
        (port.waitForReadyRead(50),
         port.error() == QSerialPort::ReadError || port.error() == QSerialPort::ResourceError),
        2000);
}

void TestSimChassis::recordsWhatArrived()
{
    Bench bench(Model::TarselX);
    QCOMPARE(bench.identify().size(), 14);
    QCOMPARE(bench.port.ask(request(Cmd::SetControlModule, bytes({4})), 5).size(), 5);
    // The checksum should be 02 + 03 = 05, so this frame is recorded as not intact.
    QVERIFY(bench.port.write(bytes({0xA5, 0x02, 0x03, 0x00})));
    QTRY_COMPARE(bench.chassis.receivedCount(), 3);
    const QList<ReceivedMessage> record = bench.chassis.received();
    QCOMPARE(record.at(0).kind, ReceivedMessage::Frame);
    QCOMPARE(int(record.at(0).command), 4);
    QVERIFY(record.at(0).payload.isEmpty());
    QCOMPARE(record.at(1).payload, bytes({4}));
    QVERIFY(record.at(1).msecs >= record.at(0).msecs);
    QVERIFY(!record.at(2).intact);
    // The damaged frame is missing from this list, although receivedCount() includes it.
    QCOMPARE(bench.chassis.receivedCommands(), (QList<quint8> {4, 7}));
    bench.chassis.clearReceived();
    QCOMPARE(bench.chassis.receivedCount(), 0);
}

void TestSimChassis::livingIsRepeatableBySeed()
{
    ChassisSetup setup = ChassisSetup::demo(Model::TarselX);
    setup.seed = 7;
    Bench first(setup);
    Bench second(setup);
    QVERIFY(first.chassis.isLiving());
    QList<QByteArray> a;
    QList<QByteArray> b;
    // Both chassis get the same requests in the same number, so equal seeds must lead to equal
    // series.
    for (int i = 0; i < 40; ++i) {
        a << dataOf(first.port.ask(request(Cmd::ReadSignalLevels), 20));
        b << dataOf(second.port.ask(request(Cmd::ReadSignalLevels), 20));
    }
    QCOMPARE(a, b);
    QSet<QByteArray> distinct(a.begin(), a.end());
    QVERIFY(distinct.size() > 1); // the levels do move
    for (const QByteArray &levels : a) {
        for (int slot : {0, 5, 12}) {
            const int centre = setup.slots[size_t(slot)].signalLevel;
            const int level = quint8(levels.at(slot));
            // A level may sit 3 below the slot's threshold, a brief dropout; otherwise it stays
            // within 3 of its configured value.
            const bool dip = level == setup.slots[size_t(slot)].threshold - 3;
            QVERIFY2(dip || qAbs(level - centre) <= 3, qPrintable(QString::number(level)));
        }
        QCOMPARE(int(levels.at(4)), 0); // an empty slot stays quiet
    }
}

void TestSimChassis::livingOffReportsExactValues()
{
    SimulatedChassis chassis(Model::TarselX);
    // Switched off before the first request, so no reading has moved yet. The chassis was made
    // from the model alone and is compared with the demo setup.
    chassis.setLiving(false);
    SimPort port(chassis.slavePath());
    const ChassisSetup demo = ChassisSetup::demo(Model::TarselX);
    for (int i = 0; i < 20; ++i) {
        const QByteArray levels = dataOf(port.ask(request(Cmd::ReadSignalLevels), 20));
        for (int slot = 0; slot < 16; ++slot)
            QCOMPARE(int(quint8(levels.at(slot))), int(demo.slots[size_t(slot)].signalLevel));
        // Skips the 3 header bytes. 0x0408 marks slots 3 and 10 for RDS, 0x0048 marks slots 3 and
        // 6 for stereo.
        QCOMPARE(port.ask(request(Cmd::ReadRadioStatus), 12).mid(3, 4).toHex(' '),
                 QByteArray("08 04 48 00"));
    }
}

void TestSimChassis::livingRadioComesAndGoes()
{
    ChassisSetup setup = quietSetup(Model::TarselX);
    setup.living = true;
    Bench bench(setup);
    int changes = 0;
    QByteArray last = dataOf(bench.port.ask(request(Cmd::ReadRadioStatus), 12));
    for (int i = 0; i < 150; ++i) {
        const QByteArray radio = dataOf(bench.port.ask(request(Cmd::ReadRadioStatus), 12));
        // Masks out bit 2, slot 2, and requires the rest to be zero.
        QCOMPARE(le16(radio, 0) & ~0x0004, 0); // only the Vomar-R in slot 2
        QCOMPARE(le16(radio, 2) & ~0x0004, 0);
        // Adds 1 for each reading that differs from the one before. When the changes come is left
        // open, so a single one in 150 readings is enough.
        changes += radio != last;
        last = radio;
    }
    QVERIFY(changes > 0);
}

void TestSimChassis::pacingTakesTheWireTime()
{
    ChassisSetup setup = quietSetup(Model::TarselX);
    setup.pacing = Pacing::LineSpeed;
    Bench bench(setup);
    QElapsedTimer timer;
    timer.start();
    // Five exchanges must take at least 46.875 ms in total, which stands out better from timer
    // granularity than a single one.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(bench.identify().size(), 14);
    // 18 bytes of 10 bits at 19200 baud per exchange: 9.375 ms.
    QVERIFY2(timer.nsecsElapsed() >= 5 * 9'375'000LL, qPrintable(QString::number(timer.elapsed())));
}

void TestSimChassis::lineTimesMarkTheRequestAndTheLastReplyByte()
{
    ChassisSetup setup = quietSetup(Model::TarselX);
    setup.pacing = Pacing::LineSpeed;
    Bench bench(setup);
    const SimulatedChassis::LineTimes before = bench.chassis.lineTimes();
    // A zero time point means that nothing has passed over the line so far.
    QCOMPARE(before.lastInput.time_since_epoch().count(), 0);
    QCOMPARE(before.lastOutput.time_since_epoch().count(), 0);

    // Taken before the request and again after the reply, on the steady clock, so both line times
    // must fall in between.
    const auto asked = std::chrono::steady_clock::now();
    QCOMPARE(bench.identify().size(), 14);
    const auto answered = std::chrono::steady_clock::now();
    const SimulatedChassis::LineTimes line = bench.chassis.lineTimes();
    QVERIFY(line.lastInput >= asked);
    QVERIFY(line.lastOutput <= answered);
    // Paced, the last reply byte leaves no sooner than 18 byte times after the request was read.
    const auto paced
        = std::chrono::duration_cast<std::chrono::microseconds>(line.lastOutput - line.lastInput);
    // The 4-byte request and the 14-byte reply at 10 bits per byte come to 9375 µs.
    QVERIFY2(paced.count() >= Wire::wireTimeUs(18, 19200),
             qPrintable(QString::number(paced.count())));
}

// Provides main() with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestSimChassis)
#include "tst_simchassis.moc"
