/*
 * Runs the Tarsel read, poll and save transactions against a scripted peer and checks the bytes
 * that go out and the signals that come back. Two table tests pin ConfigLayout, which translates
 * between the five-byte SlotConfig and the four-byte slot on the wire; the run tests build on it.
 * Those share one pattern: open a Line with canned replies, create a transaction through
 * TransactionFabric, attach a SignalLog, call run() with a cancel flag, then compare. The log has
 * to be attached before run(), because the results are checked as soon as run() returns.
 */
#include "Commands.h"
#include "ExchangeHarness.h"
#include "interfaces/GetAllDeviceInfo.h"
#include "interfaces/SaveConfigToEprom.h"
#include "interfaces/UpdateDeviceInfo.h"
#include "tarsel/ConfigLayout.h"
#include "tarsel/TransactionFabric.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QtTest>
#include <cstring>
#include <memory>

using namespace ExchangeHarness;
using Replies = QList<ScriptedPeer::Reply>;
// addColumn and QFETCH need the metatype of Replies; Qt supplies it for a QList once the element
// type is declared. The macro specialises a Qt template, so it stands outside the anonymous
// namespace.
Q_DECLARE_METATYPE(ScriptedPeer::Reply)

namespace {

// Slots are compared as raw memory, so a wrong bit in any field shows. The tables expect five
// bytes: 20 bits of frequency in kHz, four bits of type, a flags byte and the options.
QByteArray slotBytes(const SlotConfig &slot)
{
    return QByteArray(reinterpret_cast<const char *>(&slot), sizeof slot);
}

// The input must hold at least sizeof(SlotConfig) bytes, since memcpy reads that many whatever the
// length of the array.
SlotConfig slotFrom(const QByteArray &bytes)
{
    SlotConfig slot;
    std::memcpy(&slot, bytes.constData(), sizeof slot);
    return slot;
}

// Sixteen slots of the Tarsel layout with different frequencies and flags, control module 7 with
// noise in the high bits.
QByteArray tarselConfig()
{
    QByteArray config;
    for (int i = 0; i < 16; ++i) {
        // Slot 5 is the first above 255 MHz (298), so the high byte is used too; slot 15 reaches
        // 798 MHz, sent as 1E 03.
        const int megahertz = 48 + 50 * i;
        // The third byte counts tens of kilohertz: slot 1 becomes 62 00 05 01, which is 98 MHz
        // plus 50 kHz. Slots 0, 3, 6 and so on are empty; of the others, odd ones get flag 1 and
        // even ones 5.
        config
            += bytes({megahertz & 0xFF, megahertz >> 8, 5 * i, i % 3 == 0 ? 0 : (i % 2 ? 1 : 5)});
    }
    config += bytes({0xF7});
    return config;
}

DeviceConfig sampleConfig()
{
    DeviceConfig config;
    config.slots[0].setFrequency(175250);
    config.slots[0].setModuleType(1);
    config.slots[0].setModulePresent(true);
    // Not a multiple of ten, so the last digit is lost on the wire: 47 MHz is 2F 00, and 999 / 10
    // gives 99, or 63.
    config.slots[1].setFrequency(47999);
    config.slots[1].setModulePresent(true);
    config.slots[1].setDiagnosticOff(true);
    // Type, state flags and options have no place in the Tarsel layout.
    config.slots[2].setFrequency(1000000);
    // The slot is not marked present, so its flag byte stays 0 although type, state flags and
    // options are set.
    config.slots[2].setModuleType(3);
    config.slots[2].setLowSignal(true);
    config.slots[2].setNotResponding(true);
    config.slots[2].moduleOptions = 0xFF;
    config.controlModule = 0x13;
    return config;
}

// Written out by hand and not taken from ConfigLayout, so the save test does not check the encoder
// against itself. Slot 2 shows the byte order: 1000 MHz is 0x03E8, sent as E8 03.
QByteArray sampleConfigBytes()
{
    QByteArray expected
        = bytes({0xAF, 0x00, 0x19, 0x01, 0x2F, 0x00, 0x63, 0x05, 0xE8, 0x03, 0x00, 0x00});
    // The thirteen untouched slots bring the total to 64 bytes, and the control module makes it
    // 65. This relies on a default-constructed SlotConfig encoding as four zeros.
    expected += QByteArray(13 * 4, char(0));
    expected += bytes({0x03});
    return expected;
}

} // namespace

