/*
 * Runs the Tarsel-X transactions (read all, poll, three setters and save) against a scripted
 * chassis and checks requests, signals and response bytes. create() turns an Operation into a
 * transaction with fixed arguments, so one table can cover different operations, and chassis()
 * supplies the replies by command. The read tests compare whole response structs with the joined
 * reply bytes, which ties them to the struct layout. The error reply decides whether a read ends
 * with a clear request, so tests that need this step script a latched error.
 */
#include "Commands.h"
#include "ExchangeHarness.h"
#include "interfaces/GetAllDeviceInfo.h"
#include "interfaces/SaveConfigToEprom.h"
#include "interfaces/SetControlModule.h"
#include "interfaces/SetModuleConfig.h"
#include "interfaces/SetThresholdLevels.h"
#include "interfaces/UpdateDeviceInfo.h"
#include "tarselx/TransactionFabric.h"

#include <QtTest/QtTest>
#include <cstring>
#include <memory>

using namespace ExchangeHarness;

namespace {

// Stands for a transaction in the test tables, where a row can hold a plain value but not a
// transaction; create() does the translation.
enum Operation {
    ReadAll,
    Poll,
    ControlModule,
    ModuleConfig,
    ThresholdLevels,
    Save,
};

// Low byte first: 0x8001 becomes 01 80.
QByteArray wordBytes(const QList<quint16> &words)
{
    QByteArray out;
    for (quint16 w : words)
        out.append(char(w & 0xFF)).append(char(w >> 8));
    return out;
}

// Current low signal, not responding, PLL failure, then the latched ones.
QByteArray errorReply(quint16 low, quint16 notResponding, quint16 pll, quint16 latchedLow,
                      quint16 latchedNotResponding, quint16 latchedPll)
{
    // Six words give 12 bytes. The tests split them in the middle: left(6) is the current half,
    // mid(6) the latched one.
    return wordBytes({low, notResponding, pll, latchedLow, latchedNotResponding, latchedPll});
}

// Each value is cut to one byte, so a long run can wrap and repeat. Config just avoids this: its
// last slot byte is 0x11 + 79 * 3 = 0xFE.
QByteArray sequence(int count, int first, int step = 1)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out.append(char(first + i * step));
    return out;
}

// A Tarsel-X with distinct contents in every reply, so misplaced bytes show.
const QByteArray Identity = bytes({0x78, 0x56, 0x34, 0x12, 0x03, 0x12, 0x05, 0x00, 0x01, 0x00});
// Sixteen slots of five bytes and the control module, 81 bytes in all, the raw form of a
// DeviceConfig.
const QByteArray Config = sequence(80, 0x11, 3) + bytes({0x05});
const QByteArray Thresholds = sequence(16, 0x40);
const QByteArray Levels = sequence(16, 0x90, 2);
const QByteArray Radio = bytes({0x21, 0x00, 0x01, 0x80, 0xDE, 0xAD, 0xBE, 0xEF});

// The error reply is the one part that varies between tests. The setters, the save and the clear
// are answered with a single status byte, 0 for success.
QHash<int, QByteArray> chassis(const QByteArray &errors)
{
    return {
        {int(CmdIdentify), Identity},
        {int(CmdReadConfig), Config},
        {int(CmdReadErrors), errors},
        {int(CmdReadThresholds), Thresholds},
        {int(CmdReadSignalLevels), Levels},
        {int(CmdReadRadioStatus), Radio},
        {int(CmdClearLatchedErrors), bytes({0x00})},
        {int(CmdSetControlModule), bytes({0x00})},
        {int(CmdSetModuleConfig), bytes({0x00})},
        {int(CmdSetThresholds), bytes({0x00})},
        {int(CmdSaveConfig), bytes({0x00})},
    };
}

// As bytes this is 92 AC 12 02 00: 175250 is 0x2AC92, type 1 sits above its top four bits, and 02
// means present with diagnostics on. The request tests expect exactly these bytes.
SlotConfig tunedSlot()
{
    SlotConfig slot;
    slot.setFrequency(175250);
    slot.setModuleType(1);
    slot.setModulePresent(true);
    return slot;
}

// Reads sizeof(DeviceConfig) bytes, so Config must not be shorter than the struct. The slots hold
// a byte pattern and not sensible frequencies, which is enough because the save request carries
// the struct unchanged.
DeviceConfig patternConfig()
{
    DeviceConfig config;
    std::memcpy(&config, Config.constData(), sizeof config);
    return config;
}

