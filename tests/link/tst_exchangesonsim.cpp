/*
 * Runs the program's exchanges against a simulated Tarsel or Tarsel-X chassis and checks the
 * signals emitted, the commands the chassis received and the state it is left in. A test builds a
 * setup, opens a port on the simulator's slave path, has a fabric create the transaction for the
 * model and runs it. Most tests do this synchronously through a SimLine; the search test queues
 * its work on an invoker and waits in the event loop. Signal logs and connections must be in place
 * before a transaction starts, and line faults are set once the port is open.
 */
#include "Commands.h"
#include "ExchangeHarness.h"
#include "Port.h"
#include "PortCatalog.h"
#include "SearchDevice.h"
#include "SerialLink.h"
#include "SimulatedChassis.h"
#include "TransactionInvoker.h"
#include "interfaces/GetAllDeviceInfo.h"
#include "interfaces/SaveConfigToEprom.h"
#include "interfaces/SetControlModule.h"
#include "interfaces/SetModuleConfig.h"
#include "interfaces/SetThresholdLevels.h"
#include "interfaces/UpdateDeviceInfo.h"
#include "tarsel/ConfigLayout.h"
#include "tarsel/TransactionFabric.h"
#include "tarselx/TransactionFabric.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QtTest>
#include <cstring>
#include <memory>
#include <optional>

using ExchangeHarness::SignalLog;
using GetAllResponse = Interfaces::GetAllDeviceInfo::Response;
using UpdateResponse = Interfaces::UpdateDeviceInfo::Response;
// Test data columns and QFETCH carry these types in a QVariant, so each has to be a declared
// metatype. The macro must stand at global scope, hence its place before the anonymous namespace.
Q_DECLARE_METATYPE(Sim::Model)
Q_DECLARE_METATYPE(Sim::Pacing)
Q_DECLARE_METATYPE(SlotConfig)

namespace {

// Gives the tests known slots to look for: slot 4 has level 70 over threshold 60, slot 9 alone has
// RDS and stereo, and slot 12 has level 40 under threshold 60, so a low signal is present from the
// start. Several tests repeat these numbers as literals, so a change here has to be carried into
// them.
Sim::ChassisSetup tarselXSetup()
{
    auto setup = Sim::ChassisSetup::blank(Sim::Model::TarselX);
    setup.serialNumber = 12345678;
    setup.firmwareVersion = 0x1203;
    setup.controlModule = 4;
    setup.slots[0] = Sim::SlotSetup::vomar(175250, 3);
    setup.slots[4] = Sim::SlotSetup::vomarX(471250, 70, 60);
    setup.slots[9] = Sim::SlotSetup::vomarR(101700, 8, 65, 49);
    setup.slots[9].rds = true;
    setup.slots[9].stereo = true;
    setup.slots[12] = Sim::SlotSetup::vomarX(543250, 40, 60); // under its threshold
    return setup;
}

// Occupies the first and last slots, 0 and 15, so that an error at either end of the slot table
// shows. Slot 7 is the only one with its diagnostic off, which tarselReadAllAndPoll looks for.
Sim::ChassisSetup tarselSetup()
{
    auto setup = Sim::ChassisSetup::blank(Sim::Model::Tarsel);
    setup.serialNumber = 0x00054321; // a Tarsel reports the low 16 bits
    setup.controlModule = 7;
    setup.slots[0] = Sim::SlotSetup::vomar(175250, 3);
    setup.slots[7] = Sim::SlotSetup::vomar(471250, 2);
    setup.slots[7].diagnosticOff = true;
    setup.slots[15] = Sim::SlotSetup::vomar(49750, 4);
    return setup;
}

Sim::ChassisSetup setupFor(Sim::Model model)
{
    return model == Sim::Model::Tarsel ? tarselSetup() : tarselXSetup();
}

// Copies the bytes, so the result stays valid after the object is gone. Comparing whole structures
// this way includes every byte in them, not just the fields a test names.
QByteArray rawBytes(const void *data, int size)
{
    return QByteArray(static_cast<const char *>(data), size);
}

// The configuration a response should carry for what the chassis reports.
QByteArray expectedConfig(const Sim::SimulatedChassis &chassis)
{
    // A Tarsel-X sends its configuration in the same byte layout as DeviceConfig, so its bytes are
    // compared as they are. A Tarsel's bytes have another layout and must go through ConfigLayout
    // before they can be compared with a DeviceConfig.
    const QByteArray wire = chassis.configBytes();
    if (chassis.model() == Sim::Model::TarselX)
        return wire;
    Tarsel::ConfigLayout::Bytes bytes {};
    // Copies exactly the layout's size, so the chassis must report at least that many bytes.
    std::memcpy(bytes.data(), wire.constData(), bytes.size());
    const DeviceConfig config = Tarsel::ConfigLayout::decode(bytes);
    return rawBytes(&config, sizeof config);
}

// The program's side of a line to a simulated chassis, opened on the test thread; transactions
// run on it synchronously.
struct SimLine
{
    // The steps depend on each other: the slave path exists only once the chassis is built, and
    // the link is set up only if the port did open. A constructor cannot return a failure, so the
    // outcome is kept in opened and each test has to check it first.
    explicit SimLine(const Sim::ChassisSetup &setup)
        : chassis(setup)
    {
        port.setPortName(chassis.slavePath());
        opened
            = chassis.isValid() && port.open(QIODevice::ReadWrite) && SerialLink(&port).setupPort();
    }

