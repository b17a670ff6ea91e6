/*
 * Tests Device as the owner of sixteen module slots: how it stores configurations, levels and
 * error masks, and which signals it sends for them. DeviceFixture wraps a device and writes the
 * signals of the device and its modules into one list, so the tests check order and absence as
 * well as values. Most tests set a configuration, empty the log with take() or clear(), make one
 * call and compare the list. The later ones send whole replies through applyUpdate() and
 * applyFullRead(), where several sources of the same flag must end in one announced change.
 * Expected results differ between Tarsel, which derives low signal from levels, and Tarsel-X,
 * which takes it from the masks.
 */
#include "Device.h"
#include "EmptyModule.h"
#include "GetAllDeviceInfoResponse.h"
#include "Module.h"
#include "ModuleFabric.h"
#include "UnknownModule.h"
#include "UpdateDeviceInfoResponse.h"
#include "VomarR.h"
#include "VomarX.h"

#include <QtCore/QPointer>
#include <QtTest/QtTest>
#include <array>
#include <cstring>
#include <memory>

namespace {

using Levels = QVector<int>; // 16 raw bytes

// value() gives 0 past the end of the list, so a short list leaves the remaining slots at level 0.
void fill(quint8 (&bytes)[DeviceConfig::SlotCount], const Levels &levels)
{
    for (int i = 0; i < DeviceConfig::SlotCount; ++i)
        bytes[i] = quint8(levels.value(i));
}

// Type 0 means an empty slot and is marked not present. `control` is stored as the raw byte, so a
// test can set its high bits as well. The frequency is exactly that of TV channel 6.
DeviceConfig configOf(std::initializer_list<std::pair<int, int>> slotTypes, quint8 control = 0)
{
    DeviceConfig config;
    for (const auto &[slot, type] : slotTypes) {
        config.slots[slot].setModuleType(quint8(type));
        config.slots[slot].setModulePresent(type != 0);
        config.slots[slot].setFrequency(175250);
    }
    config.controlModule = control;
    return config;
}

// A device with a log of every signal of the device and of its modules, in order, as text.
struct DeviceFixture
{
    // The connections are made after the device is built, so the log does not hold anything from
    // its construction.
    explicit DeviceFixture(SearchDevice::DeviceType model = SearchDevice::TarselX)
        : device(std::make_shared<ModuleFabric>(), model)
    {
        QObject::connect(&device, &Device::errorsChanged,
                         [this](bool on) { events << QStringLiteral("device errors %1").arg(on); });
        QObject::connect(&device, &Device::infoChanged, [this] { events << "info"; });
        QObject::connect(&device, &Device::controlModuleChanged,
                         [this](int slot) { events << QStringLiteral("control %1").arg(slot); });
        QObject::connect(&device, &Device::nameChanged,
                         [this](const QString &name) { events << "name " + name; });
        // The text is written before watch() connects the new module, so "replaced" comes ahead of
        // whatever that module sends later.
        QObject::connect(&device, &Device::moduleReplaced, [this](Module *module) {
            events << QStringLiteral("replaced %1 %2")
                          .arg(module->slot())
                          .arg(module->metaObject()->className());
            watch(module);
        });
        // The modules a fresh device starts with were never announced, so they are connected here.
        // This is why their "destroyed" shows up when the first configuration replaces them.
        for (int slot = 0; slot < Device::ModuleCount; ++slot)
            watch(device.module(slot));
    }

    void watch(Module *module)
    {
        // A module kept by setConfig is announced again but already watched. The slot's watched
        // module is held by a guard, not by address: a new module may get a deleted one's memory.
        const int slot = module->slot();
        if (watched[slot] == module)
            return;
        watched[slot] = module;
        QObject::connect(
            module, &Module::signalLevelChanged, &context, [this, slot](int scale, int level) {
                events << QStringLiteral("%1 signal %2 %3").arg(slot).arg(scale).arg(level);
            });
        QObject::connect(module, &Module::thresholdLevelChanged, &context, [this, slot](int index) {
            events << QStringLiteral("%1 threshold %2").arg(slot).arg(index);
        });
        QObject::connect(module, &Module::errorsChanged, &context,
                         [this, slot] { events << QStringLiteral("%1 errors").arg(slot); });
        QObject::connect(module, &Module::channelChanged, &context, [this, slot](const QString &c) {
            events << QStringLiteral("%1 channel %2").arg(slot).arg(c);
        });
        // This fires while the module is being deleted, so the lambda uses the saved slot number
        // and does not touch the module.
        QObject::connect(module, &QObject::destroyed, &context,
                         [this, slot] { events << QStringLiteral("%1 destroyed").arg(slot); });
        if (auto *r = qobject_cast<VomarR *>(module)) {
            QObject::connect(r, &VomarR::rdsChanged, &context, [this, slot](bool on) {
                events << QStringLiteral("%1 rds %2").arg(slot).arg(on);
            });
            QObject::connect(r, &VomarR::stereoChanged, &context, [this, slot](bool on) {
                events << QStringLiteral("%1 stereo %2").arg(slot).arg(on);
            });
        }
    }