// size() counts elements while memcpy counts bytes, so this holds as long as a level is one byte
// and there are at most 16 of them.
Interfaces::TransactionFabric::ThresholdLevels patternLevels()
{
    Interfaces::TransactionFabric::ThresholdLevels levels {};
    std::memcpy(levels.data(), Thresholds.constData(), levels.size());
    return levels;
}

// The caller owns the result. The fabric is destroyed on return, so the transaction has to run
// without it. The arguments used here reappear as bytes in configurationRequest_data(), so change
// both together.
std::unique_ptr<Interfaces::Transaction> create(Operation operation)
{
    const TarselX::TransactionFabric fabric;
    switch (operation) {
    case ReadAll:
        return std::unique_ptr<Interfaces::Transaction>(fabric.createGetAllDeviceInfo());
    case Poll:
        return std::unique_ptr<Interfaces::Transaction>(fabric.createUpdateDeviceInfo());
    case ControlModule:
        return std::unique_ptr<Interfaces::Transaction>(fabric.createSetControlModule(3));
    case ModuleConfig:
        return std::unique_ptr<Interfaces::Transaction>(
            fabric.createSetModuleConfig(2, tunedSlot()));
    case ThresholdLevels:
        return std::unique_ptr<Interfaces::Transaction>(
            fabric.createSetThresholdLevels(patternLevels()));
    case Save:
        return std::unique_ptr<Interfaces::Transaction>(
            fabric.createSaveConfigToEprom(patternConfig()));
    }
    // Reached only with a value outside the enum. The switch has no default, so compilers can warn
    // about an operation without a case.
    return nullptr;
}

QByteArray rawBytes(const void *data, int size)
{
    return QByteArray(static_cast<const char *>(data), size);
}

} // namespace

// Lets an Operation be a table column. It must come before the first addColumn or QFETCH that uses
// the type, and outside the anonymous namespace because it specialises a Qt template.
Q_DECLARE_METATYPE(Operation)

class TestTarselXExchanges : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void getAllDeviceInfo_data();
    void getAllDeviceInfo();
    void updateDeviceInfo_data();
    void updateDeviceInfo();
    void failedExchangeEndsTheRun_data();
    void failedExchangeEndsTheRun();
    void cancelledRunEmitsNothing_data();
    void cancelledRunEmitsNothing();
    void configurationRequest_data();
    void configurationRequest();
    void statusTable_data();
    void statusTable();
    void requestDataCapturedAtCreation();

private:
    // Each fills the table of two tests. They are not slots, so Qt Test does not run them by
    // themselves.
    void latchRows();
    void stepRows();
};

// The rule behind the rows: a clear is due when latched & ~current is not 0 for at least one kind
// of error, each kind being compared with its own current mask.
void TestTarselXExchanges::latchRows()
{
    QTest::addColumn<QByteArray>("errors");
    QTest::addColumn<bool>("clears");
    QTest::newRow("no errors: no clear") << errorReply(0, 0, 0, 0, 0, 0) << false;
    // 0x0003 & ~0x0001 leaves 0x0002, so slot 1 calls for a clear even though slot 0 still has its
    // error.
    QTest::newRow("latched low signal of slot 1 no longer current: clear")
        << errorReply(0x0001, 0, 0, 0x0003, 0, 0) << true;
    QTest::newRow("latched low signal still current: no clear")
        << errorReply(0x0001, 0, 0, 0x0001, 0, 0) << false;
    // 0x8001 & ~0x8000 = 0x0001: slot 0 has recovered while slot 15 still does not respond.
    QTest::newRow("latched not responding no longer current: clear")
        << errorReply(0, 0x8000, 0, 0, 0x8001, 0) << true;
    QTest::newRow("latched PLL failure no longer current: clear")
        << errorReply(0, 0, 0, 0, 0, 0x0400) << true;
    // The latched masks are 0, so there is nothing to clear, whatever is current.
    QTest::newRow("current errors not yet latched: no clear")
        << errorReply(0x0004, 0x0010, 0x0100, 0, 0, 0) << false;
    // Slot 1 has a current low signal and a latched PLL failure. Merging the kinds before
    // comparing would hide that the PLL latch is out of date.
    QTest::newRow("a latch current for another kind only: clear")
        << errorReply(0x0002, 0, 0, 0, 0, 0x0002) << true;
}

