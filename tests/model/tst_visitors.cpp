/*
 * Runs the Get and Set visitors over modules built by ModuleFixture and compares what they
 * collect, report and change with tables of expected text. Each case starts from startingModule(),
 * hands a visitor to the module through accept(), then reads the visitor's result. For Set the
 * module's final state is checked too, since a refused parameter must leave its old value while
 * the others still go in. The map helpers supply complete, valid input, and a row alters the one
 * or two entries it is about.
 */
#include "Get.h"
#include "ModuleFixture.h"
#include "ModuleType.h"
#include "Set.h"
#include "Vomar.h"

#include <QtCore/QHash>
#include <QtTest/QtTest>
#include <cmath>

namespace {

// Typed as quint8 because the rows stream these into a quint8 column, and Qt Test requires the
// streamed type to match the column's.
constexpr quint8 EmptyType = quint8(ModuleType::Empty);
constexpr quint8 VomarType = quint8(ModuleType::Vomar);
constexpr quint8 VomarXType = quint8(ModuleType::VomarX);
constexpr quint8 VomarRType = quint8(ModuleType::VomarR);
// Rows with this type expect no parameters from Get, and Set accepts "UnknownModule" as its type
// name.
constexpr quint8 UnknownType = 9;

// A module in a known starting state: Vomar 49.75 MHz threshold 3; Vomar-X 175.25 MHz threshold 3,
// DK, NICAM; Vomar-R 101.7 MHz threshold 3, volume 10; diagnostics on.
std::unique_ptr<ModuleFixture> startingModule(quint8 type)
{
    // The empty and unknown types also fall through to 49750, which is why their expected states
    // below begin with 49750 kHz.
    const quint32 kHz = type == VomarRType ? 101700 : type == VomarXType ? 175250 : 49750;
    auto fixture = std::make_unique<ModuleFixture>(type, kHz);
    // Called for every type, but the empty and unknown rows expect threshold 0 afterwards: the
    // setting does not take hold there.
    fixture->module->setThresholdLevel(3);
    // The cast gives null for any other type, so only a Vomar-R gets a volume.
    if (auto *r = qobject_cast<VomarR *>(fixture->module.get()))
        r->setVolume(10);
    // Drops what the set-up calls recorded, so a test sees only the events its own visitor causes.
    fixture->events.clear();
    return fixture;
}

// Every value differs from the starting state of a Vomar-X, so a parameter that was not applied
// shows up in the final state. Keys are all lower case here, unlike the names Get returns.
QVariantMap vomarXMap()
{
    return {{"type", "VomarX"},      {"frequency", "183.25"}, {"thresholdlevel", "5"},
            {"soundstandart", "A2"}, {"videostandart", "BG"}, {"diagnostic", "false"}};
}

// Again no value equals the starting one: 100.1 against 101.7, 6 against 3, 12 against 10, off
// against on.
QVariantMap vomarRMap()
{
    return {{"type", "VomarR"},
            {"frequency", "100.1"},
            {"thresholdlevel", "6"},
            {"volume", "12"},
            {"diagnostic", "false"}};
}

// Writes the switch as "0" where the other maps use "false", so both spellings of off are
// exercised.
QVariantMap vomarMap()
{
    return {{"type", "Vomar"}, {"frequency", "862"}, {"thresholdlevel", "7"}, {"diagnostic", "0"}};
}

// Takes the map by value, so the change stays in the copy, and calls can be nested to alter two
// entries. Inserting an existing key replaces its value.
QVariantMap with(QVariantMap map, const QString &key, const QVariant &value)
{
    map.insert(key, value);
    return map;
}

// Leaves the parameter out altogether, which Set reports as not found, in contrast to a present
// but unusable value.
QVariantMap without(QVariantMap map, const QString &key)
{
    map.remove(key);
    return map;
}

const QString Done = QStringLiteral("Модуль 3: восстановление завершено");
// A module that kept a value of its own is not restored.
const QString Partial = QStringLiteral("Модуль 3: восстановлен не полностью");
// Stands alone in a report: on a mismatch no parameter is tried, so neither completion line
// follows.
const QString Mismatch = QStringLiteral("Модуль 3: типы модулей не совпадают");
// A module the file does not hold is named as absent, not as of another type.
const QString Absent = QStringLiteral("Модуль 3: нет в файле, настройки модуля не изменены");

// The report names a parameter as the module page does, in the program's language.
QString spoken(const char *name)
{
    static const QHash<QString, QString> names {
        {"Frequency", "Частота, МГц"},
        {"ThresholdLevel", "Пороговый уровень"},
        {"Volume", "Громкость"},
        {"Diagnostic", "Диагностика"},
        {"SoundStandart", "Стандарт аудио"},
        {"VideoStandart", "Стандарт видео"},
    };
    // A name missing from the table yields an empty string, so a misspelt name in a row fails the
    // comparison instead of stopping the run.
    return names.value(QString::fromLatin1(name));
}

QString invalid(const char *name)
{
    return QStringLiteral("Модуль 3: неверное значение параметра \"%1\".").arg(spoken(name));
}

QString notFound(const char *name)
{
    return QStringLiteral("Модуль 3: параметр \"%1\" не найден.").arg(spoken(name));
}

} // namespace