    // Events without the sixteen replacements that every setConfig announces.
    QStringList take()
    {
        // The replacements are dropped for good, because the whole log is cleared. Tests that
        // check them read `events` directly.
        QStringList out;
        for (const QString &e : qAsConst(events))
            if (!e.startsWith(QLatin1String("replaced")))
                out << e;
        events.clear();
        return out;
    }

    QStringList events;
    std::array<QPointer<Module>, Device::ModuleCount> watched;
    QObject context; // outlives no connection: destroyed before the log goes
    // Declared last and so destroyed first: signals sent while it goes down still find the log and
    // the context alive.
    Device device;
};

} // namespace

class TestDevice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void freshDevice_data();
    void freshDevice();
    void serialNumberText_data();
    void serialNumberText();
    void firmwareVersionText_data();
    void firmwareVersionText();
    void setInfoAlwaysAnnounces();
    void setNameAnnouncesChangesOnly();
    void setConfigWithSameTypesKeepsEveryModule();
    void setConfigKeepsUnknownModuleAcrossUnknownCodes();
    void setConfigDeletesTheOldModuleBeforeAnnouncingTheNew();
    void keptModuleTakesTheNewChannelSilently();
    void setConfigChecksErrorsLast();
    void setControlModule_data();
    void setControlModule();
    void setThresholdLevelsAnnouncesEverySlot();
    void setSignalLevelsAnnouncesChangedSlotsOnly();
    void lowSignalRule_data();
    void lowSignalRule();
    void tarselRederivesLowSignalForUnchangedLevels();
    void setErrors();
    void setRdsStereoReachesOnlyFmModules();
    void fullReadTakesTheCurrentErrors_data();
    void fullReadTakesTheCurrentErrors();
    void applyUpdateAnnouncesWholeReportChanges_data();
    void applyUpdateAnnouncesWholeReportChanges();
};

void TestDevice::freshDevice_data()
{
    QTest::addColumn<SearchDevice::DeviceType>("model");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("modelName");
    QTest::newRow("Tarsel") << SearchDevice::Tarsel << "00000"
                            << "Tarsel";
    QTest::newRow("Tarsel-X") << SearchDevice::TarselX << "PSN000000000"
                              << "Tarsel-X";
}

// Before any configuration is read, the sixteen slots already hold EmptyModule objects, so callers
// need no null check for a valid slot.
void TestDevice::freshDevice()
{
    QFETCH(SearchDevice::DeviceType, model);
    QFETCH(QString, serial);
    QFETCH(QString, modelName);
    DeviceFixture f(model);
    QCOMPARE(f.device.model(), model);
    QCOMPARE(f.device.modelName(), modelName);
    QCOMPARE(f.device.serialNumberText(), serial);
    QCOMPARE(f.device.firmwareVersion(), quint16(0x1000));
    QCOMPARE(f.device.firmwareVersionText(), QStringLiteral("1.0.0.0"));
    QCOMPARE(f.device.controlModule(), 0);
    QVERIFY(!f.device.hasErrors());
    QCOMPARE(f.device.name(), QString());
    QCOMPARE(f.device.moduleCount(), 16);
    for (int slot = 0; slot < 16; ++slot) {
        QVERIFY(qobject_cast<EmptyModule *>(f.device.module(slot)));
        QCOMPARE(f.device.module(slot)->slot(), slot);
        QCOMPARE(f.device.module(slot)->deviceModel(), model);
    }
}