class TestTarselExchanges : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls the slots in this order and uses each _data function to fill the table of the
    // test with the same name, which then runs once per row.
    void decodeSlot_data();
    void decodeSlot();
    void encode_data();
    void encode();
    void getAllDeviceInfo();
    void updateDeviceInfo();
    void failedExchangeEndsTheRun_data();
    void failedExchangeEndsTheRun();
    void cancelledRunEmitsNothing_data();
    void cancelledRunEmitsNothing();
    void saveSendsTheTarselLayout();
    void saveAnswer_data();
    void saveAnswer();
    void cancelledSaveEmitsNothing();

private:
    // Kept out of the slots section, or Qt Test would run it as a test of its own.
    void readSteps();
};

// A wire slot is MHz low byte, MHz high byte, tens of kHz, flags. 175 * 1000 + 25 * 10 = 175250 =
// 0x2AC92, stored as 92 AC and the lower half of the third byte; a present slot gets type 1 in the
// upper half.
void TestTarselExchanges::decodeSlot_data()
{
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QByteArray>("slot");
    QTest::newRow("AF 00 19 01: 175250 kHz, type 1, present, diagnostics on")
        << bytes({0xAF, 0x00, 0x19, 0x01}) << bytes({0x92, 0xAC, 0x12, 0x02, 0x00});
    QTest::newRow("flag 05: diagnostics off")
        << bytes({0xAF, 0x00, 0x19, 0x05}) << bytes({0x92, 0xAC, 0x12, 0x03, 0x00});
    // Without the present bit the type stays 0, hence 02 and not 12 in the third byte.
    QTest::newRow("flag 00: empty slot keeps its frequency")
        << bytes({0xAF, 0x00, 0x19, 0x00}) << bytes({0x92, 0xAC, 0x02, 0x00, 0x00});
    // 1049000 is 0x1001A8, one bit too long for the field, so 0x001A8 remains. The type in the
    // neighbouring four bits must still read 1.
    QTest::newRow("1049 MHz keeps the low 20 bits")
        << bytes({0x19, 0x04, 0x00, 0x01}) << bytes({0xA8, 0x01, 0x10, 0x02, 0x00});
    // FB has bit 0 set and bit 2 clear, so it reads like 01: present with diagnostics on.
    QTest::newRow("unused flag bits are ignored")
        << bytes({0xAF, 0x00, 0x19, 0xFB}) << bytes({0x92, 0xAC, 0x12, 0x02, 0x00});
}

void TestTarselExchanges::decodeSlot()
{
    QFETCH(QByteArray, wire);
    QFETCH(QByteArray, slot);
    const SlotConfig decoded
        = Tarsel::ConfigLayout::decodeSlot(reinterpret_cast<const quint8 *>(wire.constData()));
    QCOMPARE(slotBytes(decoded), slot);
}

void TestTarselExchanges::encode_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QByteArray>("wire");
    QTest::newRow("175250 kHz present, diagnostics on: AF 00 19 01")
        << bytes({0x92, 0xAC, 0x12, 0x02, 0x00}) << bytes({0xAF, 0x00, 0x19, 0x01});
    QTest::newRow("diagnostics off: flag 05")
        << bytes({0x92, 0xAC, 0x12, 0x03, 0x00}) << bytes({0xAF, 0x00, 0x19, 0x05});
    QTest::newRow("47999 kHz drops the last kilohertz digit: 2F 00 63")
        << bytes({0x7F, 0xBB, 0x00, 0x02, 0x00}) << bytes({0x2F, 0x00, 0x63, 0x01});
    QTest::newRow("empty slot: flag 00")
        << bytes({0x92, 0xAC, 0x02, 0x00, 0x00}) << bytes({0xAF, 0x00, 0x19, 0x00});
    // F2 holds type 15 above the top frequency bits, and 3E sets bits 1 to 5 of the flags. Of
    // these flags only bit 1, present, reaches the wire.
    QTest::newRow("type, state flags and options are not sent")
        << bytes({0x92, 0xAC, 0xF2, 0x3E, 0xFF}) << bytes({0xAF, 0x00, 0x19, 0x01});
}

