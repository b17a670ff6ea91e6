/*
 * Pins the command numbers, the status codes and the byte layout of the records exchanged with the
 * device, so that a renumbered constant or a moved field fails here. The slot test takes a setter
 * and the expected bytes from a table, applies the setter to a fresh record and compares its raw
 * memory. The remaining tests check that fields leave their neighbours alone and that a full
 * response begins with the bytes of a configuration. The expected bytes have the lowest byte
 * first.
 */
#include "Commands.h"
#include "ConfigStatus.h"
#include "DeviceConfig.h"
#include "DeviceInfo.h"
#include "interfaces/GetAllDeviceInfo.h"

#include <QtTest/QtTest>
#include <functional>

// Lets the test table hold a function in a column; QFETCH needs the type to be known to Qt.
Q_DECLARE_METATYPE(std::function<void(SlotConfig &)>)

namespace {

using Setter = std::function<void(SlotConfig &)>;

// Copies the memory as it is, so padding inside a record would show up as a difference in length
// or content.
QByteArray bytesOf(const void *data, int size)
{
    return QByteArray(static_cast<const char *>(data), size);
}

} // namespace

class TestWireRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void wireConstants_data();
    void wireConstants();
    void slotConfigFields_data();
    void slotConfigFields();
    void fieldsDoNotOverlap();
    void deviceInfoLayout();
    void responseStartsWithTheConfiguration();
};

void TestWireRecords::wireConstants_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("wire");
    // The right-hand numbers are written out on purpose: comparing a constant with itself would
    // hide a change.
    QTest::newRow("CmdReadConfig") << int(CmdReadConfig) << 1;
    QTest::newRow("CmdSaveConfig") << int(CmdSaveConfig) << 2;
    QTest::newRow("CmdReadSignalLevels") << int(CmdReadSignalLevels) << 3;
    QTest::newRow("CmdIdentify") << int(CmdIdentify) << 4;
    QTest::newRow("CmdSetModuleConfig") << int(CmdSetModuleConfig) << 6;
    QTest::newRow("CmdSetControlModule") << int(CmdSetControlModule) << 7;
    QTest::newRow("CmdReadErrors") << int(CmdReadErrors) << 8;
    QTest::newRow("CmdReadThresholds") << int(CmdReadThresholds) << 11;
    QTest::newRow("CmdSetThresholds") << int(CmdSetThresholds) << 12;
    QTest::newRow("CmdReboot") << int(CmdReboot) << 13;
    QTest::newRow("CmdClearLatchedErrors") << int(CmdClearLatchedErrors) << 14;
    QTest::newRow("CmdReadRadioStatus") << int(CmdReadRadioStatus) << 15;
    QTest::newRow("status done") << int(ConfigStatus::Done) << 0;
    QTest::newRow("status rejected") << int(ConfigStatus::Rejected) << 1;
    QTest::newRow("status wrong parameters") << int(ConfigStatus::WrongParameters) << 2;
    QTest::newRow("status device corruption") << int(ConfigStatus::DeviceCorruption) << 5;
}

void TestWireRecords::wireConstants()
{
    QFETCH(int, value);
    QFETCH(int, wire);
    QCOMPARE(value, wire);
}