void TestDevice::serialNumberText_data()
{
    // The model is a plain int so that a row can use 7, which is neither of the two models.
    QTest::addColumn<int>("model");
    QTest::addColumn<quint32>("serial");
    QTest::addColumn<QString>("text");
    QTest::newRow("Tarsel 42") << 0 << 42u << "00042";
    // The width is a minimum: Tarsel pads to five digits and Tarsel-X to nine, and longer numbers
    // are kept whole, as the ten digits of 4294967295 show.
    QTest::newRow("Tarsel longer than five digits") << 0 << 1234567u << "1234567";
    QTest::newRow("Tarsel-X 12345") << 1 << 12345u << "PSN000012345";
    QTest::newRow("Tarsel-X largest") << 1 << 4294967295u << "PSN4294967295";
    QTest::newRow("other model") << 7 << 42u << "";
}

void TestDevice::serialNumberText()
{
    QFETCH(int, model);
    QFETCH(quint32, serial);
    QFETCH(QString, text);
    // Braces are needed: with parentheses this line would declare a function.
    DeviceFixture f {SearchDevice::DeviceType(model)};
    DeviceInfo info;
    info.serialNumber = serial;
    f.device.setInfo(info);
    QCOMPARE(f.device.serialNumberText(), text);
}

void TestDevice::firmwareVersionText_data()
{
    QTest::addColumn<quint16>("version");
    QTest::addColumn<QString>("text");
    QTest::newRow("default") << quint16(0x1000) << "1.0.0.0";
    // Each hex digit is one part and is written in decimal: 0x1A05 splits into 1, A, 0, 5 and
    // reads 1.10.0.5.
    QTest::newRow("a part above 9 in decimal") << quint16(0x1A05) << "1.10.0.5";
    QTest::newRow("1.2.0.3") << quint16(0x1203) << "1.2.0.3";
    QTest::newRow("all parts 15") << quint16(0xFFFF) << "15.15.15.15";
    QTest::newRow("zero") << quint16(0) << "0.0.0.0";
}

void TestDevice::firmwareVersionText()
{
    QFETCH(quint16, version);
    QFETCH(QString, text);
    DeviceFixture f;
    DeviceInfo info;
    info.firmwareVersion = version;
    f.device.setInfo(info);
    QCOMPARE(f.device.firmwareVersion(), version);
    QCOMPARE(f.device.firmwareVersionText(), text);
}

// Setting equal information twice is announced twice, unlike a name, so a listener must not take
// "info" as proof of a change.
void TestDevice::setInfoAlwaysAnnounces()
{
    DeviceFixture f;
    DeviceInfo info;
    f.device.setInfo(info);
    f.device.setInfo(info);
    QCOMPARE(f.take(), (QStringList {"info", "info"}));
}

void TestDevice::setNameAnnouncesChangesOnly()
{
    DeviceFixture f;
    // A fresh device already has an empty name, so this call is silent, as is the repeated one
    // below.
    f.device.setName(QString());
    f.device.setName(QStringLiteral("Стойка 1"));
    f.device.setName(QStringLiteral("Стойка 1"));
    QCOMPARE(f.device.name(), QStringLiteral("Стойка 1"));
    QCOMPARE(f.take(), QStringList {"name Стойка 1"});
}

// A kept module is the same object, so pointers to it stay valid across a read of the same types.
// It is announced all the same, in slot order, with the control module after the last slot.
void TestDevice::setConfigWithSameTypesKeepsEveryModule()
{
    DeviceFixture f;
    // Type 5 has no class of its own and becomes an UnknownModule, so the fallback is covered too.
    const DeviceConfig config = configOf({{0, 1}, {1, 2}, {2, 3}, {3, 5}}, 0x02);
    f.device.setConfig(config);
    QVector<Module *> before;
    for (int slot = 0; slot < 16; ++slot)
        before << f.device.module(slot);
    f.events.clear();

    f.device.setConfig(config);
    QStringList expected;
    const char *classes[] = {"Vomar", "VomarX", "VomarR", "UnknownModule"};
    for (int slot = 0; slot < 16; ++slot) {
        QCOMPARE(f.device.module(slot), before.at(slot));
        expected << QStringLiteral("replaced %1 %2")
                        .arg(slot)
                        .arg(slot < 4 ? classes[slot] : "EmptyModule");
    }
    expected << "control 2";
    QCOMPARE(f.events, expected);
    // Comparing the raw bytes covers the flags and options that the other checks do not look at.
    QCOMPARE(std::memcmp(&f.device.config(), &config, sizeof config), 0);
}

