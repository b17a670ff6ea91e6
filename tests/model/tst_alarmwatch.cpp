/*
 * Feeds a Device with configurations and error masks and checks what an AlarmWatch attached to it
 * reports. The table-driven test replays a series of polls through setErrors() and compares the
 * signals, in order, as text. The other test counts signals while the same configuration is read
 * again and again, so it covers alarms that arrive with a configuration and not with a poll.
 */
#include "AlarmWatch.h"
#include "Device.h"
#include "ModuleFabric.h"
#include "ModuleType.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace {

DeviceConfig vomarXIn(std::initializer_list<int> slots)
{
    DeviceConfig config;
    for (int slot : slots) {
        config.slots[slot].setModuleType(quint8(ModuleType::VomarX));
        config.slots[slot].setModulePresent(true);
        config.slots[slot].setFrequency(175250);
    }
    return config;
}

// One poll, in the argument order of setErrors(). Bit i stands for slot i, so 1u << 2 is slot 2.
struct Masks
{
    quint16 low, notResponding, pll;
};

} // namespace

// addColumn() and QFETCH pass the value through Qt's meta-type system, which has to know the type.
Q_DECLARE_METATYPE(QVector<Masks>)

class TestAlarmWatch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void worseningAndReturns_data();
    void worseningAndReturns();
    void aModuleFoundInAlarmIsNewAndAKeptOneIsNot();
};

// One poll per entry of `polls`; what the watch says, one text per signal.
void TestAlarmWatch::worseningAndReturns_data()
{
    QTest::addColumn<QVector<Masks>>("polls");
    QTest::addColumn<QStringList>("said");
    QTest::newRow("alarm and return")
        << QVector<Masks> {{1u << 2, 0, 0}, {0, 0, 0}}
        << QStringList {"raised 2 Низкий уровень сигнала", "cleared 2"};
    // The third poll drops low signal but leaves not responding, so slot 2 is still in alarm and
    // nothing is said until the fourth poll clears it.
    QTest::newRow("getting worse, then better but not normal")
        << QVector<Masks> {{1u << 2, 0, 0}, {1u << 2, 1u << 2, 0}, {0, 1u << 2, 0}, {0, 0, 0}}
        << QStringList {"raised 2 Низкий уровень сигнала", "raised 2 Не отвечает", "cleared 2"};
    // The number of flags stays at one, yet the new flag is raised, with no return to normal in
    // between.
    QTest::newRow("one flag for another is worse")
        << QVector<Masks> {{0, 1u << 5, 0}, {0, 0, 1u << 5}}
        << QStringList {"raised 5 Не отвечает", "raised 5 Авария ФАПЧ"};
    QTest::newRow("two slots") << QVector<Masks> {{1u << 2 | 1u << 5, 0, 0}, {1u << 5, 0, 0}}
                               << QStringList {"raised 2 Низкий уровень сигнала",
                                               "raised 5 Низкий уровень сигнала", "cleared 2"};
}

void TestAlarmWatch::worseningAndReturns()
{
    QFETCH(QVector<Masks>, polls);
    QFETCH(QStringList, said);
    Device device(std::make_shared<ModuleFabric>(), SearchDevice::TarselX);
    // Both modules are in place and normal before the watch is attached, so all that is heard
    // comes from the polls.
    device.setConfig(vomarXIn({2, 5}));
    AlarmWatch watch(&device);
    QStringList heard;
    connect(&watch, &AlarmWatch::alarmRaised, this,
            [&heard](int slot, const QString &, const QString &state) {
                heard << QStringLiteral("raised %1 %2").arg(slot).arg(state);
            });
    connect(&watch, &AlarmWatch::alarmCleared, this,
            [&heard](int slot) { heard << QStringLiteral("cleared %1").arg(slot); });
    // Each poll gives the full state: a bit left out clears that flag.
    for (const Masks &m : polls)
        device.setErrors(m.low, m.notResponding, m.pll);
    QCOMPARE(heard, said);
}

void TestAlarmWatch::aModuleFoundInAlarmIsNewAndAKeptOneIsNot()
{
    Device device(std::make_shared<ModuleFabric>(), SearchDevice::TarselX);
    AlarmWatch watch(&device);
    QSignalSpy raised(&watch, &AlarmWatch::alarmRaised);
    DeviceConfig config = vomarXIn({3});
    config.slots[3].setNotResponding(true);
    device.setConfig(config);
    QCOMPARE(raised.count(), 1);
    QCOMPARE(raised.at(0).at(0).toInt(), 3);
    // A new read keeps the module and its state: nothing new. A kept module is followed once.
    device.setConfig(config);
    device.setConfig(config);
    QCOMPARE(raised.count(), 1);
    // Had the repeated reads connected the module again, this one return to normal would be
    // counted more than once.
    QSignalSpy cleared(&watch, &AlarmWatch::alarmCleared);
    device.setErrors(0, 0, 0);
    QCOMPARE(cleared.count(), 1);
}

QTEST_GUILESS_MAIN(TestAlarmWatch)
#include "tst_alarmwatch.moc"