// Qt Test pairs get() with get_data() and set() with set_data() by name and runs the test once for
// each row. The last slot has no data function and runs once.
class TestVisitors : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void get_data();
    void get();
    void set_data();
    void set();
    void setAppliesInTableOrder();
};

// The expected string is the key=value pairs joined by spaces in name order. Frequencies are in
// MHz with two decimals, so 101700 kHz reads 101.70. Modules without parameters expect an empty
// string, which is what joining an empty list gives.
void TestVisitors::get_data()
{
    QTest::addColumn<quint8>("type");
    QTest::addColumn<QString>("parameters");
    QTest::newRow("Vomar-X in name order")
        << VomarXType
        << "diagnostic=true frequency=175.25 soundStandart=NICAM thresholdLevel=3 videoStandart=DK";
    QTest::newRow("Vomar-R") << VomarRType
                             << "diagnostic=true frequency=101.70 thresholdLevel=3 volume=10";
    QTest::newRow("Vomar") << VomarType << "diagnostic=true frequency=49.75 thresholdLevel=3";
    QTest::newRow("empty slot") << EmptyType << "";
    QTest::newRow("unknown module") << UnknownType << "";
}

void TestVisitors::get()
{
    QFETCH(quint8, type);
    QFETCH(QString, parameters);
    auto fixture = startingModule(type);
    Get get;
    fixture->module->accept(get);
    QStringList found;
    for (auto it = get.parameters().cbegin(); it != get.parameters().cend(); ++it)
        found << it.key() + '=' + it.value().toString();
    QCOMPARE(found.join(' '), parameters);
    get.clear();
    QVERIFY(get.parameters().isEmpty());
}