// What counts is the class a code leads to, not the code: 5 and 9 both give UnknownModule, so the
// object stays although the byte changed.
void TestDevice::setConfigKeepsUnknownModuleAcrossUnknownCodes()
{
    DeviceFixture f;
    f.device.setConfig(configOf({{4, 5}}));
    Module *unknown = f.device.module(4);
    QVERIFY(qobject_cast<UnknownModule *>(unknown));
    f.events.clear();
    f.device.setConfig(configOf({{4, 9}}));
    QCOMPARE(f.device.module(4), unknown);
    QVERIFY(!f.events.contains(QStringLiteral("4 destroyed")));
    QVERIFY(f.events.contains(QStringLiteral("replaced 4 UnknownModule")));
}

void TestDevice::setConfigDeletesTheOldModuleBeforeAnnouncingTheNew()
{
    DeviceFixture f;
    f.device.setConfig(configOf({{6, 2}}));
    // The guarded pointer turns null on deletion. It is tested right after the call with no event
    // loop run in between, so a deferred deletion would fail here.
    QPointer<Module> old = f.device.module(6);
    QVERIFY(qobject_cast<VomarX *>(old));
    f.events.clear();
    f.device.setConfig(configOf({{6, 3}}));
    QVERIFY(old.isNull());
    QVERIFY(qobject_cast<VomarR *>(f.device.module(6)));
    const int destroyed = f.events.indexOf(QStringLiteral("6 destroyed"));
    const int replaced = f.events.indexOf(QStringLiteral("replaced 6 VomarR"));
    QVERIFY(destroyed >= 0);
    QVERIFY(replaced > destroyed);
    // The deletion comes directly before the slot's own announcement, after those of slots 0 to 5,
    // so it is not a separate pass ahead of them. A listener of moduleReplaced can no longer reach
    // the old module.
    QCOMPARE(f.events.at(replaced - 1), QStringLiteral("6 destroyed"));
}

// The kept module reads the new frequency from the configuration but sends no channelChanged.
// Listeners have to read the channel again on moduleReplaced, which take() leaves out of the log
// here.
void TestDevice::keptModuleTakesTheNewChannelSilently()
{
    DeviceFixture f;
    DeviceConfig config = configOf({{5, 2}});
    f.device.setConfig(config);
    Module *module = f.device.module(5);
    QCOMPARE(module->channel(), QStringLiteral("6"));
    config.slots[5].setFrequency(183250);
    f.events.clear();
    f.device.setConfig(config);
    QCOMPARE(f.device.module(5), module);
    QCOMPARE(module->frequency(), 183250u);
    QCOMPARE(module->channel(), QStringLiteral("7"));
    QCOMPARE(f.take(), QStringList {"control 0"});
}

void TestDevice::setConfigChecksErrorsLast()
{
    DeviceFixture f;
    DeviceConfig config = configOf({{1, 2}}, 0x01);
    config.slots[1].setSlotFailure(true);
    f.device.setConfig(config);
    // "1 destroyed" is the EmptyModule that gave way to the new module. The error state comes
    // last, when modules and control slot are already up to date for whoever reacts to it.
    QCOMPARE(f.take(), (QStringList {"1 destroyed", "control 1", "device errors 1"}));
    QVERIFY(f.device.hasErrors());
    f.device.setConfig(configOf({{1, 2}}, 0x01));
    QCOMPARE(f.take(), (QStringList {"control 1", "device errors 0"}));
    // "control 1" is repeated on each configuration, while the error state is announced on a
    // change only.
    f.device.setConfig(configOf({{1, 2}}, 0x01));
    QCOMPARE(f.take(), QStringList {"control 1"});
}

void TestDevice::setControlModule_data()
{
    QTest::addColumn<quint8>("byte");
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("after");
    QTest::addColumn<QStringList>("events");
    // The low four bits hold the slot and the high four are not the device's to change: 0x25 with
    // slot 3 becomes 0x20 | 3 = 0x23. The comparison uses the low bits alone, so 0x23 already
    // counts as slot 3.
    QTest::newRow("3 with 0x23 stored: nothing") << quint8(0x23) << 3 << 0x23 << QStringList {};
    QTest::newRow("3 with 0x25 stored: high bits kept")
        << quint8(0x25) << 3 << 0x23 << QStringList {"control 3"};
    QTest::newRow("15 from 0") << quint8(0x00) << 15 << 0x0F << QStringList {"control 15"};
    QTest::newRow("0 from 0xF7") << quint8(0xF7) << 0 << 0xF0 << QStringList {"control 0"};
}