// The slot goes to position 5 and not 0, so that a wrong offset in the encoder shows.
void TestTarselExchanges::encode()
{
    QFETCH(QByteArray, slot);
    QFETCH(QByteArray, wire);
    DeviceConfig config;
    config.slots[5] = slotFrom(slot);
    config.controlModule = 0xF5;
    const auto encoded = Tarsel::ConfigLayout::encode(config);
    // Slot 5 starts at byte 4 * 5 = 20; taking 24 bytes and dropping the first 20 leaves its four.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(encoded.data()), 4 * 5 + 4).mid(20), wire);
    // The control module follows the 16 * 4 slot bytes and keeps its low four bits: F5 becomes 05.
    QCOMPARE(int(encoded[64]), 0x05);
    // The flag byte is the last of each slot's four; 0 means that the untouched slots go out as
    // empty.
    for (int i = 0; i < 16; ++i) {
        if (i != 5)
            QCOMPARE(int(encoded[size_t(4 * i + 3)]), 0);
    }
}

void TestTarselExchanges::getAllDeviceInfo()
{
    const QByteArray config = tarselConfig();
    const QByteArray levels = bytes({9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 10, 20, 30, 40, 50, 60});
    Line line(answering({{CmdIdentify, bytes({0x39, 0x30})},
                         {CmdReadConfig, config},
                         {CmdReadSignalLevels, levels}}));
    QVERIFY(line.opened);
    // The fabric is a temporary and gone after this statement, so the transaction has to run
    // without it.
    std::unique_ptr<Interfaces::GetAllDeviceInfo> transaction(
        Tarsel::TransactionFabric().createGetAllDeviceInfo());
    SignalLog log(transaction.get());

    transaction->run(&line.port, std::make_shared<std::atomic_bool>(false));

    QCOMPARE(line.commands(), (QList<quint8> {CmdIdentify, CmdReadConfig, CmdReadSignalLevels}));
    QCOMPARE(log.emitted(), QStringList {"success"});
    const auto response
        = log.arguments("success").value(0).value<Interfaces::GetAllDeviceInfo::Response>();
    // The expected slots come from decodeSlot(), which has its own table test. The fixed values
    // for slots 0 and 1 below catch an error that both sides would share.
    for (int i = 0; i < 16; ++i) {
        const auto *wire = reinterpret_cast<const quint8 *>(config.constData()) + 4 * i;
        QCOMPARE(slotBytes(response.slots[i]), slotBytes(Tarsel::ConfigLayout::decodeSlot(wire)));
    }
    QCOMPARE(response.slots[1].frequency(), 98050u);
    QVERIFY(response.slots[1].modulePresent());
    QVERIFY(!response.slots[0].modulePresent());
    QCOMPARE(int(response.controlModule), 7);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(response.signalLevels), 16), levels);
    // The identification reply 39 30 is low byte first: 0x3039 = 12345.
    QCOMPARE(quint32(response.info.serialNumber), 12345u);
    // A Tarsel reports none of these; they are zero, the firmware version included.
    QCOMPARE(quint16(response.info.firmwareVersion), quint16(0));
    QCOMPARE(quint16(response.info.hardwareId.model), quint16(0));
    QCOMPARE(quint16(response.latchedLowSignal), quint16(0));
    QCOMPARE(quint16(response.latchedNotResponding), quint16(0));
    QCOMPARE(quint16(response.latchedPllFailure), quint16(0));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(response.thresholdLevels), 16),
             QByteArray(16, 0));
}

void TestTarselExchanges::updateDeviceInfo()
{
    const QByteArray levels = bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    Line line(answering({{CmdReadSignalLevels, levels}}));
    QVERIFY(line.opened);
    std::unique_ptr<Interfaces::UpdateDeviceInfo> transaction(
        Tarsel::TransactionFabric().createUpdateDeviceInfo());
    SignalLog log(transaction.get());

    transaction->run(&line.port, std::make_shared<std::atomic_bool>(false));

    // A request is A5, a length, the command, any data and a checksum. The length counts the bytes
    // after itself, here 2; the checksum adds the bytes between A5 and itself, 2 + 3 = 5.
    QCOMPARE(line.peer.requests(), QList<QByteArray> {bytes({0xA5, 0x02, 0x03, 0x05})});
    QCOMPARE(log.emitted(), QStringList {"success"});
    // The struct is compared as a whole, so it must be exactly 16 level bytes and 14 further
    // bytes, with no padding.
    const auto response
        = log.arguments("success").value(0).value<Interfaces::UpdateDeviceInfo::Response>();
    // RDS, stereo and error masks are always zero for a Tarsel.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&response), sizeof response),
             levels + QByteArray(14, 0));
}