// Each row gives a module type, the input map, the exact report lines and the final state. One
// refused or missing parameter turns the last line from Done into Partial without stopping the
// rest. In the last loop 4295015.296 MHz is 4295015296 kHz; wrapped to 32 bits that is 4295015296
// - 4294967296 = 48000, an ordinary-looking 48 MHz, so the range must be checked before narrowing.
void TestVisitors::set_data()
{
    QTest::addColumn<quint8>("type");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QStringList>("report");
    QTest::addColumn<QString>("result");

    // These repeat what startingModule() sets up and must change with it; rows use them where
    // nothing may be altered.
    const QString xStart = "175250 kHz, threshold 3, diagnostic on, video DK, sound NICAM";
    const QString rStart = "101700 kHz, threshold 3, diagnostic on, volume 10";
    const QString vStart = "49750 kHz, threshold 3, diagnostic on";

    QTest::newRow("Vomar-X map applied exactly, only the completion line")
        << VomarXType << vomarXMap() << QStringList {Done}
        << "183250 kHz, threshold 5, diagnostic off, video BG, sound A2";
    QTest::newRow("Vomar-X map on a Vomar-R: type mismatch only, nothing changes")
        << VomarRType << vomarXMap() << QStringList {Mismatch} << rStart;
    QTest::newRow("Vomar without an entry: absent from the file")
        << VomarType << QVariantMap() << QStringList {Absent} << vStart;
    QTest::newRow("type is compared case-sensitively")
        << VomarXType << with(vomarXMap(), "type", "vomarx") << QStringList {Mismatch} << xStart;
    // The allowed thresholds depend on the type: 4 is refused here and applied on a Vomar-X in the
    // next row. The frequency and diagnostic of the same map still take effect.
    QTest::newRow("threshold 4 on a Vomar is refused")
        << VomarType << with(vomarMap(), "thresholdlevel", "4")
        << QStringList {invalid("ThresholdLevel"), Partial}
        << "862000 kHz, threshold 3, diagnostic off";
    QTest::newRow("threshold 4 on a Vomar-X is applied")
        << VomarXType << with(vomarXMap(), "thresholdlevel", "4") << QStringList {Done}
        << "183250 kHz, threshold 4, diagnostic off, video BG, sound A2";
    QTest::newRow("threshold 0 on a Vomar-X is applied")
        << VomarXType << with(vomarXMap(), "thresholdlevel", "0") << QStringList {Done}
        << "183250 kHz, threshold 0, diagnostic off, video BG, sound A2";
    QTest::newRow("threshold 10 on a Vomar-R is refused")
        << VomarRType << with(vomarRMap(), "thresholdlevel", "10")
        << QStringList {invalid("ThresholdLevel"), Partial}
        << "100100 kHz, threshold 3, diagnostic off, volume 12";
    // With the next two rows this pins the volume limits: 0 and 16 are refused and keep the
    // starting 10, while 15 is applied.
    QTest::newRow("volume 0 is refused") << VomarRType << with(vomarRMap(), "volume", "0")
                                         << QStringList {invalid("Volume"), Partial}
                                         << "100100 kHz, threshold 6, diagnostic off, volume 10";
    QTest::newRow("volume 16 is refused") << VomarRType << with(vomarRMap(), "volume", "16")
                                          << QStringList {invalid("Volume"), Partial}
                                          << "100100 kHz, threshold 6, diagnostic off, volume 10";
    QTest::newRow("volume 15 is applied")
        << VomarRType << with(vomarRMap(), "volume", "15") << QStringList {Done}
        << "100100 kHz, threshold 6, diagnostic off, volume 15";
    // 100.1 has no exact binary form, so the row pins the conversion to whole kHz: 100.1 * 1000
    // must end as 100100.
    QTest::newRow("frequency 100.1 on a Vomar-R gives 100100 kHz")
        << VomarRType << vomarRMap() << QStringList {Done}
        << "100100 kHz, threshold 6, diagnostic off, volume 12";
    // 75 lies in the gap between the bands 62 to 74 and 76 to 108, so one check from 62 to 108
    // would wrongly let it through.
    QTest::newRow("frequency 75 on a Vomar-R is refused")
        << VomarRType << with(vomarRMap(), "frequency", "75")
        << QStringList {invalid("Frequency"), Partial}
        << "101700 kHz, threshold 6, diagnostic off, volume 12";
    // The two FM bands' edges belong to them; a hundredth outside does not.
    for (const char *edge : {"62", "74", "76", "108"}) {
        // Rounds rather than truncates, so a product just under a whole number cannot lose a kHz;
        // "74" gives 74000.
        const int kHz = int(std::lround(QString::fromLatin1(edge).toDouble() * 1000));
        QTest::addRow("frequency %s on a Vomar-R is accepted", edge)
            << VomarRType << with(vomarRMap(), "frequency", QString::fromLatin1(edge))
            << QStringList {Done}
            << QStringLiteral("%1 kHz, threshold 6, diagnostic off, volume 12").arg(kHz);
    }
    for (const char *outside : {"61.99", "74.01", "75.99", "108.01"}) {
        QTest::addRow("frequency %s on a Vomar-R is refused", outside)
            << VomarRType << with(vomarRMap(), "frequency", QString::fromLatin1(outside))
            << QStringList {invalid("Frequency"), Partial}
            << "101700 kHz, threshold 6, diagnostic off, volume 12";
    }
    QTest::newRow("frequency 47.99 on a Vomar is refused")
        << VomarType << with(vomarMap(), "frequency", "47.99")
        << QStringList {invalid("Frequency"), Partial} << "49750 kHz, threshold 7, diagnostic off";
    QTest::newRow("frequency 862 on a Vomar is accepted")
        << VomarType << vomarMap() << QStringList {Done}
        << "862000 kHz, threshold 7, diagnostic off";
    // The absent switch keeps its starting value, on, although the complete map would have turned
    // it off.
    QTest::newRow("missing diagnostic: not found, then completion")
        << VomarType << without(vomarMap(), "diagnostic")
        << QStringList {notFound("Diagnostic"), Partial}
        << "862000 kHz, threshold 7, diagnostic on";
    // A matching type alone is enough to get past the type check; the five parameters are then
    // reported one by one.
    QTest::newRow("every parameter missing is reported in order")
        << VomarXType << QVariantMap {{"type", "VomarX"}}
        << QStringList {notFound("Frequency"),     notFound("ThresholdLevel"),
                        notFound("SoundStandart"), notFound("VideoStandart"),
                        notFound("Diagnostic"),    Partial}
        << xStart;
    // Unlike numbers, a switch has no invalid text in these rows: "0" and "FALSE" mean off, "yes"
    // and "1" mean on.
    QTest::newRow("bool: FALSE is off")
        << VomarXType << with(vomarXMap(), "diagnostic", "FALSE") << QStringList {Done}
        << "183250 kHz, threshold 5, diagnostic off, video BG, sound A2";
    QTest::newRow("bool: empty text is off")
        << VomarXType << with(vomarXMap(), "diagnostic", "") << QStringList {Done}
        << "183250 kHz, threshold 5, diagnostic off, video BG, sound A2";
    QTest::newRow("bool: any other text is on")
        << VomarXType << with(vomarXMap(), "diagnostic", "yes") << QStringList {Done}
        << "183250 kHz, threshold 5, diagnostic on, video BG, sound A2";
    // Sound 1 is A2 and video 0 is DK. DK is also the starting value, so for video it is the lone
    // Done line that proves the number was accepted.
    QTest::newRow("standards by number")
        << VomarXType << with(with(vomarXMap(), "soundstandart", "1"), "videostandart", "0")
        << QStringList {Done} << "183250 kHz, threshold 5, diagnostic off, video DK, sound A2";
    QTest::newRow("a value that is not text is invalid")
        << VomarXType << with(vomarXMap(), "frequency", QVariant(QVariantList {1, 2}))
        << QStringList {invalid("Frequency"), Partial}
        << "175250 kHz, threshold 5, diagnostic off, video BG, sound A2";
    // An empty map is reported as absent on a real module, but an empty slot has nothing to
    // restore and stays silent.
    QTest::newRow("empty slot with an empty map writes nothing")
        << EmptyType << QVariantMap() << QStringList() << "49750 kHz, threshold 0, diagnostic on";
    QTest::newRow("empty slot with a module in the file: type mismatch")
        << EmptyType << vomarXMap() << QStringList {Mismatch}
        << "49750 kHz, threshold 0, diagnostic on";
    QTest::newRow("unknown module with its own class name: nothing")
        << UnknownType << QVariantMap {{"type", "UnknownModule"}} << QStringList()
        << "49750 kHz, threshold 0, diagnostic on";

    // Text that does not convert is an invalid value and leaves the setting as it was.
    QTest::newRow("non-numeric threshold is invalid, not index 0")
        << VomarXType << with(vomarXMap(), "thresholdlevel", "high")
        << QStringList {invalid("ThresholdLevel"), Partial}
        << "183250 kHz, threshold 3, diagnostic off, video BG, sound A2";
    QTest::newRow("non-numeric volume is invalid")
        << VomarRType << with(vomarRMap(), "volume", "loud")
        << QStringList {invalid("Volume"), Partial}
        << "100100 kHz, threshold 6, diagnostic off, volume 10";
    // Sound keeps the starting NICAM, so the state alone could not tell a refusal from a fallback
    // to NICAM; the report line does.
    QTest::newRow("unknown sound key is invalid, not NICAM")
        << VomarXType << with(with(vomarXMap(), "soundstandart", "SECAM"), "diagnostic", "1")
        << QStringList {invalid("SoundStandart"), Partial}
        << "183250 kHz, threshold 5, diagnostic on, video BG, sound NICAM";
    QTest::newRow("unknown video number is invalid")
        << VomarXType << with(vomarXMap(), "videostandart", "7")
        << QStringList {invalid("VideoStandart"), Partial}
        << "183250 kHz, threshold 5, diagnostic off, video DK, sound A2";
    // Numbers that no rounding to an integer can take are invalid frequencies.
    for (const char *number : {"nan", "inf", "-inf", "1e300", "4295015.296"})
        QTest::addRow("frequency %s is invalid", number)
            << VomarXType << with(vomarXMap(), "frequency", number)
            << QStringList {invalid("Frequency"), Partial}
            << "175250 kHz, threshold 5, diagnostic off, video BG, sound A2";
}