void TestDevice::setControlModule()
{
    QFETCH(quint8, byte);
    QFETCH(int, slot);
    QFETCH(int, after);
    QFETCH(QStringList, events);
    DeviceFixture f;
    f.device.setConfig(configOf({}, byte));
    // setConfig() announces the control module itself, and that entry must not mix with the one
    // under test.
    f.events.clear();
    f.device.setControlModule(slot);
    QCOMPARE(int(f.device.config().controlModule), after);
    QCOMPARE(f.device.controlModule(), slot);
    QCOMPARE(f.take(), events);
}

// The second round sends the same bytes and expects the same signals: thresholds are announced
// without comparing, in contrast to signal levels.
void TestDevice::setThresholdLevelsAnnouncesEverySlot()
{
    DeviceFixture f;
    f.device.setConfig(configOf({{0, 1}, {1, 2}, {2, 3}}));
    // The other thirteen bytes are zero. The three raw values become an index according to the
    // module's class: 3 gives 7 on a Vomar, 80 gives 5 on a VomarX and 65 gives 5 on a VomarR.
    quint8 levels[16] = {3, 80, 65};
    for (int round = 0; round < 2; ++round) {
        f.events.clear();
        f.device.setThresholdLevels(levels);
        QStringList expected {"0 threshold 7", "1 threshold 5", "2 threshold 5"};
        for (int slot = 3; slot < 16; ++slot)
            expected << QStringLiteral("%1 threshold 0").arg(slot);
        QCOMPARE(f.take(), expected);
    }
    QCOMPARE(f.device.thresholdLevels(), (LevelBytes {3, 80, 65}));
}

void TestDevice::setSignalLevelsAnnouncesChangedSlotsOnly()
{
    DeviceFixture f;
    f.device.setConfig(configOf({{0, 2}, {1, 3}, {2, 1}}));
    f.events.clear();
    quint8 levels[16] = {};
    fill(levels, {70, 65, 3});
    f.device.setSignalLevels(levels);
    // The thirteen slots whose level stays 0 are silent, since 0 is also the level they started
    // with.
    QCOMPARE(f.take(), (QStringList {"0 signal 4 76", "1 signal 5 55", "2 signal 7 0"}));
    // Only slots 1 and 4 differ from the previous bytes. Slot 4 is empty and shows 0 0 either way,
    // yet it is announced: the raw byte decides, not the displayed value.
    fill(levels, {70, 127, 3, 0, 9});
    f.device.setSignalLevels(levels);
    QCOMPARE(f.take(), (QStringList {"1 signal 9 117", "4 signal 0 0"}));
    f.device.setSignalLevels(levels);
    QCOMPARE(f.take(), QStringList());
}

// Slot 2: a Tarsel derives the low-signal flag of a monitored module from its level.
void TestDevice::lowSignalRule_data()
{
    QTest::addColumn<SearchDevice::DeviceType>("model");
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("diagnosticOff");
    QTest::addColumn<bool>("lowBefore");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("lowAfter");
    QTest::addColumn<QStringList>("events");
    const auto T = SearchDevice::Tarsel;
    const auto X = SearchDevice::TarselX;
    QTest::newRow("Tarsel, level 0 sets it")
        << T << true << false << false << 0 << true << QStringList {"2 errors", "device errors 1"};
    // The new level is announced before the flag that follows from it, and the device's own state
    // comes last.
    QTest::newRow("Tarsel, a level clears it")
        << T << true << false << true << 2 << false
        << QStringList {"2 signal 5 0", "2 errors", "device errors 0"};
    // Level 0 is also the starting level, so neither level nor flag changes and the log stays
    // empty.
    QTest::newRow("Tarsel, unchanged flag: no module signal")
        << T << true << false << true << 0 << true << QStringList {};
    QTest::newRow("Tarsel, diagnostics off: kept")
        << T << true << true << false << 0 << false << QStringList {};
    // With diagnostics off the level is still stored and announced, only the flag is left alone.
    QTest::newRow("Tarsel, diagnostics off keeps a set flag")
        << T << true << true << true << 2 << true << QStringList {"2 signal 5 0"};
    QTest::newRow("Tarsel, no module present: kept")
        << T << false << false << false << 0 << false << QStringList {};
    QTest::newRow("Tarsel-X, level 0 does not set it")
        << X << true << false << false << 0 << false << QStringList {};
    // On this model the flag changes through the error masks, so a level alone never touches it.
    QTest::newRow("Tarsel-X, a level does not clear it")
        << X << true << false << true << 2 << true << QStringList {"2 signal 5 0"};
}