void TestTarselXExchanges::getAllDeviceInfo_data()
{
    latchRows();
}

void TestTarselXExchanges::getAllDeviceInfo()
{
    QFETCH(QByteArray, errors);
    QFETCH(bool, clears);
    Line line(answering(chassis(errors)));
    QVERIFY(line.opened);
    auto transaction = create(ReadAll);
    SignalLog log(transaction.get());

    transaction->run(&line.port, std::make_shared<std::atomic_bool>(false));

    QList<quint8> expected {CmdIdentify, CmdReadConfig, CmdReadErrors, CmdReadThresholds,
                            CmdReadSignalLevels};
    // The clear comes after all the reads, so it cannot alter what they return.
    if (clears)
        expected << CmdClearLatchedErrors;
    QCOMPARE(line.commands(), expected);
    // Literal bytes that do not depend on request(): length 2, command 4, checksum 2 + 4 = 6.
    QCOMPARE(line.peer.requests().first(), bytes({0xA5, 0x02, 0x04, 0x06}));
    QCOMPARE(log.emitted(), QStringList {"success"});
    // The whole struct is compared below, so it must have no padding: 81 + 6 + 16 + 16 + 10 + 6 =
    // 135 bytes.
    const auto response
        = log.arguments("success").value(0).value<Interfaces::GetAllDeviceInfo::Response>();
    // The latched masks are the ones read before any clearing; the current ones follow the
    // identity.
    QCOMPARE(rawBytes(&response, sizeof response),
             Config + errors.mid(6) + Levels + Thresholds + Identity + errors.left(6));
}

void TestTarselXExchanges::updateDeviceInfo_data()
{
    latchRows();
}

void TestTarselXExchanges::updateDeviceInfo()
{
    QFETCH(QByteArray, errors);
    QFETCH(bool, clears);
    Line line(answering(chassis(errors)));
    QVERIFY(line.opened);
    auto transaction = create(Poll);
    SignalLog log(transaction.get());

    transaction->run(&line.port, std::make_shared<std::atomic_bool>(false));

    // A poll leaves out identity, configuration and thresholds and reads the radio status instead;
    // a clear, if due, is again the last request.
    QList<quint8> expected {CmdReadErrors, CmdReadSignalLevels, CmdReadRadioStatus};
    if (clears)
        expected << CmdClearLatchedErrors;
    QCOMPARE(line.commands(), expected);
    QCOMPARE(log.emitted(), QStringList {"success"});
    const auto response
        = log.arguments("success").value(0).value<Interfaces::UpdateDeviceInfo::Response>();
    // 16 + 8 + 6 = 30 bytes. The latched half of the error reply does not appear in this response;
    // it only decides about the clear.
    QCOMPARE(rawBytes(&response, sizeof response), Levels + Radio + errors.left(6));
}

// One row for each exchange of each operation, used by the failure and the cancel test. A new
// exchange needs a row here to be covered by both.
void TestTarselXExchanges::stepRows()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<int>("command");
    const struct
    {
        const char *name;
        Operation operation;
        Command command;
    } steps[] = {
        {"read all: identification", ReadAll, CmdIdentify},
        {"read all: configuration", ReadAll, CmdReadConfig},
        {"read all: errors", ReadAll, CmdReadErrors},
        {"read all: thresholds", ReadAll, CmdReadThresholds},
        {"read all: signal levels", ReadAll, CmdReadSignalLevels},
        {"read all: clearing the latched errors", ReadAll, CmdClearLatchedErrors},
        {"poll: errors", Poll, CmdReadErrors},
        {"poll: signal levels", Poll, CmdReadSignalLevels},
        {"poll: radio status", Poll, CmdReadRadioStatus},
        {"poll: clearing the latched errors", Poll, CmdClearLatchedErrors},
        {"control module", ControlModule, CmdSetControlModule},
        {"module configuration", ModuleConfig, CmdSetModuleConfig},
        {"thresholds", ThresholdLevels, CmdSetThresholds},
        {"save", Save, CmdSaveConfig},
    };
    for (const auto &step : steps)
        QTest::newRow(step.name) << step.operation << int(step.command);
}

void TestTarselXExchanges::failedExchangeEndsTheRun_data()
{
    stepRows();
}