    template<typename T>
    void run(T *transaction)
    {
        // Returns when the exchange is over, so the log and the chassis can be examined on the
        // next line. Each run gets a new flag that starts false; no test keeps a copy, so none can
        // raise it during a run.
        transaction->run(&port, std::make_shared<std::atomic_bool>(false));
    }

    // Declared before the port, so it is built first and destroyed last: the port closes while the
    // simulator's end of the line still exists.
    Sim::SimulatedChassis chassis;
    Port port;
    bool opened = false;
};

// Returns a reference to a static object, so callers may keep it for the whole test. Both fabrics
// are created on the first call, whichever model is asked for.
const Interfaces::TransactionFabric &fabricFor(Sim::Model model)
{
    static const Tarsel::TransactionFabric tarsel;
    static const TarselX::TransactionFabric tarselX;
    if (model == Sim::Model::Tarsel)
        return tarsel;
    return tarselX;
}

// Builds the slot a test asks the chassis to take. The module is marked present, since a request
// is about an occupied slot, and the options byte is stored as given.
SlotConfig slotConfig(quint32 frequency, quint8 type, quint8 options = 0)
{
    SlotConfig slot;
    slot.setFrequency(frequency);
    slot.setModuleType(type);
    slot.setModulePresent(true);
    slot.moduleOptions = options;
    return slot;
}

} // namespace

// QtTest runs the private slots in order and calls a slot once for each row of the _data slot of
// the same name. Every call builds its own chassis, so a changed slot or an injected fault cannot
// reach the next row.
class TestExchangesOnSim : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void searchFindsAndReadsTheChassis_data();
    void searchFindsAndReadsTheChassis();
    void tarselXReadAll();
    void tarselXPoll();
    void tarselReadAllAndPoll();
    void tarselXModuleConfig_data();
    void tarselXModuleConfig();
    void tarselXControlModuleAndThresholds();
    void saveToEprom_data();
    void saveToEprom();
    void lineFaults_data();
    void lineFaults();
};