// One row for each exchange of the two reading transactions, shared by the failure and the cancel
// test. A new exchange needs a row here to be covered by both.
void TestTarselExchanges::readSteps()
{
    QTest::addColumn<bool>("readAll");
    QTest::addColumn<int>("command");
    QTest::newRow("read all: identification") << true << int(CmdIdentify);
    QTest::newRow("read all: configuration") << true << int(CmdReadConfig);
    QTest::newRow("read all: signal levels") << true << int(CmdReadSignalLevels);
    QTest::newRow("poll: signal levels") << false << int(CmdReadSignalLevels);
}

void TestTarselExchanges::failedExchangeEndsTheRun_data()
{
    readSteps();
}

void TestTarselExchanges::failedExchangeEndsTheRun()
{
    QFETCH(bool, readAll);
    QFETCH(int, command);
    QHash<int, QByteArray> replies {{CmdIdentify, bytes({1, 0})},
                                    {CmdReadConfig, tarselConfig()},
                                    {CmdReadSignalLevels, QByteArray(16, 3)}};
    // The other replies stay in place, so the run gets as far as the command under test.
    replies.remove(command);
    Line line(answering(replies));
    QVERIFY(line.opened);
    const Tarsel::TransactionFabric fabric;
    // The two create functions return different pointer types, and the conditional operator needs
    // one of them cast to the common base.
    std::unique_ptr<Interfaces::Transaction> transaction(
        readAll ? static_cast<Interfaces::Transaction *>(fabric.createGetAllDeviceInfo())
                : fabric.createUpdateDeviceInfo());
    SignalLog log(transaction.get());
    {
        UnplugOnRequest unplug(line.peer, quint8(command));
        transaction->run(&line.port, std::make_shared<std::atomic_bool>(false));
    }
    QCOMPARE(log.emitted(), QStringList {"failure"});
    QCOMPARE(line.commands().last(), quint8(command));
}

void TestTarselExchanges::cancelledRunEmitsNothing_data()
{
    readSteps();
}

void TestTarselExchanges::cancelledRunEmitsNothing()
{
    QFETCH(bool, readAll);
    QFETCH(int, command);
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    Line line(answering({{CmdIdentify, bytes({1, 0})},
                         {CmdReadConfig, tarselConfig()},
                         {CmdReadSignalLevels, QByteArray(16, 3)}},
                        [cancelled, command](quint8 received) {
                            // The flag is set when the request arrives, so the cancel falls in the
                            // middle of an exchange that has already begun.
                            if (received == command)
                                *cancelled = true;
                        }));
    QVERIFY(line.opened);
    const Tarsel::TransactionFabric fabric;
    std::unique_ptr<Interfaces::Transaction> transaction(
        readAll ? static_cast<Interfaces::Transaction *>(fabric.createGetAllDeviceInfo())
                : fabric.createUpdateDeviceInfo());
    SignalLog log(transaction.get());

    transaction->run(&line.port, cancelled);

    // Confirms that the peer did set the flag during the run; an empty log alone would not show
    // why nothing was emitted.
    QVERIFY(*cancelled);
    QCOMPARE(log.emitted(), QStringList {});
    QCOMPARE(line.commands().last(), quint8(command));
}

void TestTarselExchanges::saveSendsTheTarselLayout()
{
    DeviceConfig config = sampleConfig();
    std::unique_ptr<Interfaces::SaveConfigToEprom> transaction(
        Tarsel::TransactionFabric().createSaveConfigToEprom(config));
    // Encoded at creation: later changes to the model do not reach the chassis.
    config.slots[0].setFrequency(50000);
    config.controlModule = 4;
    // The answer to a save carries its status in the command position and has no data, so the peer
    // sends raw frames here instead of using answering(), which maps commands to reply data.
    Line line([](const QByteArray &) { return Replies {{bytes({0xA5, 0x02, 0x00, 0x02})}}; });
    QVERIFY(line.opened);
    SignalLog log(transaction.get());

    transaction->run(&line.port, std::make_shared<std::atomic_bool>(false));

    QCOMPARE(line.peer.requests(), QList<QByteArray> {request(CmdSaveConfig, sampleConfigBytes())});
    // A literal header as a check on request(): length 67 is 65 bytes of configuration plus
    // command and checksum.
    QCOMPARE(line.peer.requests().first().left(3), bytes({0xA5, 67, 0x02}));
    QCOMPARE(log.emitted(), QStringList {"success"});
}