// The chassis goes away when the given request arrives: that exchange fails, the run reports
// failure() alone and sends nothing more.
void TestTarselXExchanges::failedExchangeEndsTheRun()
{
    QFETCH(Operation, operation);
    QFETCH(int, command);
    // Slot 0 has a latched low signal that is no longer current, so read all and poll both send
    // the clear request. With no latched error the two clearing rows would never reach their
    // command.
    QHash<int, QByteArray> replies = chassis(errorReply(0, 0, 0, 0x0001, 0, 0));
    replies.remove(command);
    Line line(answering(replies));
    QVERIFY(line.opened);
    auto transaction = create(operation);
    SignalLog log(transaction.get());
    {
        UnplugOnRequest unplug(line.peer, quint8(command));
        transaction->run(&line.port, std::make_shared<std::atomic_bool>(false));
    }
    QCOMPARE(log.emitted(), QStringList {"failure"});
    QCOMPARE(line.commands().last(), quint8(command));
}

void TestTarselXExchanges::cancelledRunEmitsNothing_data()
{
    stepRows();
}

// The invoker is cancelled while the given exchange runs: the exchange completes, nothing is
// emitted and no further request goes out.
void TestTarselXExchanges::cancelledRunEmitsNothing()
{
    QFETCH(Operation, operation);
    QFETCH(int, command);
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    // The same latched error as in the failure test, again for the two clearing rows. Every
    // command has a reply here, so it is the flag that stops the run.
    Line line(answering(chassis(errorReply(0, 0, 0, 0x0001, 0, 0)),
                        [cancelled, command](quint8 received) {
                            if (received == command)
                                *cancelled = true;
                        }));
    QVERIFY(line.opened);
    auto transaction = create(operation);
    SignalLog log(transaction.get());

    transaction->run(&line.port, cancelled);

    QVERIFY(*cancelled);
    QCOMPARE(log.emitted(), QStringList {});
    // For operations with a single exchange this holds in any case, and the empty log is the real
    // check; for read all and poll it shows that the remaining steps were dropped.
    QCOMPARE(line.commands().last(), quint8(command));
    // A cancelled exchange must not be sent a second time.
    QCOMPARE(line.commands().count(quint8(command)), 1);
}

void TestTarselXExchanges::configurationRequest_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QByteArray>("request");
    // Length 3 covers command, data byte and checksum; the checksum is 3 + 7 + 3 = 13, or 0D.
    QTest::newRow("control module 3") << ControlModule << bytes({0xA5, 0x03, 0x07, 0x03, 0x0D});
    // The slot index comes first, followed by the five bytes of tunedSlot().
    QTest::newRow("slot 2 at 175250 kHz, type 1, present, diagnostics on")
        << ModuleConfig << request(CmdSetModuleConfig, bytes({0x02, 0x92, 0xAC, 0x12, 0x02, 0x00}));
    QTest::newRow("sixteen thresholds, slot 0 first")
        << ThresholdLevels << request(CmdSetThresholds, Thresholds);
    QTest::newRow("the whole configuration") << Save << request(CmdSaveConfig, Config);
}

void TestTarselXExchanges::configurationRequest()
{
    QFETCH(Operation, operation);
    QFETCH(QByteArray, request);
    // In this function the fetched frame hides the harness function request(). Byte 2, after A5
    // and the length, is the command, 07 in the control module row, and it is the one command the
    // peer is given a reply for.
    const quint8 command = quint8(request.at(2));
    Line line(answering({{command, bytes({0x00})}}));
    QVERIFY(line.opened);
    auto transaction = create(operation);
    SignalLog log(transaction.get());

    transaction->run(&line.port, std::make_shared<std::atomic_bool>(false));

    QCOMPARE(line.peer.requests(), QList<QByteArray> {request});
    QCOMPARE(log.emitted(), QStringList {"success"});
}