void TestExchangesOnSim::searchFindsAndReadsTheChassis_data()
{
    QTest::addColumn<Sim::Model>("model");
    QTest::addColumn<Sim::Pacing>("pacing");
    // The device type travels as an int, which needs no metatype declaration of its own.
    QTest::addColumn<int>("type");
    QTest::newRow("Tarsel") << Sim::Model::Tarsel << Sim::Pacing::Off << int(SearchDevice::Tarsel);
    QTest::newRow("Tarsel-X") << Sim::Model::TarselX << Sim::Pacing::Off
                              << int(SearchDevice::TarselX);
    QTest::newRow("Tarsel-X at line speed, its reply arriving in pieces")
        << Sim::Model::TarselX << Sim::Pacing::LineSpeed << int(SearchDevice::TarselX);
}

// The search runs on an invoker of its own behind a silent chassis; the read that follows runs on
// the same invoker and so on the port the search left open.
void TestExchangesOnSim::searchFindsAndReadsTheChassis()
{
    QFETCH(Sim::Model, model);
    QFETCH(Sim::Pacing, pacing);
    QFETCH(int, type);
    // Stands first in the port list, so the search has to give up on a port that opens but never
    // answers before it reaches the real chassis.
    Sim::SimulatedChassis silent(Sim::ChassisSetup::blank(Sim::Model::TarselX));
    silent.setSilent(true);
    auto setup = setupFor(model);
    setup.pacing = pacing;
    Sim::SimulatedChassis chassis(setup);
    QVERIFY(silent.isValid() && chassis.isValid());

    QObject context;
    QList<SearchDevice::DeviceType> found;
    std::optional<GetAllResponse> response;
    // Declared after context, found and response, so it is destroyed before them and the lambdas'
    // references stay valid while it shuts down.
    TransactionInvoker invoker;
    auto *search = new SearchDevice(PortCatalog::fixed({silent.slavePath(), chassis.slavePath()}));
    // Connected before the search is queued, or a quick result could be missed. With context as
    // receiver the lambda runs on the test thread, so found needs no lock.
    QObject::connect(search, &SearchDevice::found, &context,
                     [&found](SearchDevice::DeviceType t) { found << t; });
    invoker.enqueue(search);
    // Keeps the event loop turning while it waits, so that queued signals are delivered. A failure
    // leaves the function here, and the read is then never queued.
    QTRY_COMPARE_WITH_TIMEOUT(found.size(), 1, 5000);
    QCOMPARE(int(found.first()), type);

    auto *read = fabricFor(model).createGetAllDeviceInfo();
    QObject::connect(read, &Interfaces::GetAllDeviceInfo::success, &context,
                     [&response](const GetAllResponse &r) { response = r; });
    invoker.enqueue(read);
    QTRY_VERIFY_WITH_TIMEOUT(response.has_value(), 5000);

    // One identification and nothing else: the search asked the silent chassis once, without a
    // repeat, and the later read did not go to its port.
    QCOMPARE(silent.receivedCommands(), QList<quint8> {CmdIdentify});
    QCOMPARE(rawBytes(&response->config(), sizeof(DeviceConfig)), expectedConfig(chassis));
    // For a Tarsel, 0x00054321 is cut to its low 16 bits, 0x4321; a Tarsel-X gives the full
    // 12345678. The casts give QCOMPARE the same type on both sides.
    QCOMPARE(quint32(response->info.serialNumber),
             model == Sim::Model::Tarsel ? quint32(0x4321) : quint32(12345678));
}