void TestWireRecords::slotConfigFields_data()
{
    QTest::addColumn<Setter>("set");
    QTest::addColumn<QByteArray>("bytes");
    // The values come as int because a byte such as 0xA8 does not fit a signed char inside braces;
    // the cast to char follows in the loop.
    const auto row = [](const char *name, Setter set, std::initializer_list<int> values) {
        QByteArray expected;
        for (int v : values)
            expected.append(char(v));
        QTest::newRow(name) << set << expected;
    };
    row("frequency, bits 0-19", [](SlotConfig &s) { s.setFrequency(0xFFFFF); },
        {0xFF, 0xFF, 0x0F, 0x00, 0x00});
    // 1049000 is 0x1001A8 and needs 21 bits. The top bit is dropped, leaving 0x001A8, and does not
    // spill into the module type that starts at bit 20.
    row("frequency keeps its low 20 bits", [](SlotConfig &s) { s.setFrequency(1049000); },
        {0xA8, 0x01, 0x00, 0x00, 0x00});
    // 0x0F moved up by 20 bits is 0x00F00000, which puts F0 into the third byte, above the last
    // four bits of the frequency.
    row("module type, bits 20-23", [](SlotConfig &s) { s.setModuleType(0x0F); },
        {0x00, 0x00, 0xF0, 0x00, 0x00});
    // Bits 24 to 29 share the fourth byte, so this row and the five after it expect 01, 02, 04,
    // 08, 10 and 20 there.
    row("diagnostics off, bit 24", [](SlotConfig &s) { s.setDiagnosticOff(true); },
        {0x00, 0x00, 0x00, 0x01, 0x00});
    row("module present, bit 25", [](SlotConfig &s) { s.setModulePresent(true); },
        {0x00, 0x00, 0x00, 0x02, 0x00});
    row("slot failure, bit 26", [](SlotConfig &s) { s.setSlotFailure(true); },
        {0x00, 0x00, 0x00, 0x04, 0x00});
    row("module replaced, bit 27", [](SlotConfig &s) { s.setModuleReplaced(true); },
        {0x00, 0x00, 0x00, 0x08, 0x00});
    row("not responding, bit 28", [](SlotConfig &s) { s.setNotResponding(true); },
        {0x00, 0x00, 0x00, 0x10, 0x00});
    row("low signal, bit 29", [](SlotConfig &s) { s.setLowSignal(true); },
        {0x00, 0x00, 0x00, 0x20, 0x00});
    row("module options, byte 4", [](SlotConfig &s) { s.moduleOptions = 0xA5; },
        {0x00, 0x00, 0x00, 0x00, 0xA5});
    // 175250 is 0x2AC92, type 1 adds 0x100000 and the present flag adds 0x02000000. Together they
    // are 0x0212AC92, stored as 92 AC 12 02.
    row("175250 kHz, type 1, present",
        [](SlotConfig &s) {
            s.setFrequency(175250);
            s.setModuleType(1);
            s.setModulePresent(true);
        },
        {0x92, 0xAC, 0x12, 0x02, 0x00});
}

void TestWireRecords::slotConfigFields()
{
    QFETCH(Setter, set);
    QFETCH(QByteArray, bytes);
    // The record has to start out as zeros, as a row lists all five bytes and not just those its
    // setter touches.
    SlotConfig slot;
    set(slot);
    QCOMPARE(bytesOf(&slot, sizeof slot), bytes);
}

void TestWireRecords::fieldsDoNotOverlap()
{
    SlotConfig slot;
    // Starting from all ones shows bits cleared by mistake, which a record of zeros would hide.
    slot.setRaw(0xFFFFFFFF);
    slot.setFrequency(0);
    slot.setDiagnosticOff(false);
    // Clearing bits 0-19 and bit 24 takes 0x010FFFFF away from 0xFFFFFFFF.
    QCOMPARE(slot.raw(), 0xFEF00000u);
    QCOMPARE(int(slot.moduleType()), 0x0F);
    QVERIFY(slot.modulePresent() && slot.slotFailure() && slot.moduleReplaced());
    QVERIFY(slot.notResponding() && slot.lowSignal());
}

void TestWireRecords::deviceInfoLayout()
{
    DeviceInfo info;
    QCOMPARE(quint16(info.firmwareVersion), quint16(0x1000));
    info.serialNumber = 0x12345678;
    info.firmwareVersion = 0x1203;
    // The first number takes two bytes and the other two take one each, as the expected bytes
    // show. The whole record is ten bytes long.
    info.hardwareId = {5, 1, 0};
    QCOMPARE(bytesOf(&info, sizeof info),
             QByteArray::fromHex("78563412"
                                 "0312"
                                 "0500"
                                 "01"
                                 "00"));
}

void TestWireRecords::responseStartsWithTheConfiguration()
{
    Interfaces::GetAllDeviceInfo::Response response;
    // A DeviceInfo made on its own starts with version 0x1000, as deviceInfoLayout checks, but
    // inside a response it starts at zero.
    QCOMPARE(quint16(response.info.firmwareVersion), quint16(0)); // built from zero bytes
    // The last slot and the control module lie at the far end of the configuration, where a wrong
    // offset would show.
    response.slots[15].setFrequency(0xABCDE);
    response.controlModule = 9;
    response.latchedLowSignal = 0xFFFF;
    const DeviceConfig &config = response.config();
    QCOMPARE(config.slots[15].frequency(), 0xABCDEu);
    QCOMPARE(int(config.controlModule), 9);
    // The configuration is 81 bytes: 16 slots of 5 bytes and one byte for the control module. The
    // comparison covers the length too, so an added field in DeviceConfig fails here.
    QCOMPARE(bytesOf(&config, sizeof config), bytesOf(&response, 81));
}

QTEST_GUILESS_MAIN(TestWireRecords)
#include "tst_wirerecords.moc"