void TestTarselExchanges::saveAnswer_data()
{
    QTest::addColumn<Replies>("replies");
    QTest::addColumn<QStringList>("signalsEmitted");
    const QByteArray stored = bytes({0xA5, 0x02, 0x00, 0x02});
    const QByteArray corrupted = bytes({0xA5, 0x02, 0x05, 0x07});
    // 02 is the save command itself, so this frame must be passed over and not read as a status.
    const QByteArray echo = bytes({0xA5, 0x02, 0x02, 0x04});

    QTest::newRow("A5 02 00 02: stored") << Replies {{stored}} << QStringList {"success"};
    QTest::newRow("A5 02 05 07: corruption")
        << Replies {{corrupted}} << QStringList {"deviceCorruptionDetected"};
    QTest::newRow("answer split across writes")
        << Replies {{stored.left(2)}, {stored.mid(2), 50}} << QStringList {"success"};
    QTest::newRow("echo, then the answer")
        << Replies {{echo}, {stored, 50}} << QStringList {"success"};
    // The command position holds 00, which would mean stored, but the extra data byte rules the
    // frame out and the later corruption frame decides.
    QTest::newRow("frame with data is not an answer")
        << Replies {{ScriptedPeer::frame(0x00, bytes({0x00}))}, {corrupted, 50}}
        << QStringList {"deviceCorruptionDetected"};
    // 2 + 5 is 7, not 8. Were this frame accepted, the result would be corruption instead of
    // success.
    QTest::newRow("bad checksum is not an answer")
        << Replies {{bytes({0xA5, 0x02, 0x05, 0x08})}, {stored, 50}} << QStringList {"success"};
    // The reader has to skip 00 and 5A and start at the A5 byte.
    QTest::newRow("garbage before the answer")
        << Replies {{bytes({0x00, 0x5A}) + corrupted}} << QStringList {"deviceCorruptionDetected"};
    QTest::newRow("A5 02 02 04, an echo only: failure after the deadline")
        << Replies {{echo}} << QStringList {"failure"};
}

void TestTarselExchanges::saveAnswer()
{
    QFETCH(Replies, replies);
    QFETCH(QStringList, signalsEmitted);
    Line line([replies](const QByteArray &) { return replies; });
    QVERIFY(line.opened);
    std::unique_ptr<Interfaces::SaveConfigToEprom> transaction(
        Tarsel::TransactionFabric().createSaveConfigToEprom(sampleConfig()));
    SignalLog log(transaction.get());
    QElapsedTimer timer;
    timer.start();

    transaction->run(&line.port, std::make_shared<std::atomic_bool>(false));

    QCOMPARE(log.emitted(), signalsEmitted);
    // The request is never repeated, whatever the chassis answers.
    QCOMPARE(line.peer.requests().size(), 1);
    // Only the echo-only row runs into the deadline. The limits are in milliseconds: the lower one
    // shows that run() does not give up early, the upper one that the echo does not start a second
    // full wait.
    if (signalsEmitted == QStringList {"failure"})
        QVERIFY2(timer.elapsed() >= 1900 && timer.elapsed() < 3000,
                 qPrintable(QString::number(timer.elapsed())));
}

void TestTarselExchanges::cancelledSaveEmitsNothing()
{
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    // The answer is a valid stored frame, so success would be emitted if the flag were not looked
    // at after the exchange.
    Line line([cancelled](const QByteArray &) {
        *cancelled = true;
        return Replies {{bytes({0xA5, 0x02, 0x00, 0x02})}};
    });
    QVERIFY(line.opened);
    std::unique_ptr<Interfaces::SaveConfigToEprom> transaction(
        Tarsel::TransactionFabric().createSaveConfigToEprom(sampleConfig()));
    SignalLog log(transaction.get());

    transaction->run(&line.port, cancelled);

    QCOMPARE(line.peer.requests().size(), 1);
    QCOMPARE(log.emitted(), QStringList {});
}

// Builds main() around a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestTarselExchanges)
#include "tst_tarselexchanges.moc"