void TestExchangesOnSim::tarselXReadAll()
{
    SimLine line(tarselXSetup());
    QVERIFY(line.opened);
    // Slot 4 stopped responding for a while: latched, but no longer current.
    line.chassis.setNotResponding(4, true);
    // The result is not used; the call makes the chassis evaluate its errors while slot 4 is
    // failing, before the fault is taken away again.
    line.chassis.errors();
    line.chassis.setNotResponding(4, false);
    // Confirms the starting point: bit 4 is latched but not current. Without it a missing clear
    // command below could be blamed on the transaction when the setup was at fault.
    const auto before = line.chassis.errors();
    QCOMPARE(before.latchedNotResponding, quint16(1 << 4));
    QCOMPARE(before.notResponding, quint16(0));

    std::unique_ptr<Interfaces::GetAllDeviceInfo> read(
        TarselX::TransactionFabric().createGetAllDeviceInfo());
    // Has to be attached before the run, because the signals are emitted during it.
    SignalLog log(read.get());
    line.run(read.get());

    QCOMPARE(log.emitted(), QStringList {"success"});
    const auto response = log.arguments("success").value(0).value<GetAllResponse>();
    // The clear comes last, after the errors have been read, and is sent because slot 4's latched
    // error is no longer current. Slot 12's low signal alone would not cause it, as tarselXPoll
    // shows.
    QCOMPARE(line.chassis.receivedCommands(),
             (QList<quint8> {CmdIdentify, CmdReadConfig, CmdReadErrors, CmdReadThresholds,
                             CmdReadSignalLevels, CmdClearLatchedErrors}));
    QCOMPARE(quint32(response.info.serialNumber), 12345678u);
    QCOMPARE(quint16(response.info.firmwareVersion), quint16(0x1203));
    QCOMPARE(quint16(response.info.hardwareId.model), quint16(5));
    QCOMPARE(int(response.info.hardwareId.revision), 1);
    QCOMPARE(rawBytes(&response.config(), sizeof(DeviceConfig)), line.chassis.configBytes());
    QCOMPARE(response.slots[4].frequency(), 471250u);
    // A slot made with vomarX reports module type 2; the rows of tarselXModuleConfig depend on
    // this number.
    QCOMPARE(int(response.slots[4].moduleType()), 2);
    QVERIFY(response.slots[4].modulePresent());
    QVERIFY(!response.slots[5].modulePresent());
    QCOMPARE(int(response.controlModule), 4);
    QCOMPARE(int(response.thresholdLevels[4]), 60);
    QCOMPARE(int(response.signalLevels[12]), 40);
    // As read before the clear, which the chassis has carried out.
    QCOMPARE(quint16(response.latchedNotResponding), quint16(1 << 4));
    // Slot 12's level 40 is below its threshold 60, which sets bit 12, or 0x1000. Slots 4 and 9
    // are over their thresholds and leave their bits clear.
    QCOMPARE(quint16(response.latchedLowSignal), quint16(1 << 12));
    QCOMPARE(line.chassis.errors().latchedNotResponding, quint16(0));
}

void TestExchangesOnSim::tarselXPoll()
{
    SimLine line(tarselXSetup());
    QVERIFY(line.opened);
    // Adds an error that stays current during the poll, next to slot 12's low signal, so two
    // different masks have a bit to show.
    line.chassis.setPllFailure(4, true);

    std::unique_ptr<Interfaces::UpdateDeviceInfo> poll(
        TarselX::TransactionFabric().createUpdateDeviceInfo());
    SignalLog log(poll.get());
    line.run(poll.get());

    QCOMPARE(log.emitted(), QStringList {"success"});
    const auto response = log.arguments("success").value(0).value<UpdateResponse>();
    // Every latched error is still current: nothing to clear.
    QCOMPARE(line.chassis.receivedCommands(),
             (QList<quint8> {CmdReadErrors, CmdReadSignalLevels, CmdReadRadioStatus}));
    QCOMPARE(int(response.signalLevels[4]), 70);
    QCOMPARE(int(response.signalLevels[12]), 40);
    // Slot 9 is the only one set up with RDS and stereo, so both masks are exactly bit 9, or
    // 0x200.
    QCOMPARE(quint16(response.rdsMask), quint16(1 << 9));
    QCOMPARE(quint16(response.stereoMask), quint16(1 << 9));
    QCOMPARE(quint16(response.lowSignalMask), quint16(1 << 12));
    QCOMPARE(quint16(response.pllFailureMask), quint16(1 << 4));
    QCOMPARE(quint16(response.notRespondingMask), quint16(0));
}

