/*
 * Checks what the module factory builds for a type code and what the built module then reports
 * about its slot. A DeviceState is prepared, a module is created for one slot of it, and the
 * module's answers are compared with a table row. The rows come from the function of the same name
 * ending in _data, which Qt Test runs first and whose streamed values must follow the column
 * order. The other tests count the holders of the shared channel tables and check the Russian
 * texts for status flags and signal levels.
 */
#include "DeviceState.h"
#include "EmptyModule.h"
#include "Module.h"
#include "ModuleFabric.h"
#include "ModuleStatus.h"
#include "NullChannelTable.h"
#include "TvChannelTable.h"
#include "UnknownModule.h"
#include "Vomar.h"
#include "VomarR.h"
#include "VomarX.h"
#include "interfaces/ModuleVisitor.h"

#include <QtTest/QtTest>

namespace {

// Names the visit operation a module's accept calls.
class VisitRecorder : public Interfaces::ModuleVisitor
{
public:
    void visit(UnknownModule &) override { visited = "UnknownModule"; }
    void visit(EmptyModule &) override { visited = "EmptyModule"; }
    void visit(VomarR &) override { visited = "VomarR"; }
    void visit(VomarX &) override { visited = "VomarX"; }
    void visit(Vomar &) override { visited = "Vomar"; }
    void visit(Module &) override { visited = "Module"; }
    // Keeps the name set by the latest visit; the spellings equal the Qt class names, so one
    // expected value serves both the metaobject and the visitor check.
    QByteArray visited;
};

} // namespace

class TestModuleFabric : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void createsTheClassOfEachCode_data();
    void createsTheClassOfEachCode();
    void isOtherTypeComparesClasses_data();
    void isOtherTypeComparesClasses();
    void tablesAreShared();
    void statusFromSlotBits_data();
    void statusFromSlotBits();
    void statusNames_data();
    void statusNames();
    void signalLevelNames_data();
    void signalLevelNames();
};

void TestModuleFabric::createsTheClassOfEachCode_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("className");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("tvTable");
    QTest::addColumn<bool>("isStub");
    QTest::addColumn<bool>("hasSignalLevel");
    // Qt Test stores a bare string literal as QString, so the class name needs the explicit
    // QByteArray to match its column type.
    QTest::newRow("0 empty") << 0 << QByteArray("EmptyModule") << "-" << false << true << false;
    QTest::newRow("1 Vomar") << 1 << QByteArray("Vomar") << "Vomar" << true << false << false;
    QTest::newRow("2 Vomar-X") << 2 << QByteArray("VomarX") << "Vomar-X" << true << false << true;
    QTest::newRow("3 Vomar-R") << 3 << QByteArray("VomarR") << "Vomar-R" << false << false << true;
    // Codes 4 to 15 have no class of their own; each must give the same stub, not a null pointer.
    for (int code = 4; code <= 15; ++code)
        QTest::addRow("%d unknown", code)
            << code << QByteArray("UnknownModule") << "Неизвестный" << false << true << false;
}

void TestModuleFabric::createsTheClassOfEachCode()
{
    QFETCH(int, type);
    QFETCH(QByteArray, className);
    QFETCH(QString, name);
    QFETCH(bool, tvTable);
    QFETCH(bool, isStub);
    QFETCH(bool, hasSignalLevel);
    DeviceState state;
    // 175250 kHz is channel 6 in the TV table, so a module with that table can name it, while one
    // without channels gives an empty string.
    state.config.slots[7].setFrequency(175250);
    const auto module = ModuleFabric().create(quint8(type), 7, state);
    QVERIFY(module);
    QCOMPARE(QByteArray(module->metaObject()->className()), className);
    QCOMPARE(module->name(), name);
    QCOMPARE(module->slot(), 7);
    QCOMPARE(module->isStub(), isStub);
    QCOMPARE(module->hasSignalLevel(), hasSignalLevel);
    // The channel table shows in the channel list and in the name of the slot's frequency.
    QCOMPARE(module->channels().size(), tvTable ? 99 : 0);
    QCOMPARE(module->channel(), tvTable ? QStringLiteral("6") : QString());
    VisitRecorder visitor;
    module->accept(visitor);
    QCOMPARE(visitor.visited, className);
}

void TestModuleFabric::isOtherTypeComparesClasses_data()
{
    QTest::addColumn<int>("created");
    QTest::addColumn<int>("asked");
    QTest::addColumn<bool>("other");
    // The codes differ but both lead to UnknownModule, so the answer is false: the class decides,
    // not the number.
    QTest::newRow("15 against 7: both unknown") << 15 << 7 << false;
    QTest::newRow("5 against 9: both unknown") << 5 << 9 << false;
    QTest::newRow("15 against 0") << 15 << 0 << true;
    QTest::newRow("empty against empty") << 0 << 0 << false;
    QTest::newRow("empty against Vomar") << 0 << 1 << true;
    QTest::newRow("Vomar-X against Vomar-X") << 2 << 2 << false;
    QTest::newRow("Vomar-X against Vomar-R") << 2 << 3 << true;
    QTest::newRow("Vomar-X against Vomar") << 2 << 1 << true;
    QTest::newRow("Vomar-R against unknown") << 3 << 4 << true;
}

void TestModuleFabric::isOtherTypeComparesClasses()
{
    QFETCH(int, created);
    QFETCH(int, asked);
    QFETCH(bool, other);
    DeviceState state;
    const ModuleFabric fabric;
    const auto module = fabric.create(quint8(created), 0, state);
    QCOMPARE(fabric.isOtherType(module.get(), quint8(asked)), other);
}

