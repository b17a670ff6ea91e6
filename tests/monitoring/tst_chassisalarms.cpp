// The alarms derived from the model's readings (each raised once and cleared once, the slot
// alarms of a silent chassis kept as they were) and the MIB's instances over them (OID order, the
// end of the MIB, DateAndTime).

#include "ChassisAlarms.h"
#include "TarselMib.h"

#include <QtTest/QtTest>

namespace {

using Kind = ChassisAlarms::Kind;

// A chassis with slots 0 and 4 occupied and no fault set; each test then switches on the flags it
// needs. With `up` false the slots remain filled, like those of a chassis that answered earlier.
ChassisMetrics::Known chassis(const QString &serial, bool up)
{
    ChassisMetrics::Known known;
    known.reading.model = QStringLiteral("Tarsel-X");
    known.reading.serial = serial;
    known.reading.up = up;
    for (int slot : {0, 4}) {
        known.reading.slots[size_t(slot)].occupied = true;
        known.reading.slots[size_t(slot)].type = QStringLiteral("Vomar-X");
        known.reading.slots[size_t(slot)].hasLevel = true;
    }
    return known;
}

// "+4:5" raised slot 4 not responding, "-A:-1" cleared chassis not answering of chassis A.
QStringList describe(const std::vector<ChassisAlarms::Change> &changes)
{
    QStringList lines;
    // The kind is printed as its enum number, so the expected strings pin those values as well as
    // the order of the changes: 1 chassis not answering, 2 low signal, 4 PLL failure, 5 not
    // responding, 6 slot failure. Slot -1 stands for the chassis itself.
    for (const ChassisAlarms::Change &change : changes)
        lines << QStringLiteral("%1%2:%3:%4")
                     .arg(change.raised ? QLatin1Char('+') : QLatin1Char('-'))
                     .arg(change.alarm.serial)
                     .arg(change.alarm.slot)
                     .arg(int(change.alarm.kind));
    return lines;
}

} // namespace

// QTest keeps the cells of a data table in QVariants, which need these enums declared as
// metatypes.
Q_DECLARE_METATYPE(ChassisAlarms::Kind)
Q_DECLARE_METATYPE(ChassisAlarms::Severity)

class TestChassisAlarms : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void raisedOnceClearedOnce();
    void silentChassisKeepsSlotAlarms();
    void forgottenChassisClears();
    void oneChassisAtATime();
    void severities_data();
    void severities();
    void mibOrderAndEnd();
    void dateAndTime();
};

void TestChassisAlarms::raisedOnceClearedOnce()
{
    ChassisAlarms alarms;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    auto a = chassis(QStringLiteral("A"), true);
    QVERIFY(alarms.update({a}, now).empty());
    a.reading.slots[4].notResponding = true;
    a.reading.slots[4].lowSignal = true;
    const auto raised = alarms.update({a}, now);
    // Both faults appear in one update; the comparison fixes their order, and the ids count from 1
    // in that order.
    QCOMPARE(describe(raised), QStringList({"+A:4:5", "+A:4:2"}));
    QCOMPARE(raised[0].alarm.id, 1u);
    QCOMPARE(raised[1].alarm.id, 2u);
    // An unchanged reading must yield no change, or every poll would announce the same alarm
    // again.
    QVERIFY(alarms.update({a}, now).empty());
    // Only one of the two flags goes, so one alarm clears under the id it was raised with, and low
    // signal stays active as id 2.
    a.reading.slots[4].notResponding = false;
    const auto cleared = alarms.update({a}, now);
    QCOMPARE(describe(cleared), QStringList({"-A:4:5"}));
    QCOMPARE(cleared[0].alarm.id, 1u);
    QCOMPARE(alarms.active().size(), size_t(1));
    QCOMPARE(alarms.active()[0].id, 2u);
}

void TestChassisAlarms::silentChassisKeepsSlotAlarms()
{
    ChassisAlarms alarms;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    auto a = chassis(QStringLiteral("A"), true);
    a.reading.slots[0].pllFailure = true;
    QCOMPARE(describe(alarms.update({a}, now)), QStringList({"+A:0:4"}));
    // The metrics keep the last answer's slots of a chassis that stopped answering.
    a.reading.up = false;
    // Only the chassis alarm is new: the PLL failure is neither cleared nor raised a second time.
    QCOMPARE(describe(alarms.update({a}, now)), QStringList({"+A:-1:1"}));
    // A chassis remembered from an earlier run has no slots: only its own alarm.
    auto b = chassis(QStringLiteral("B"), false);
    // chassis() fills two slots even for a silent chassis, so they are emptied here.
    b.reading.slots = {};
    QCOMPARE(describe(alarms.update({a, b}, now)), QStringList({"+B:-1:1"}));
    a = chassis(QStringLiteral("A"), true);
    // A answers again without a fault, which clears the kept slot alarm and the chassis alarm in
    // one update; B is still silent and adds nothing.
    QCOMPARE(describe(alarms.update({a, b}, now)), QStringList({"-A:0:4", "-A:-1:1"}));
}