void TestExchangesOnSim::tarselReadAllAndPoll()
{
    SimLine line(tarselSetup());
    QVERIFY(line.opened);
    const Tarsel::TransactionFabric fabric;
    std::unique_ptr<Interfaces::GetAllDeviceInfo> read(fabric.createGetAllDeviceInfo());
    std::unique_ptr<Interfaces::UpdateDeviceInfo> poll(fabric.createUpdateDeviceInfo());
    SignalLog readLog(read.get());
    SignalLog pollLog(poll.get());
    // Both transactions use the same line, so the chassis collects their commands in one list. The
    // first three belong to the read and the last to the poll. A Tarsel is not asked for errors,
    // thresholds or radio status.
    line.run(read.get());
    line.run(poll.get());

    QCOMPARE(
        line.chassis.receivedCommands(),
        (QList<quint8> {CmdIdentify, CmdReadConfig, CmdReadSignalLevels, CmdReadSignalLevels}));
    QCOMPARE(readLog.emitted(), QStringList {"success"});
    const auto all = readLog.arguments("success").value(0).value<GetAllResponse>();
    QCOMPARE(quint32(all.info.serialNumber), 0x4321u);
    QCOMPARE(quint16(all.info.firmwareVersion), quint16(0));
    // Written out as literal bytes because expectedConfig uses the program's own decoder and could
    // not reveal an error in it. The frequency 175250 is 0x2AC92: the bytes 0x92 and 0xAC, then
    // the 2 in the low half of the third byte.
    QCOMPARE(rawBytes(&all.slots[0], 5), ExchangeHarness::bytes({0x92, 0xAC, 0x12, 0x02, 0x00}));
    QCOMPARE(all.slots[7].frequency(), 471250u);
    QVERIFY(all.slots[7].diagnosticOff());
    QCOMPARE(all.slots[15].frequency(), 49750u);
    QVERIFY(!all.slots[1].modulePresent());
    QCOMPARE(int(all.controlModule), 7);
    QCOMPARE(int(all.signalLevels[15]), 4);

    QCOMPARE(pollLog.emitted(), QStringList {"success"});
    const auto levels = pollLog.arguments("success").value(0).value<UpdateResponse>();
    // Nothing changes on the chassis between the two transactions, so the poll must see the levels
    // the read saw.
    QCOMPARE(rawBytes(levels.signalLevels, 16), rawBytes(all.signalLevels, 16));
    // Reads 14 bytes starting at rdsMask, across the members that follow it. It depends on their
    // order and packing, so a change to the response structure has to be checked against this
    // line.
    QCOMPARE(rawBytes(&levels.rdsMask, 14), QByteArray(14, 0));
}

// Slot 4 starts at 471250 with module type 2, and each refused row breaks one condition: 900000 is
// out of range, type 3 does not match the module, and 16 is one past the last slot. After a
// refusal slot 4 must still be at 471250.
void TestExchangesOnSim::tarselXModuleConfig_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<SlotConfig>("config");
    QTest::addColumn<QStringList>("signalsEmitted");
    QTest::addColumn<quint32>("frequencyAfter"); // of slot 4
    QTest::newRow("new frequency taken")
        << 4 << slotConfig(479250, 2) << QStringList {"success"} << 479250u;
    QTest::newRow("frequency outside the module's range refused")
        << 4 << slotConfig(900000, 2) << QStringList {"wrongParametersDetected"} << 471250u;
    QTest::newRow("another module type refused")
        << 4 << slotConfig(479250, 3) << QStringList {"wrongParametersDetected"} << 471250u;
    QTest::newRow("slot 16 refused")
        << 16 << slotConfig(479250, 2) << QStringList {"wrongParametersDetected"} << 471250u;
}