void TestDevice::lowSignalRule()
{
    QFETCH(SearchDevice::DeviceType, model);
    QFETCH(bool, present);
    QFETCH(bool, diagnosticOff);
    QFETCH(bool, lowBefore);
    QFETCH(int, level);
    QFETCH(bool, lowAfter);
    QFETCH(QStringList, events);
    DeviceFixture f(model);
    DeviceConfig config = configOf({{2, 1}});
    config.slots[2].setModulePresent(present);
    config.slots[2].setDiagnosticOff(diagnosticOff);
    config.slots[2].setLowSignal(lowBefore);
    f.device.setConfig(config);
    // Drops the entries of the set-up, among them "device errors 1" when the row starts with the
    // flag set.
    f.take();
    quint8 levels[16] = {};
    levels[2] = quint8(level);
    f.device.setSignalLevels(levels);
    QCOMPARE(f.device.config().slots[2].lowSignal(), lowAfter);
    QCOMPARE(f.take(), events);
    // Low signal is the only error a row can set, so the device's state must equal it.
    QCOMPARE(f.device.hasErrors(), lowAfter);
}

// The rule applies to every call, not just to changed levels: slot 0 starts at 0 and receives 0,
// which is no new level, but its flag still has to be set.
void TestDevice::tarselRederivesLowSignalForUnchangedLevels()
{
    DeviceFixture f(SearchDevice::Tarsel);
    f.device.setConfig(configOf({{0, 1}, {9, 1}}));
    f.take();
    quint8 levels[16] = {};
    levels[9] = 4;
    f.device.setSignalLevels(levels);
    // Slot 9's level comes before slot 0's error, so the levels of all slots are handled first and
    // the flags after them.
    QCOMPARE(f.take(), (QStringList {"9 signal 9 0", "0 errors", "device errors 1"}));
    f.device.setSignalLevels(levels);
    QCOMPARE(f.take(), QStringList());
    QVERIFY(f.device.module(0)->status() == ModuleStatus(ModuleStatusFlag::LowSignal));
}

void TestDevice::setErrors()
{
    // Both models take the masks as given here. On a Tarsel too, slot 0 at level 0 gets no
    // low-signal flag, because setErrors() does not look at levels.
    for (auto model : {SearchDevice::Tarsel, SearchDevice::TarselX}) {
        DeviceFixture f(model);
        f.device.setConfig(configOf({{0, 2}, {1, 2}, {10, 3}}));
        f.take();
        // Slot 1 changes three bits at once and is announced once.
        f.device.setErrors(0x0002, 0x0402, 0x0002);
        // 0x0402 has bits 1 and 10 set, so not responding hits slots 1 and 10. The other two masks
        // add to slot 1 alone.
        QCOMPARE(f.take(), (QStringList {"1 errors", "10 errors", "device errors 1"}));
        QCOMPARE(int(f.device.module(1)->status()), 1 | 4 | 8);
        // Slot 10 has not responding alone, which shows that flag to be 8.
        QCOMPARE(int(f.device.module(10)->status()), 8);
        // Three flags are set but only one bit appears in this byte, so the others are stored
        // elsewhere in the slot.
        QCOMPARE(int(f.device.config().slots[1].moduleOptions), 0x80);
        f.device.setErrors(0x0002, 0x0402, 0x0002);
        QCOMPARE(f.take(), QStringList());
        // Slot 1 keeps low signal, so the device as a whole is still in error and sends nothing of
        // its own.
        f.device.setErrors(0x0002, 0x0000, 0x0000);
        QCOMPARE(f.take(), (QStringList {"1 errors", "10 errors"}));
        f.device.setErrors(0, 0, 0);
        QCOMPARE(f.take(), (QStringList {"1 errors", "device errors 0"}));
        QVERIFY(!f.device.hasErrors());
    }
}