void TestTarselXExchanges::statusTable_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("signalsEmitted");
    const QStringList success {"success"};
    const QStringList wrong {"wrongParametersDetected"};
    const QStringList corruption {"deviceCorruptionDetected"};
    // Neither success nor refusal: the page still learns that the chassis answered.
    const QStringList unexpected {"unexpectedStatus"};

    // Module configuration and save read the status differently: 1 is a refusal for the first but
    // unexpected for the second, and 5 is unexpected for the first but means corruption for the
    // second.
    QTest::newRow("module config 0: success") << ModuleConfig << 0 << success;
    QTest::newRow("module config 1: wrong parameters") << ModuleConfig << 1 << wrong;
    QTest::newRow("module config 2: wrong parameters") << ModuleConfig << 2 << wrong;
    QTest::newRow("module config 3: unexpected status") << ModuleConfig << 3 << unexpected;
    QTest::newRow("module config 5: unexpected status") << ModuleConfig << 5 << unexpected;
    // The largest value a byte can hold. It has to arrive as 255 in the signal, not as -1 from a
    // signed char.
    QTest::newRow("module config 255: unexpected status") << ModuleConfig << 255 << unexpected;
    QTest::newRow("save 0: success") << Save << 0 << success;
    QTest::newRow("save 1: unexpected status") << Save << 1 << unexpected;
    QTest::newRow("save 2: wrong parameters") << Save << 2 << wrong;
    QTest::newRow("save 5: device corruption") << Save << 5 << corruption;
    QTest::newRow("save 3: unexpected status") << Save << 3 << unexpected;
    // For the control module and the thresholds the answer itself counts; its status byte does not
    // change the result.
    QTest::newRow("control module, status 0: success") << ControlModule << 0 << success;
    QTest::newRow("control module, status 9 ignored: success") << ControlModule << 9 << success;
    QTest::newRow("thresholds, status 0: success") << ThresholdLevels << 0 << success;
    QTest::newRow("thresholds, status 2 ignored: success") << ThresholdLevels << 2 << success;
}

void TestTarselXExchanges::statusTable()
{
    QFETCH(Operation, operation);
    QFETCH(int, status);
    QFETCH(QStringList, signalsEmitted);
    auto transaction = create(operation);
    // All four commands get the same status, so the table needs no command column; the operation
    // picks the reply by what it sends.
    const QHash<int, QByteArray> statusReplies {
        {CmdSetControlModule, bytes({status})},
        {CmdSetModuleConfig, bytes({status})},
        {CmdSetThresholds, bytes({status})},
        {CmdSaveConfig, bytes({status})},
    };
    Line line(answering(statusReplies));
    QVERIFY(line.opened);
    SignalLog log(transaction.get());

    transaction->run(&line.port, std::make_shared<std::atomic_bool>(false));

    QCOMPARE(log.emitted(), signalsEmitted);
    // The signal passes on the raw status as its single argument.
    if (signalsEmitted.contains(QStringLiteral("unexpectedStatus")))
        QCOMPARE(log.arguments(QStringLiteral("unexpectedStatus")), QVariantList {status});
    // One request whatever the status: neither a refusal nor an unexpected status leads to a
    // retry.
    QCOMPARE(line.peer.requests().size(), 1);
}

void TestTarselXExchanges::requestDataCapturedAtCreation()
{
    const TarselX::TransactionFabric fabric;
    SlotConfig slot = tunedSlot();
    DeviceConfig config = patternConfig();
    auto levels = patternLevels();
    // Created before the changes below and run after them, so a transaction that merely referred
    // to its arguments would send the new values.
    std::unique_ptr<Interfaces::Transaction> transactions[] = {
        std::unique_ptr<Interfaces::Transaction>(fabric.createSetModuleConfig(2, slot)),
        std::unique_ptr<Interfaces::Transaction>(fabric.createSaveConfigToEprom(config)),
        std::unique_ptr<Interfaces::Transaction>(fabric.createSetThresholdLevels(levels)),
    };
    // The model changes after the exchanges were created; what they send must not.
    slot.setFrequency(47000);
    config.controlModule = 9;
    config.slots[0].setFrequency(1);
    levels.fill(0);

    // The error reply may be empty because these three transactions do not read the errors, as the
    // request list at the end confirms.
    Line line(answering(chassis({})));
    QVERIFY(line.opened);
    // The three runs share one line, so each has to leave the port usable for the next. The
    // requests collect in the order of the array, which the comparison relies on.
    for (auto &transaction : transactions)
        transaction->run(&line.port, std::make_shared<std::atomic_bool>(false));

    QCOMPARE(line.peer.requests(),
             (QList<QByteArray> {
                 request(CmdSetModuleConfig, bytes({0x02, 0x92, 0xAC, 0x12, 0x02, 0x00})),
                 request(CmdSaveConfig, Config),
                 request(CmdSetThresholds, Thresholds),
             }));
}

// The moc output included after this belongs to the Q_OBJECT class defined in this .cpp and has to
// follow its definition.
QTEST_GUILESS_MAIN(TestTarselXExchanges)
#include "tst_tarselxexchanges.moc"