void TestExchangesOnSim::tarselXModuleConfig()
{
    QFETCH(int, slot);
    QFETCH(SlotConfig, config);
    QFETCH(QStringList, signalsEmitted);
    QFETCH(quint32, frequencyAfter);
    SimLine line(tarselXSetup());
    QVERIFY(line.opened);
    std::unique_ptr<Interfaces::SetModuleConfig> set(
        TarselX::TransactionFabric().createSetModuleConfig(quint8(slot), config));
    SignalLog log(set.get());
    line.run(set.get());

    QCOMPARE(log.emitted(), signalsEmitted);
    QCOMPARE(line.chassis.slot(4).frequency, frequencyAfter);
    // Setting a module changes the working configuration only. The stored one keeps its old
    // frequency even when the request succeeds.
    QCOMPARE(line.chassis.storedSlot(4).frequency, 471250u); // until saved
}

void TestExchangesOnSim::tarselXControlModuleAndThresholds()
{
    SimLine line(tarselXSetup());
    QVERIFY(line.opened);
    const TarselX::TransactionFabric fabric;
    Interfaces::TransactionFabric::ThresholdLevels levels {};
    // Gives each slot its own value, 30 to 45, so levels sent in the wrong order or shifted by a
    // slot are noticed. None of them equals a threshold given in tarselXSetup.
    for (int i = 0; i < 16; ++i)
        levels[size_t(i)] = quint8(30 + i);
    std::unique_ptr<Interfaces::SetControlModule> control(fabric.createSetControlModule(9));
    std::unique_ptr<Interfaces::SetThresholdLevels> thresholds(
        fabric.createSetThresholdLevels(levels));
    SignalLog controlLog(control.get());
    SignalLog thresholdLog(thresholds.get());
    line.run(control.get());
    line.run(thresholds.get());

    QCOMPARE(controlLog.emitted(), QStringList {"success"});
    QCOMPARE(thresholdLog.emitted(), QStringList {"success"});
    QCOMPARE(line.chassis.controlModule(), 9);
    for (int i = 0; i < 16; ++i)
        QCOMPARE(int(line.chassis.threshold(i)), 30 + i);
}

// Covers both outcomes of a save: a chassis that decides for itself stores the configuration,
// while a forced status must produce its own signal and leave the stored copy alone.
void TestExchangesOnSim::saveToEprom_data()
{
    QTest::addColumn<Sim::Model>("model");
    QTest::addColumn<int>("forcedStatus"); // -1: the chassis decides
    QTest::addColumn<QStringList>("signalsEmitted");
    QTest::addColumn<bool>("stored");
    QTest::newRow("Tarsel-X stores")
        << Sim::Model::TarselX << -1 << QStringList {"success"} << true;
    QTest::newRow("Tarsel-X refuses, status 2")
        << Sim::Model::TarselX << 2 << QStringList {"wrongParametersDetected"} << false;
    QTest::newRow("Tarsel-X reports a corruption, status 5")
        << Sim::Model::TarselX << 5 << QStringList {"deviceCorruptionDetected"} << false;
    QTest::newRow("Tarsel-X status 1: unexpected")
        << Sim::Model::TarselX << 1 << QStringList {"unexpectedStatus"} << false;
    QTest::newRow("Tarsel stores") << Sim::Model::Tarsel << -1 << QStringList {"success"} << true;
    QTest::newRow("Tarsel reports a corruption")
        << Sim::Model::Tarsel << 5 << QStringList {"deviceCorruptionDetected"} << false;
}