// The map must be set before accept(), which does the work, and the report is read after it.
void TestVisitors::set()
{
    QFETCH(quint8, type);
    QFETCH(QVariantMap, parameters);
    QFETCH(QStringList, report);
    QFETCH(QString, result);

    auto fixture = startingModule(type);
    Set set;
    set.setParameters(parameters);
    fixture->module->accept(set);
    // "A\nB\n" splits into "A", "B" and an empty last item, which takeLast() removes. An empty
    // report splits into one empty item, so this step holds for it as well.
    QStringList lines = set.report().split('\n');
    QCOMPARE(lines.takeLast(), QString()); // every line ends with an end of line
    if (report.isEmpty())
        QVERIFY(set.report().isEmpty());
    else
        QCOMPARE(lines, report);
    QCOMPARE(describe(*fixture->module), result);
}

// Each setter runs with its change signal, in the order frequency, threshold, sound, video,
// diagnostic.
void TestVisitors::setAppliesInTableOrder()
{
    auto fixture = startingModule(VomarXType);
    Set set;
    set.setParameters(vomarXMap());
    fixture->module->accept(set);
    // Five settings give six events, because the frequency change announces its channel first.
    // Sound 1 and video 1 are the numbers of A2 and BG.
    QCOMPARE(fixture->events,
             QStringList(
                 {"channel 7", "frequency", "threshold 5", "sound 1", "video 1", "diagnostic 0"}));
}

// Runs under a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestVisitors)
#include "tst_visitors.moc"
