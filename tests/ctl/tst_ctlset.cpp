// tarselctl set: module settings checked as the module pages check them, sent, stored, refused.

#include "CtlRun.h"
#include "SimulatedChassis.h"

#include <QtTest/QtTest>
#include <memory>

using Sim::ChassisSetup;
using Sim::SimulatedChassis;
using Sim::SlotSetup;

namespace {

// Command bytes of the configuration exchanges, as the chassis receives them.
constexpr quint8 SaveConfig = 2;
constexpr quint8 SetModuleConfig = 6;
// A threshold change travels in its own command, apart from the other module settings, so tests
// can check that one was sent without the other.
constexpr quint8 SetThresholds = 12;

// Slot 0 holds a Vomar-X, slot 2 a Vomar and slot 3 a radio module; the test rows pick their slot
// numbers by this layout. Slot 5 has to stay empty for the empty-slot row. Frequencies are in kHz
// here but in MHz on the command line, so 175250 is 175.25.
std::unique_ptr<SimulatedChassis> tarselX()
{
    ChassisSetup setup = ChassisSetup::blank(Sim::Model::TarselX);
    setup.serialNumber = 12345;
    setup.slots[0] = SlotSetup::vomarX(175250, 70, 60);
    setup.slots[2] = SlotSetup::vomar(49750, 1);
    setup.slots[3] = SlotSetup::vomarR(101700, 8);
    return std::make_unique<SimulatedChassis>(setup);
}

// The other chassis model, with a single Vomar in slot 1 at 59.25 MHz. It takes changes only
// together with --store.
std::unique_ptr<SimulatedChassis> tarsel()
{
    ChassisSetup setup = ChassisSetup::blank(Sim::Model::Tarsel);
    setup.serialNumber = 42;
    setup.slots[1] = SlotSetup::vomar(59250, 2);
    return std::make_unique<SimulatedChassis>(setup);
}

// Runs the tool's set command against the simulated chassis through its slave path. The arguments
// start with the slot number, followed by NAME=VALUE settings and, where wanted, --store.
CtlResult set(SimulatedChassis &chassis, const QStringList &arguments)
{
    return runCtl(onlyPorts({}) << QStringLiteral("set") << chassis.slavePath() << arguments);
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot with the same name plus _data first
// to fill its rows. Each test function, and each row, builds its own chassis, so no change leaks
// into the next.
class TestCtlSet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tarselXTakesTheChangeAtOnce();
    void storeAlsoStoresTheConfiguration();
    void volumeOfRadioModule();
    void refusedByTheChassis_data();
    void refusedByTheChassis();
    void invalidSettingSendsNothing_data();
    void invalidSettingSendsNothing();
    void tarselNeedsStore();
};

void TestCtlSet::tarselXTakesTheChangeAtOnce()
{
    auto x = tarselX();
    const CtlResult result = set(*x,
                                 {QStringLiteral("0"), QStringLiteral("frequency=183.25"),
                                  QStringLiteral("video=BG"), QStringLiteral("threshold=5")});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, QString());
    // The last output line is the row of the changed module and already shows the new frequency in
    // MHz.
    QVERIFY2(
        result.outLines().last().startsWith(QStringLiteral("0     Vomar-X  Норма      183.25")),
        qPrintable(result.out));
    QCOMPARE(x->slot(0).frequency, quint32(183250));
    // Masking keeps other option bits from affecting the comparison.
    QCOMPARE(x->slot(0).options & Sim::Option::VideoBG, Sim::Option::VideoBG);
    // The user's threshold scale differs from the chassis value: 5 on the command line arrives as
    // 80.
    QCOMPARE(x->threshold(0), quint8(80));
    // Not stored: the stored configuration still has the old frequency.
    QCOMPARE(x->storedSlot(0).frequency, quint32(175250));
    QVERIFY(!x->receivedCommands().contains(SaveConfig));
}