// The program reads the chassis, changes slot 0's frequency and the control module in its copy
// and saves the whole configuration.
void TestExchangesOnSim::saveToEprom()
{
    QFETCH(Sim::Model, model);
    QFETCH(int, forcedStatus);
    QFETCH(QStringList, signalsEmitted);
    QFETCH(bool, stored);
    SimLine line(setupFor(model));
    QVERIFY(line.opened);
    const Interfaces::TransactionFabric &fabric = fabricFor(model);
    std::unique_ptr<Interfaces::GetAllDeviceInfo> read(fabric.createGetAllDeviceInfo());
    SignalLog readLog(read.get());
    line.run(read.get());
    QCOMPARE(readLog.emitted(), QStringList {"success"});
    // Taken by value, because the response is a temporary that ends with this statement.
    DeviceConfig config = readLog.arguments("success").value(0).value<GetAllResponse>().config();
    // Both new values differ from what either setup starts with, 175250 and control module 4 or 7,
    // so a save that did not happen cannot pass for one that did.
    config.slots[0].setFrequency(183250);
    config.controlModule = 0;

    // Forced only after the read has succeeded, so that it bears on the save alone.
    if (forcedStatus >= 0)
        line.chassis.forceConfigStatus(quint8(forcedStatus));
    std::unique_ptr<Interfaces::SaveConfigToEprom> save(fabric.createSaveConfigToEprom(config));
    SignalLog log(save.get());
    line.run(save.get());

    QCOMPARE(log.emitted(), signalsEmitted);
    QCOMPARE(line.chassis.storedSlot(0).frequency, stored ? 183250u : 175250u);
    QCOMPARE(line.chassis.storedControlModule(), stored ? 0 : setupFor(model).controlModule);
    // Holds for the refused rows too: an answer with a bad status is final, and the command is not
    // sent again.
    QCOMPARE(line.chassis.receivedCommands().count(CmdSaveConfig), 1);
}

void TestExchangesOnSim::lineFaults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("succeeds");
    // Shows how often the first request went out: 1 when its reply is usable, 2 when it had to be
    // repeated, 0 when nothing reached the chassis.
    QTest::addColumn<int>("identifications"); // requests of the first exchange
    QTest::newRow("noise before every reply") << "noise" << true << 1;
    QTest::newRow("first reply lost: sent again after the deadline") << "drop" << true << 2;
    QTest::newRow("first reply with a bad checksum: sent again") << "checksum" << true << 2;
    QTest::newRow("cable pulled: failure at once") << "unplug" << false << 0;
    QTest::newRow("silent chassis: failure after two transmissions") << "silent" << false << 2;
}

void TestExchangesOnSim::lineFaults()
{
    QFETCH(QString, fault);
    QFETCH(bool, succeeds);
    QFETCH(int, identifications);
    SimLine line(tarselXSetup());
    QVERIFY(line.opened);
    // Faults are set after the port has opened, or an unplugged line would already fail there. The
    // strings must match those in the rows, since an unknown one would leave the line without a
    // fault.
    if (fault == "noise")
        line.chassis.setNoise(ExchangeHarness::bytes({0x00, 0xFF, 0x5A, 0x02}));
    else if (fault == "drop")
        line.chassis.dropReplies(1);
    else if (fault == "checksum")
        line.chassis.corruptChecksums(1);
    else if (fault == "unplug")
        line.chassis.unplug();
    else if (fault == "silent")
        line.chassis.setSilent(true);

    std::unique_ptr<Interfaces::GetAllDeviceInfo> read(
        TarselX::TransactionFabric().createGetAllDeviceInfo());
    SignalLog log(read.get());
    QElapsedTimer timer;
    timer.start();
    line.run(read.get());

    // The list must hold exactly one signal, so a retry that succeeds must not also report the
    // failed first attempt.
    QCOMPARE(log.emitted(), QStringList {succeeds ? "success" : "failure"});
    QCOMPARE(line.chassis.receivedCommands().count(CmdIdentify), identifications);
    if (succeeds) {
        const auto response = log.arguments("success").value(0).value<GetAllResponse>();
        QCOMPARE(rawBytes(&response.config(), sizeof(DeviceConfig)), line.chassis.configBytes());
    }
    // Tells a failure noticed at once from one found by waiting for replies that cannot come. The
    // elapsed time is printed if the limit is passed.
    if (fault == "unplug")
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
}

QTEST_GUILESS_MAIN(TestExchangesOnSim)
#include "tst_exchangesonsim.moc"