void TestModuleFabric::tablesAreShared()
{
    DeviceState state;
    const ModuleFabric fabric;
    const auto tv = TvChannelTable::instance();
    const auto null = NullChannelTable::instance();
    // The baselines include the local pointers above and whatever else holds the tables, so the
    // checks below look only at the difference.
    const long tvUsers = tv.use_count();
    const long nullUsers = null.use_count();
    std::vector<std::unique_ptr<Module>> modules;
    // slot % 4 gives each code from 0 to 3 four times: codes 1 and 2 make eight holders of the TV
    // table, codes 0 and 3 make eight holders of the null table.
    for (int slot = 0; slot < 16; ++slot)
        modules.push_back(fabric.create(quint8(slot % 4), slot, state));
    // Four TV modules and twelve others hold the one table of their kind.
    QCOMPARE(tv.use_count(), tvUsers + 8);
    QCOMPARE(null.use_count(), nullUsers + 8);
    // Destroying the modules must release their references, which brings both counts back to the
    // baselines.
    modules.clear();
    QCOMPARE(tv.use_count(), tvUsers);
    QCOMPARE(null.use_count(), nullUsers);
}

void TestModuleFabric::statusFromSlotBits_data()
{
    QTest::addColumn<quint32>("word");
    QTest::addColumn<quint8>("options");
    QTest::addColumn<int>("status");
    // Bit 25 and the option bits 0 to 6 are set here, and none of them may count as an error.
    QTest::newRow("nothing set") << 0x02000000u << quint8(0x7F) << 0;
    // The flag values do not follow the bit order (bit 29 gives 1, bit 27 gives 2, bit 28 gives
    // 8), so the status cannot be had by shifting the word.
    QTest::newRow("low signal, bit 29") << 0x20000000u << quint8(0) << 1;
    QTest::newRow("replaced, bit 27") << 0x08000000u << quint8(0) << 2;
    QTest::newRow("PLL failure, option bit 7") << 0u << quint8(0x80) << 4;
    QTest::newRow("not responding, bit 28") << 0x10000000u << quint8(0) << 8;
    QTest::newRow("slot failure, bit 26") << 0x04000000u << quint8(0) << 16;
    // 0x3C000000 sets bits 26 to 29 and 0x80 adds the PLL failure: 1 + 2 + 4 + 8 + 16 = 31.
    QTest::newRow("all five") << 0x3C000000u << quint8(0x80) << 31;
    QTest::newRow("unused bits 30 and 31") << 0xC0000000u << quint8(0) << 0;
}

void TestModuleFabric::statusFromSlotBits()
{
    QFETCH(quint32, word);
    QFETCH(quint8, options);
    QFETCH(int, status);
    DeviceState state;
    // The class comes from the first argument of create below, so the word only has to carry the
    // status bits.
    state.config.slots[2].setRaw(word);
    state.config.slots[2].moduleOptions = options;
    const auto module = ModuleFabric().create(2, 2, state);
    QCOMPARE(int(module->status()), status);
    QCOMPARE(module->hasErrors(), status != 0);
}

void TestModuleFabric::statusNames_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("name");
    QTest::newRow("no flag") << 0 << "Норма";
    QTest::newRow("low signal") << 1 << "Низкий уровень сигнала";
    QTest::newRow("replaced") << 2 << "Заменен";
    // When several flags are set, only the one with the highest value is named: 3 is 2 + 1 and
    // gives the text of 2, and 12 is 8 + 4 and gives the text of 8.
    QTest::newRow("replaced over low signal") << 3 << "Заменен";
    QTest::newRow("PLL failure") << 4 << "Авария ФАПЧ";
    QTest::newRow("not responding over PLL failure") << 12 << "Не отвечает";
    QTest::newRow("slot failure over everything") << 31 << "Слот неисправен";
    QTest::newRow("slot failure with not responding and PLL") << 28 << "Слот неисправен";
    // 32 lies just above the five known flags; it must give the unknown error text rather than the
    // text for no error.
    QTest::newRow("a bit no flag stands for") << 32 << "Неизвестная ошибка";
}

void TestModuleFabric::statusNames()
{
    QFETCH(int, status);
    QFETCH(QString, name);
    QCOMPARE(statusName(ModuleStatus(status)), name);
}

void TestModuleFabric::signalLevelNames_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("name");
    // The number in brackets is the scale value itself. The rows sit at the edges of the ranges: 2
    // and 4 share the normal text, and 7 and 9 share the overload text.
    QTest::newRow("0") << 0 << "Нет сигнала (0)";
    QTest::newRow("1") << 1 << "Слабый уровень (1)";
    QTest::newRow("2") << 2 << "Нормальный уровень (2)";
    QTest::newRow("4") << 4 << "Нормальный уровень (4)";
    QTest::newRow("5") << 5 << "Высокий уровень (5)";
    QTest::newRow("6") << 6 << "Слишком высокий уровень (6)";
    QTest::newRow("7") << 7 << "Перегруз (7)";
    QTest::newRow("9") << 9 << "Перегруз (9)";
}

void TestModuleFabric::signalLevelNames()
{
    QFETCH(int, scale);
    QFETCH(QString, name);
    QCOMPARE(signalLevelName(scale), name);
}

QTEST_GUILESS_MAIN(TestModuleFabric)
#include "tst_modulefabric.moc"