void TestDevice::applyUpdateAnnouncesWholeReportChanges_data()
{
    QTest::addColumn<SearchDevice::DeviceType>("model");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("lowMask");
    QTest::addColumn<int>("notRespondingMask");
    QTest::addColumn<QStringList>("events");
    const auto T = SearchDevice::Tarsel;
    const auto X = SearchDevice::TarselX;
    // Slot 0 held level 0 with its low-signal flag set before the report.
    QTest::newRow("Tarsel, zero masks and level 0 again: nothing")
        << T << 0 << 0 << 0 << QStringList {};
    QTest::newRow("Tarsel, level comes back: one change, device clear")
        << T << 4 << 0 << 0 << QStringList {"0 signal 9 0", "0 errors", "device errors 0"};
    // The flags of slot 0 change but the device was in error before, so no device signal follows.
    QTest::newRow("Tarsel, level 0 and not responding: one change")
        << T << 0 << 0 << 1 << QStringList {"0 errors"};
    QTest::newRow("Tarsel-X, flag cleared by the mask: one change")
        << X << 0 << 0 << 0 << QStringList {"0 errors", "device errors 0"};
    QTest::newRow("Tarsel-X, flag kept by the mask: nothing") << X << 0 << 1 << 0 << QStringList {};
}

void TestDevice::applyUpdateAnnouncesWholeReportChanges()
{
    QFETCH(SearchDevice::DeviceType, model);
    QFETCH(int, level);
    QFETCH(int, lowMask);
    QFETCH(int, notRespondingMask);
    QFETCH(QStringList, events);
    DeviceFixture f(model);
    DeviceConfig config = configOf({{0, 1}});
    // The flag comes with the configuration, so the report starts from a device already in error.
    config.slots[0].setLowSignal(true);
    f.device.setConfig(config);
    QVERIFY(f.device.hasErrors());
    f.take();
    Interfaces::UpdateDeviceInfoResponse update;
    update.signalLevels[0] = quint8(level);
    update.lowSignalMask = quint16(lowMask);
    update.notRespondingMask = quint16(notRespondingMask);
    f.device.applyUpdate(update);
    QCOMPARE(f.take(), events);
}

// A mask bit for another kind of module is ignored: slot 0 is a VomarX, so its options stay 0
// although its bit is set in 0xFFFF. Stereo 0x0010 is bit 4, so it reaches slot 4 only.
void TestDevice::setRdsStereoReachesOnlyFmModules()
{
    DeviceFixture f;
    f.device.setConfig(configOf({{0, 2}, {3, 3}, {4, 3}}));
    f.take();
    f.device.setRdsStereo(0xFFFF, 0x0010);
    QCOMPARE(f.take(), (QStringList {"3 rds 1", "4 rds 1", "4 stereo 1"}));
    QCOMPARE(int(f.device.config().slots[0].moduleOptions), 0);
    // Slot 4 has both flags, which take one bit each: 0x30 is 0x10 | 0x20.
    QCOMPARE(int(f.device.config().slots[4].moduleOptions), 0x30);
}

void TestDevice::fullReadTakesTheCurrentErrors_data()
{
    QTest::addColumn<SearchDevice::DeviceType>("model");
    QTest::addColumn<bool>("wordNotResponding"); // the flag of slot 0's configuration word
    QTest::addColumn<int>("notRespondingMask"); // the error reply read with the latched errors
    QTest::addColumn<int>("pllFailureMask");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("state");
    const auto T = SearchDevice::Tarsel;
    const auto X = SearchDevice::TarselX;
    // The flag in the configuration word loses against the error reply, so a module that has
    // recovered is not announced as failed.
    QTest::newRow("word not responding, reply normal")
        << X << true << 0 << 0 << 60 << QStringLiteral("Норма");
    QTest::newRow("word normal, reply not responding")
        << X << false << 1 << 0 << 60 << QStringLiteral("Не отвечает");
    QTest::newRow("word normal, reply PLL failure")
        << X << false << 0 << 1 << 60 << QStringLiteral("Авария ФАПЧ");
    // Masks 2 and 4 are bits 1 and 2: slot 0 stays normal while the device as a whole is in error.
    QTest::newRow("other slots' errors are theirs")
        << X << false << 2 << 4 << 60 << QStringLiteral("Норма");
    QTest::newRow("Tarsel-X at level 0: as the reply says")
        << X << false << 0 << 0 << 0 << QStringLiteral("Норма");
    // The low-signal rule of a Tarsel holds for a full read as well, even though no error reply
    // sets the flag.
    QTest::newRow("Tarsel at level 0: low signal")
        << T << false << 0 << 0 << 0 << QStringLiteral("Низкий уровень сигнала");
    QTest::newRow("Tarsel with a level") << T << false << 0 << 0 << 4 << QStringLiteral("Норма");
}