void TestCtlSet::storeAlsoStoresTheConfiguration()
{
    auto x = tarselX();
    // channel=5 is turned into a frequency, expected below as 93250 kHz, in place of the 49750 the
    // slot started with.
    const CtlResult result = set(*x,
                                 {QStringLiteral("2"), QStringLiteral("channel=5"),
                                  QStringLiteral("diagnostic=off"), QStringLiteral("--store")});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(x->slot(2).frequency, quint32(93250));
    QCOMPARE(x->storedSlot(2).frequency, quint32(93250));
    QVERIFY(x->storedSlot(2).diagnosticOff);
    const QList<quint8> commands = x->receivedCommands();
    // The module setting has to reach the chassis before the save command, or the save would store
    // the old configuration.
    QVERIFY(commands.indexOf(SetModuleConfig) < commands.indexOf(SaveConfig));
    // No threshold was given, so no threshold command may go out.
    QVERIFY(!commands.contains(SetThresholds));
}

void TestCtlSet::volumeOfRadioModule()
{
    auto x = tarselX();
    const CtlResult result = set(*x, {QStringLiteral("3"), QStringLiteral("volume=12")});
    QCOMPARE(result.exitCode, 0);
    // The volume shares the options field with other flags, so only its bits are compared; 12 is
    // held there unscaled.
    QCOMPARE(x->slot(3).options & Sim::Option::VolumeMask, 12);
}

// The status column is the code the chassis is forced to answer with; message is a piece of the
// error text expected for it.
void TestCtlSet::refusedByTheChassis_data()
{
    QTest::addColumn<bool>("isTarselX");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("Tarsel-X refuses the module setting")
        << true << QStringList {QStringLiteral("0"), QStringLiteral("frequency=183.25")} << 2
        << QStringLiteral("не соответсвуют допустимым");
    QTest::newRow("Tarsel-X answers an unknown status")
        << true << QStringList {QStringLiteral("0"), QStringLiteral("frequency=183.25")} << 7
        << QStringLiteral("неожиданный ответ (код 7). Изменение настроек модуля не подтверждено");
    // This row needs --store: without it the tool refuses a Tarsel change itself with exit code 2,
    // and the forced status would not be what is tested.
    QTest::newRow("Tarsel reports damaged memory on the store")
        << false
        << QStringList {QStringLiteral("1"), QStringLiteral("frequency=77.25"),
                        QStringLiteral("--store")}
        << 5 << QStringLiteral("повреждения памяти");
}

void TestCtlSet::refusedByTheChassis()
{
    QFETCH(bool, isTarselX);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    auto chassis = isTarselX ? tarselX() : tarsel();
    const int slot = arguments.first().toInt();
    // Taken before the command runs, as the value that must survive the refusal.
    const quint32 frequency = chassis->slot(slot).frequency;
    // Must come before the command, so that the forced answer is in place when the change arrives.
    chassis->forceConfigStatus(quint8(status));

    const CtlResult result = set(*chassis, arguments);
    // The exit code is 5 for every refusal by the chassis, whatever status it answered: 2 and 7
    // end in 5 as well.
    QCOMPARE(result.exitCode, 5);
    QCOMPARE(result.out, QString());
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    // A refused change must leave both the working and the stored configuration as they were.
    QCOMPARE(chassis->slot(slot).frequency, frequency);
    QCOMPARE(chassis->storedSlot(slot).frequency, frequency);
}