void TestChassisAlarms::forgottenChassisClears()
{
    ChassisAlarms alarms;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    auto a = chassis(QStringLiteral("A"), false);
    // The slot's fault is raised although the chassis is silent, hence two alarms.
    a.reading.slots[4].slotFailure = true;
    QCOMPARE(alarms.update({a}, now).size(), size_t(2));
    // update() takes the complete list of known chassis, so one that is absent from it is
    // forgotten and loses its alarms, those of its slots included.
    QCOMPARE(describe(alarms.update({}, now)), QStringList({"-A:-1:1", "-A:4:6"}));
    QVERIFY(alarms.active().empty());
}

void TestChassisAlarms::oneChassisAtATime()
{
    ChassisAlarms alarms;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    auto a = chassis(QStringLiteral("A"), false);
    auto b = chassis(QStringLiteral("B"), false);
    QCOMPARE(describe(alarms.update({a, b}, now)), QStringList({"+A:-1:1", "+B:-1:1"}));
    // A poll of B says nothing about A.
    b.reading.up = true;
    // Unlike update(), this call names a single chassis by model and serial and leaves the others'
    // alarms alone; a null pointer in place of the reading means forgotten.
    QCOMPARE(describe(alarms.updateChassis(b.reading.model, b.reading.serial, &b, now)),
             QStringList({"-B:-1:1"}));
    QCOMPARE(alarms.active().size(), size_t(1));
    // A forgotten: its alarm goes.
    QCOMPARE(describe(alarms.updateChassis(a.reading.model, a.reading.serial, nullptr, now)),
             QStringList({"-A:-1:1"}));
    QVERIFY(alarms.active().empty());
}

void TestChassisAlarms::severities_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<ChassisAlarms::Severity>("severity");
    using S = ChassisAlarms::Severity;
    QTest::newRow("chassis") << Kind::ChassisNotAnswering << S::Critical;
    QTest::newRow("slot failure") << Kind::SlotFailure << S::Critical;
    QTest::newRow("not responding") << Kind::NotResponding << S::Critical;
    QTest::newRow("PLL") << Kind::PllFailure << S::Critical;
    QTest::newRow("low signal") << Kind::LowSignal << S::Warning;
    QTest::newRow("replaced") << Kind::Replaced << S::Warning;
}

// Runs once for each row of severities_data().
void TestChassisAlarms::severities()
{
    QFETCH(Kind, kind);
    QFETCH(ChassisAlarms::Severity, severity);
    QCOMPARE(ChassisAlarms::severityOf(kind), severity);
}

void TestChassisAlarms::mibOrderAndEnd()
{
    ChassisAlarms alarms;
    auto a = chassis(QStringLiteral("A"), true);
    auto b = chassis(QStringLiteral("B"), false);
    // One slot alarm on A and one chassis alarm on B give the MIB alarms of both sorts to list.
    a.reading.slots[4].notResponding = true;
    alarms.update({a, b}, QDateTime::currentDateTimeUtc());
    TarselMib mib;
    mib.rebuild({a, b}, alarms.active());
    const auto &list = mib.instances();
    // An empty list would let the loops below pass without checking anything, and front() needs an
    // element.
    QVERIFY(!list.empty());
    // Strictly ascending, so a duplicate OID fails too; GETNEXT depends on this order.
    for (size_t i = 1; i < list.size(); ++i)
        QVERIFY(list[i - 1].oid < list[i].oid);
    // A walk from the root visits every instance once, then ends.
    TarselMib::Oid at = TarselMib::root();
    size_t visited = 0;
    // Each step asks for the successor of the OID just returned, as a manager's walk does, and
    // null marks the end. An instance skipped or visited twice would make the count differ from
    // the list's size.
    while (const TarselMib::Instance *next = mib.next(at)) {
        at = next->oid;
        ++visited;
    }
    QCOMPARE(visited, list.size());
    QVERIFY(mib.find(list.front().oid));
    QVERIFY(!mib.find(TarselMib::root()));
    // B does not answer: no slot rows (slot table is branch 2 below the objects).
    const quint32 bIndex = mib.chassisIndex(QStringLiteral("Tarsel-X"), QStringLiteral("B"));
    // An index of 0 would never match a row and would leave the check below without meaning.
    QVERIFY(bIndex > 0);
    const size_t depth = TarselMib::root().size();
    // Behind the root, position depth + 1 holds the table's branch, and entry and column follow,
    // so the first index, the chassis, is at depth + 4.
    for (const TarselMib::Instance &instance : list)
        if (instance.oid[depth + 1] == 2)
            QVERIFY(instance.oid[depth + 4] != bIndex);
}

void TestChassisAlarms::dateAndTime()
{
    const QDateTime time(QDate(2026, 12, 15), QTime(4, 5, 6, 789), Qt::UTC);
    // Eleven octets: 07ea is 2026 (7 * 256 + 234), 0c 0f the 15th of December, 04 05 06 the time,
    // 07 the tenths of a second (789 ms cut to 7), 2b the "+" and 0000 the offset from UTC in
    // hours and minutes.
    QCOMPARE(TarselMib::dateAndTime(time).toHex(), QByteArray("07ea0c0f040506072b0000"));
}

QTEST_GUILESS_MAIN(TestChassisAlarms)
#include "tst_chassisalarms.moc"