// A full read is one update: the modules are announced once, already in the state the error
// reply gives (a poll right after it changes nothing), and a second read of the same chassis
// announces no module change.
void TestDevice::fullReadTakesTheCurrentErrors()
{
    QFETCH(SearchDevice::DeviceType, model);
    QFETCH(bool, wordNotResponding);
    QFETCH(int, notRespondingMask);
    QFETCH(int, pllFailureMask);
    QFETCH(int, level);
    QFETCH(QString, state);
    DeviceFixture f(model);
    Interfaces::GetAllDeviceInfoResponse read;
    // Slot 0 gets a type of the model under test: 1 for a Tarsel, 2 for a Tarsel-X. Slots 1 and 2
    // are there to carry the errors of other slots.
    read.config() = configOf({{0, model == SearchDevice::Tarsel ? 1 : 2}, {1, 2}, {2, 2}});
    read.slots[0].setNotResponding(wordNotResponding);
    read.currentNotResponding = quint16(notRespondingMask);
    read.currentPllFailure = quint16(pllFailureMask);
    read.signalLevels[0] = quint8(level);
    // A level above 0 keeps these two from a low-signal flag on a Tarsel, which would upset the
    // hasErrors() check.
    read.signalLevels[1] = read.signalLevels[2] = 60;
    read.info.serialNumber = 42;
    QStringList statesAtAnnouncement;
    // The status is taken at the moment of the announcement. A module announced first and
    // corrected later would record the wrong state, and one announced twice would give two
    // entries.
    QObject::connect(&f.device, &Device::moduleReplaced, &f.context, [&](Module *module) {
        if (module->slot() == 0)
            statesAtAnnouncement << statusName(module->status());
    });

    // The function supplies the device's name from model name and serial text. The serial must
    // already be the one just read, so a Tarsel with number 42 becomes "Tarsel 00042".
    f.device.applyFullRead(read, [](const QString &modelName, const QString &serial) {
        return modelName + QLatin1Char(' ') + serial;
    });
    QCOMPARE(statusName(f.device.module(0)->status()), state);
    QCOMPARE(statesAtAnnouncement, QStringList {state});
    QCOMPARE(f.device.name(),
             f.device.modelName() + QLatin1Char(' ') + f.device.serialNumberText());
    // A mask above 1 has a bit beyond slot 0, so the device is in error although slot 0 may be
    // normal.
    QCOMPARE(f.device.hasErrors(),
             state != QStringLiteral("Норма") || notRespondingMask > 1 || pllFailureMask > 1);
    // The anchored pattern matches the modules' entries such as "0 errors" but not "device errors
    // 1", which is allowed on the first read.
    QVERIFY(!f.events.filter(QRegularExpression(QStringLiteral("^\\d+ errors$"))).size());

    f.events.clear();
    // This read passes no naming function. From here on the pattern is unanchored, so a device
    // error signal would fail the check too.
    f.device.applyFullRead(read);
    QVERIFY2(f.events.filter(QRegularExpression(QStringLiteral("errors"))).isEmpty(),
             qPrintable(f.events.join(QLatin1Char(','))));
    // The poll repeats the levels and masks of the read, so any signal would mean that the two
    // paths derive the flags differently.
    Interfaces::UpdateDeviceInfoResponse poll;
    std::memcpy(poll.signalLevels, read.signalLevels, sizeof poll.signalLevels);
    poll.notRespondingMask = read.currentNotResponding;
    poll.pllFailureMask = read.currentPllFailure;
    f.device.applyUpdate(poll);
    QVERIFY2(f.events.filter(QRegularExpression(QStringLiteral("errors"))).isEmpty(),
             qPrintable(f.events.join(QLatin1Char(','))));
}

QTEST_GUILESS_MAIN(TestDevice)
#include "tst_device.moc"