void TestCtlSet::invalidSettingSendsNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("frequency below the band")
        << QStringList {QStringLiteral("0"), QStringLiteral("frequency=30")}
        << QStringLiteral("Частота введена неверно");
    QTest::newRow("FM frequency between the bands")
        << QStringList {QStringLiteral("3"), QStringLiteral("frequency=75")}
        << QStringLiteral("Частота введена неверно");
    // Qt's number parsing accepts "nan", and comparisons with NaN are false, so a plain range
    // check could let it through.
    QTest::newRow("frequency that is no number")
        << QStringList {QStringLiteral("0"), QStringLiteral("frequency=nan")}
        << QStringLiteral("Частота введена неверно");
    QTest::newRow("unknown channel")
        << QStringList {QStringLiteral("0"), QStringLiteral("channel=K99")}
        << QStringLiteral("channel");
    QTest::newRow("even threshold of a Vomar")
        << QStringList {QStringLiteral("2"), QStringLiteral("threshold=4")}
        << QStringLiteral("threshold");
    QTest::newRow("threshold above 9")
        << QStringList {QStringLiteral("0"), QStringLiteral("threshold=10")}
        << QStringLiteral("threshold");
    // In 10 kHz steps 862.006 becomes 862.01, which is beyond the band edge.
    QTest::newRow("frequency finer than the page's 10 kHz, out of band after rounding")
        << QStringList {QStringLiteral("0"), QStringLiteral("frequency=862.006")}
        << QStringLiteral("Частота введена неверно");
    QTest::newRow("volume 0") << QStringList {QStringLiteral("3"), QStringLiteral("volume=0")}
                              << QStringLiteral("volume");
    QTest::newRow("volume 16") << QStringList {QStringLiteral("3"), QStringLiteral("volume=16")}
                               << QStringLiteral("volume");
    QTest::newRow("volume of a TV module")
        << QStringList {QStringLiteral("0"), QStringLiteral("volume=3")}
        << QStringLiteral("не относится к модулю Vomar-X");
    QTest::newRow("unknown standard")
        << QStringList {QStringLiteral("0"), QStringLiteral("sound=SECAM")}
        << QStringLiteral("sound");
    QTest::newRow("unknown parameter")
        << QStringList {QStringLiteral("0"), QStringLiteral("colour=red")}
        << QStringLiteral("colour");
    QTest::newRow("no value") << QStringList {QStringLiteral("0"), QStringLiteral("frequency")}
                              << QStringLiteral("ИМЯ=ЗНАЧЕНИЕ");
    // The number is within 0 to 15, but the fixture puts no module there, so the message differs
    // from that for slot 16.
    QTest::newRow("empty slot") << QStringList {QStringLiteral("5"), QStringLiteral("volume=3")}
                                << QStringLiteral("В слоте 5 нет модуля");
    QTest::newRow("slot 16") << QStringList {QStringLiteral("16"), QStringLiteral("volume=3")}
                             << QStringLiteral("от 0 до 15");
    // One bad setting among good ones stops them all.
    QTest::newRow("good frequency, bad video")
        << QStringList {QStringLiteral("0"), QStringLiteral("frequency=183.25"),
                        QStringLiteral("video=PAL")}
        << QStringLiteral("video");
}

void TestCtlSet::invalidSettingSendsNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    auto x = tarselX();
    const CtlResult result = set(*x, arguments);
    // Bad arguments end in exit code 2, which sets them apart from a refusal by the chassis, code
    // 5.
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.out, QString());
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    const QList<quint8> commands = x->receivedCommands();
    QVERIFY(!commands.contains(SetModuleConfig));
    QVERIFY(!commands.contains(SetThresholds));
    QCOMPARE(x->slot(0).frequency, quint32(175250));
}

void TestCtlSet::tarselNeedsStore()
{
    auto t = tarsel();
    CtlResult result = set(*t, {QStringLiteral("1"), QStringLiteral("frequency=77.25")});
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.contains(QStringLiteral("--store")), qPrintable(result.err));
    QVERIFY(!t->receivedCommands().contains(SaveConfig));

    // A threshold is refused for this chassis even with --store. The value is odd, so the rule
    // against even Vomar thresholds is not the cause.
    result
        = set(*t, {QStringLiteral("1"), QStringLiteral("threshold=3"), QStringLiteral("--store")});
    QCOMPARE(result.exitCode, 2);

    // The same change as in the first run, now accepted because of --store: 77.25 MHz is stored as
    // 77250 kHz.
    result = set(
        *t, {QStringLiteral("1"), QStringLiteral("frequency=77.25"), QStringLiteral("--store")});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(t->storedSlot(1).frequency, quint32(77250));
}

// The tests need no display, only a core application. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCtlSet)
#include "tst_ctlset.moc"
