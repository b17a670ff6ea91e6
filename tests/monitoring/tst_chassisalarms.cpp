// The alarms derived from the model's readings (each raised once and cleared once, the slot
// alarms of a silent chassis kept as they were), their holds (the alert rules' own, a chassis not
// yet found after a start no alarm, a dip no alarm), the active alarms kept across a restart, and
// the MIB's instances over them (OID order, the end of the MIB, DateAndTime). The clock is the
// time each update is given.

#include "ChassisAlarms.h"
#include "TarselMib.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

using Kind = ChassisAlarms::Kind;

// Slots 0 and 4 are occupied and free of faults, even with `up` false. A test that wants a chassis
// remembered from an earlier run, with no slot readings, has to empty the slots itself.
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
    // The text is sign, serial, slot and kind number, with slot -1 for an alarm of the chassis
    // itself. The list keeps the order of the changes, so comparing it checks their order too.
    QStringList lines;
    for (const ChassisAlarms::Change &change : changes)
        lines << QStringLiteral("%1%2:%3:%4")
                     .arg(change.raised ? QLatin1Char('+') : QLatin1Char('-'))
                     .arg(change.alarm.serial)
                     .arg(change.alarm.slot)
                     .arg(int(change.alarm.kind));
    return lines;
}

} // namespace

// QFETCH and addColumn carry these enums through Qt's meta-type system, which needs the
// declarations at global scope and ahead of their first use in the data functions.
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
    void holds_data();
    void holds();
    void dipStartsTheHoldAgain();
    void knownChassisAtStart();
    void forgottenWhileHeld();
    void holdsMatchAlertRules_data();
    void holdsMatchAlertRules();
    void alarmsOutliveRestart();
    void unreadableLinesSkipped();
    void severities_data();
    void severities();
    void mibOrderAndEnd();
    void dateAndTime();
};

void TestChassisAlarms::raisedOnceClearedOnce()
{
    // Two faults of one slot are separate alarms: clearing one must leave the other active under
    // its own index.
    ChassisAlarms alarms;
    alarms.setHolds(0); // the derivation alone
    const QDateTime now = QDateTime::currentDateTimeUtc();
    auto a = chassis(QStringLiteral("A"), true);
    QVERIFY(alarms.update({a}, now).empty());
    a.reading.slots[4].notResponding = true;
    a.reading.slots[4].lowSignal = true;
    const auto raised = alarms.update({a}, now);
    // Both begin in the same update, so the expected order is the one the class derives them in,
    // not responding (5) before low signal (2), and the indexes 1 and 2 follow it.
    QCOMPARE(describe(raised), QStringList({"+A:4:5", "+A:4:2"}));
    QCOMPARE(raised[0].alarm.id, 1u);
    QCOMPARE(raised[1].alarm.id, 2u);
    // The same readings again are no change; only differences from the active alarms are returned.
    QVERIFY(alarms.update({a}, now).empty());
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
    alarms.setHolds(0); // the derivation alone
    const QDateTime now = QDateTime::currentDateTimeUtc();
    auto a = chassis(QStringLiteral("A"), true);
    // The PLL fault stays set in the reading while the chassis goes silent, so the next update may
    // report the chassis alarm alone: neither a clearing nor a second raising of slot 0.
    a.reading.slots[0].pllFailure = true;
    QCOMPARE(describe(alarms.update({a}, now)), QStringList({"+A:0:4"}));
    // The metrics keep the last answer's slots of a chassis that stopped answering.
    a.reading.up = false;
    QCOMPARE(describe(alarms.update({a}, now)), QStringList({"+A:-1:1"}));
    // A chassis remembered from an earlier run has no slots: only its own alarm.
    auto b = chassis(QStringLiteral("B"), false);
    b.reading.slots = {};
    QCOMPARE(describe(alarms.update({a, b}, now)), QStringList({"+B:-1:1"}));
    // A fresh answer without faults ends both alarms in one update, in the order they were raised.
    a = chassis(QStringLiteral("A"), true);
    QCOMPARE(describe(alarms.update({a, b}, now)), QStringList({"-A:0:4", "-A:-1:1"}));
}

void TestChassisAlarms::forgottenChassisClears()
{
    ChassisAlarms alarms;
    alarms.setHolds(0); // the derivation alone
    const QDateTime now = QDateTime::currentDateTimeUtc();
    auto a = chassis(QStringLiteral("A"), true);
    a.reading.slots[4].slotFailure = true;
    QCOMPARE(alarms.update({a}, now).size(), size_t(1));
    a.reading.up = false;
    QCOMPARE(alarms.update({a}, now).size(), size_t(1));
    // update() takes the complete list of known chassis, so one missing from it counts as
    // forgotten. That clears its slot alarm and its chassis alarm alike, though no reading said
    // the faults were over.
    QCOMPARE(describe(alarms.update({}, now)), QStringList({"-A:4:6", "-A:-1:1"}));
    QVERIFY(alarms.active().empty());
}

void TestChassisAlarms::oneChassisAtATime()
{
    ChassisAlarms alarms;
    alarms.setHolds(0); // the derivation alone
    const QDateTime now = QDateTime::currentDateTimeUtc();
    auto a = chassis(QStringLiteral("A"), false);
    auto b = chassis(QStringLiteral("B"), false);
    QCOMPARE(describe(alarms.update({a, b}, now)), QStringList({"+A:-1:1", "+B:-1:1"}));
    // A poll of B says nothing about A.
    b.reading.up = true;
    // updateChassis() looks at one chassis only, unlike update(), where leaving A out would clear
    // its alarm. The null pointer in the next call is what says a chassis is forgotten.
    QCOMPARE(describe(alarms.updateChassis(b.reading.model, b.reading.serial, &b, now)),
             QStringList({"-B:-1:1"}));
    QCOMPARE(alarms.active().size(), size_t(1));
    // A forgotten: its alarm goes.
    QCOMPARE(describe(alarms.updateChassis(a.reading.model, a.reading.serial, nullptr, now)),
             QStringList({"-A:-1:1"}));
    QVERIFY(alarms.active().empty());
}

void TestChassisAlarms::holds_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("lastsMs"); // how long the fault lasts
    QTest::addColumn<bool>("raised");
    // The rows stand on both sides of the limit: 59999 ms is one millisecond short of the hold and
    // must give nothing, 60000 ms reaches it exactly and must raise. Kinds without a hold are
    // raised at 0 ms, in the update that first sees the fault.
    QTest::newRow("chassis silent a moment") << Kind::ChassisNotAnswering << 59999 << false;
    QTest::newRow("chassis silent a minute") << Kind::ChassisNotAnswering << 60000 << true;
    QTest::newRow("level dips") << Kind::LowSignal << 800 << false;
    QTest::newRow("level low a minute") << Kind::LowSignal << 60000 << true;
    QTest::newRow("module silent") << Kind::NotResponding << 0 << true;
    QTest::newRow("PLL") << Kind::PllFailure << 0 << true;
}

// A fault held its time is raised once, since when it began, and cleared with the same index as
// soon as it ends; a shorter one is nothing at all.
void TestChassisAlarms::holds()
{
    QFETCH(Kind, kind);
    QFETCH(int, lastsMs);
    QFETCH(bool, raised);
    ChassisAlarms alarms;
    const QDateTime start(QDate(2027, 1, 3), QTime(10, 0), Qt::UTC);
    auto a = chassis(QStringLiteral("A"), true);
    // Switches only the reading behind the row's kind; the chassis alarm is the inverse case,
    // since its fault is `up` being false.
    const auto fault = [&](bool on) {
        if (kind == Kind::ChassisNotAnswering)
            a.reading.up = !on;
        else if (kind == Kind::LowSignal)
            a.reading.slots[4].lowSignal = on;
        else if (kind == Kind::NotResponding)
            a.reading.slots[4].notResponding = on;
        else
            a.reading.slots[4].pllFailure = on;
    };
    // A healthy update first, so that the hold begins with the fault and not with the chassis
    // becoming known.
    QVERIFY(alarms.update({a}, start).empty());
    fault(true);
    std::vector<ChassisAlarms::Change> changes;
    // Updates each second, as polls would come, so a raise repeated while the fault lasts would
    // show up in `changes`. For 800 ms the loop runs once, at 0; for 0 ms not at all, and the
    // update after it is the only one that sees the fault.
    for (int ms = 0; ms < lastsMs; ms += 1000)
        for (const auto &change : alarms.update({a}, start.addMSecs(ms)))
            changes.push_back(change);
    for (const auto &change : alarms.update({a}, start.addMSecs(lastsMs)))
        changes.push_back(change);
    fault(false);
    // One millisecond after the last faulty update. In the 59999 ms row this falls exactly on
    // 60000, when the hold would have been over, but the fault is already gone.
    for (const auto &change : alarms.update({a}, start.addMSecs(lastsMs + 1)))
        changes.push_back(change);
    if (!raised) {
        QCOMPARE(describe(changes), QStringList());
        return;
    }
    const int slot = kind == Kind::ChassisNotAnswering ? -1 : 4;
    const QString text = QStringLiteral("A:%1:%2").arg(slot).arg(int(kind));
    // Exactly one raise and one clear, in this order; anything more means an alarm was repeated.
    QCOMPARE(describe(changes), QStringList({QLatin1Char('+') + text, QLatin1Char('-') + text}));
    // `since` is when the fault was first seen, not when its hold ran out: for the 60000 ms rows
    // the two are a minute apart.
    QCOMPARE(changes[0].alarm.since, start);
    QCOMPARE(changes[1].alarm.id, changes[0].alarm.id);
    QVERIFY(alarms.active().empty());
}

void TestChassisAlarms::dipStartsTheHoldAgain()
{
    ChassisAlarms alarms;
    const QDateTime start(QDate(2027, 1, 3), QTime(10, 0), Qt::UTC);
    auto a = chassis(QStringLiteral("A"), true);
    a.reading.slots[0].lowSignal = true;
    QVERIFY(alarms.update({a}, start).empty());
    QVERIFY(alarms.update({a}, start.addSecs(40)).empty());
    // The signal is good for a single update at 41 s, which must discard the 40 s already counted.
    a.reading.slots[0].lowSignal = false;
    QVERIFY(alarms.update({a}, start.addSecs(41)).empty());
    a.reading.slots[0].lowSignal = true;
    QVERIFY(alarms.update({a}, start.addSecs(42)).empty());
    // The new hold began at 42 s, so at 101 s it has lasted 59 s and at 102 s the full 60. Had the
    // count gone on from the start, the alarm would have come by now.
    QVERIFY(alarms.update({a}, start.addSecs(101)).empty());
    const auto raised = alarms.update({a}, start.addSecs(102));
    QCOMPARE(describe(raised), QStringList({"+A:0:2"}));
    QCOMPARE(raised[0].alarm.since, start.addSecs(42));
}

// After a start every chassis of the list is down until the search finds it: one found within the
// hold is no alarm, one that stays silent is one.
void TestChassisAlarms::knownChassisAtStart()
{
    ChassisAlarms alarms;
    const QDateTime start(QDate(2027, 1, 3), QTime(10, 0), Qt::UTC);
    auto a = chassis(QStringLiteral("A"), false);
    auto b = chassis(QStringLiteral("B"), false);
    // Without slots, as a chassis is known before its first answer; only the chassis alarm can
    // arise.
    a.reading.slots = {};
    b.reading.slots = {};
    QVERIFY(alarms.update({a, b}, start).empty());
    a = chassis(QStringLiteral("A"), true);
    // A is found after 5 s, which ends its hold alone. B's goes on from the start, so it is raised
    // at 60 s, and an hour later it is not raised again.
    QVERIFY(alarms.updateChassis(a.reading.model, a.reading.serial, &a, start.addSecs(5)).empty());
    QVERIFY(alarms.update({a, b}, start.addSecs(59)).empty());
    QCOMPARE(describe(alarms.update({a, b}, start.addSecs(60))), QStringList({"+B:-1:1"}));
    QVERIFY(alarms.update({a, b}, start.addSecs(3600)).empty());
}

void TestChassisAlarms::forgottenWhileHeld()
{
    ChassisAlarms alarms;
    const QDateTime start(QDate(2027, 1, 3), QTime(10, 0), Qt::UTC);
    auto a = chassis(QStringLiteral("A"), true);
    QVERIFY(alarms.update({a}, start).empty());
    a.reading.up = false;
    QVERIFY(alarms.updateChassis(a.reading.model, a.reading.serial, &a, start.addSecs(1)).empty());
    // Forgotten 29 s into the hold: no alarm was raised, so there is none to clear, and the
    // pending hold has to go as well.
    QVERIFY(alarms.updateChassis(a.reading.model, a.reading.serial, nullptr, start.addSecs(30))
                .empty());
    QVERIFY(alarms.update({}, start.addSecs(90)).empty());
    // Known again later, its hold starts anew.
    QVERIFY(alarms.update({a}, start.addSecs(100)).empty());
    // Counted from 100 s, when A came back to the list still down: 59 s at 159, 60 s at 160. A
    // hold left over from 1 s would have raised it at once.
    QVERIFY(alarms.update({a}, start.addSecs(159)).empty());
    QCOMPARE(alarms.update({a}, start.addSecs(160)).size(), size_t(1));
}

void TestChassisAlarms::holdsMatchAlertRules_data()
{
    QTest::addColumn<QString>("alert");
    QTest::addColumn<Kind>("kind");
    QTest::newRow("chassis down") << QStringLiteral("TarselChassisDown")
                                  << Kind::ChassisNotAnswering;
    QTest::newRow("not responding")
        << QStringLiteral("TarselSlotNotResponding") << Kind::NotResponding;
    QTest::newRow("PLL") << QStringLiteral("TarselSlotPllFailure") << Kind::PllFailure;
    QTest::newRow("low signal") << QStringLiteral("TarselSlotLowSignal") << Kind::LowSignal;
}

// The notifications wait as long as the shipped rules do, so that SNMP and Prometheus page alike.
void TestChassisAlarms::holdsMatchAlertRules()
{
    QFETCH(QString, alert);
    QFETCH(Kind, kind);
    QFile file(QStringLiteral(TARSEL_ALERT_RULES));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QString rules = QString::fromUtf8(file.readAll());
    // The newline after the name keeps an alert whose name merely begins the same from matching.
    const int at = rules.indexOf(QStringLiteral("- alert: ") + alert + QLatin1Char('\n'));
    QVERIFY2(at >= 0, qPrintable(alert));
    // The rule ends where the next one starts, or at the end of the file; without this cut, a rule
    // that has no "for" would take the one of a later rule.
    int end = rules.indexOf(QStringLiteral("- alert: "), at + 1);
    const QString rule = rules.mid(at, end < 0 ? -1 : end - at);
    const QRegularExpressionMatch hold
        = QRegularExpression(QStringLiteral("\\n\\s*for: (\\d+)([smh])\\n")).match(rule);
    // A rule without "for" fires at once, which corresponds to a hold of 0. Otherwise number and
    // unit are multiplied: "for: 1m" gives 1 x 60000 = 60000 ms. The pattern takes one whole
    // number with s, m or h.
    qint64 ms = 0;
    if (hold.hasMatch()) {
        const qint64 unit = hold.captured(2) == QLatin1String("s") ? 1000
            : hold.captured(2) == QLatin1String("m")               ? 60000
                                                                   : 3600000;
        ms = hold.captured(1).toLongLong() * unit;
    }
    QCOMPARE(ChassisAlarms::defaultHoldMs(kind), ms);
}

// The active alarms outlive a restart with their index and time: a chassis still down is not
// raised again and its return clears that index; an alarm of a chassis forgotten meanwhile clears;
// a new alarm goes on counting.
void TestChassisAlarms::alarmsOutliveRestart()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("alarms.txt"));
    // The 250 ms are there so that the later comparison of `since` fails if the file keeps whole
    // seconds only.
    const QDateTime start(QDate(2027, 1, 3), QTime(10, 0, 0, 250), Qt::UTC);
    auto a = chassis(QStringLiteral("A"), false);
    auto b = chassis(QStringLiteral("B"), true);
    quint32 aId = 0;
    quint32 bId = 0;
    {
        // The inner scope ends the first object before the second one reads the file, as a restart
        // does.
        ChassisAlarms alarms;
        QString error;
        QVERIFY(alarms.setFile(path, &error));
        QVERIFY(alarms.update({a, b}, start).empty());
        b.reading.slots[4].pllFailure = true;
        // A's hold began at the start and is over at 60 s, while B's PLL failure has no hold and
        // is raised in the same update.
        QCOMPARE(describe(alarms.update({a, b}, start.addSecs(60))),
                 QStringList({"+A:-1:1", "+B:4:4"}));
        aId = alarms.active()[0].id;
        bId = alarms.active()[1].id;
        QVERIFY(alarms.fileError().isEmpty());
    }
    // The monitor starts again: A is remembered down, B is forgotten meanwhile.
    ChassisAlarms alarms;
    QString error;
    QVERIFY(alarms.setFile(path, &error));
    QCOMPARE(alarms.active().size(), size_t(2));
    auto remembered = chassis(QStringLiteral("A"), false);
    remembered.reading.slots = {};
    const auto first = alarms.update({remembered}, start.addSecs(600));
    // B is no longer in the list, so its restored alarm clears with the index it had before the
    // restart. A, still down, gives no change.
    QCOMPARE(describe(first), QStringList({"-B:4:4"}));
    QCOMPARE(first[0].alarm.id, bId);
    QCOMPARE(alarms.update({remembered}, start.addSecs(700)).size(), size_t(0));
    QCOMPARE(alarms.active().size(), size_t(1));
    QCOMPARE(alarms.active()[0].id, aId);
    // The restored time is when A went silent, not when its alarm was raised a minute later.
    QCOMPARE(alarms.active()[0].since, start);
    QCOMPARE(alarms.active()[0].severity, ChassisAlarms::Severity::Critical);
    auto back = chassis(QStringLiteral("A"), true);
    back.reading.slots[0].notResponding = true;
    const auto returned = alarms.update({back}, start.addSecs(800));
    QCOMPARE(describe(returned), QStringList({"-A:-1:1", "+A:0:5"}));
    QCOMPARE(returned[0].alarm.id, aId);
    // B's alarm is gone by now, yet its index must not be given out again: a receiver could take
    // the new alarm for the old one.
    QVERIFY(returned[1].alarm.id > std::max(aId, bId));
}

void TestChassisAlarms::unreadableLinesSkipped()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("alarms.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The fields are index, model, serial, slot, kind and time, separated by tabs. Only the line
    // with index 7 is complete and valid; the last one breaks off after the slot. "last" keeps the
    // highest index given out so far.
    file.write("# comment\n"
               "last\t40\n"
               "7\tTarsel-X\tA\t-1\t1\t2027-01-03T10:00:00.000Z\n"
               "8\tTarsel-X\tA\t4\t9\t2027-01-03T10:00:00.000Z\n" // no such kind
               "9\tTarsel-X\tA\t16\t2\t2027-01-03T10:00:00.000Z\n" // no such slot
               "0\tTarsel-X\tA\t4\t2\t2027-01-03T10:00:00.000Z\n" // no index
               "10\tTarsel-X\tA\t4\t2\tyesterday\n"
               "11\tTarsel-X\tA\t4\n");
    file.close();
    ChassisAlarms alarms;
    alarms.setHolds(0);
    QString error;
    // Lines that cannot be read are no error: setFile() succeeds and keeps what it could use.
    QVERIFY(alarms.setFile(path, &error));
    QCOMPARE(alarms.active().size(), size_t(1));
    QCOMPARE(alarms.active()[0].id, 7u);
    auto a = chassis(QStringLiteral("A"), true);
    a.reading.slots[4].lowSignal = true;
    const auto changes = alarms.update({a}, QDateTime::currentDateTimeUtc());
    QCOMPARE(describe(changes), QStringList({"-A:-1:1", "+A:4:2"}));
    // Counting goes on from "last", 40 + 1 = 41, not from the highest index among the alarms read,
    // which would give 8.
    QCOMPARE(changes[1].alarm.id, 41u);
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
    // Not responding has no hold, so this alarm is active after a single update and the MIB has an
    // alarm to show. B's silence is still within its hold and adds none.
    a.reading.slots[4].notResponding = true;
    alarms.update({a, b}, QDateTime::currentDateTimeUtc());
    TarselMib mib;
    mib.rebuild({a, b}, alarms.active());
    const auto &list = mib.instances();
    QVERIFY(!list.empty());
    // Strictly ascending order also rules out duplicate OIDs; a walk that met an OID not greater
    // than the last would not progress.
    for (size_t i = 1; i < list.size(); ++i)
        QVERIFY(list[i - 1].oid < list[i].oid);
    // A walk from the root visits every instance once, then ends.
    TarselMib::Oid at = TarselMib::root();
    size_t visited = 0;
    // next() gives the first instance after an OID, which itself need not be an instance, and null
    // after the last one.
    while (const TarselMib::Instance *next = mib.next(at)) {
        at = next->oid;
        ++visited;
    }
    QCOMPARE(visited, list.size());
    QVERIFY(mib.find(list.front().oid));
    // The root is a node above the instances and has no value of its own, so an exact lookup finds
    // nothing.
    QVERIFY(!mib.find(TarselMib::root()));
    // B does not answer: no slot rows (slot table is branch 2 below the objects).
    const quint32 bIndex = mib.chassisIndex(QStringLiteral("Tarsel-X"), QStringLiteral("B"));
    QVERIFY(bIndex > 0);
    // Below the root an OID goes on with the objects branch at [depth], the table at [depth + 1],
    // then row and column, and at [depth + 4] the first index, which is the chassis.
    const size_t depth = TarselMib::root().size();
    for (const TarselMib::Instance &instance : list)
        if (instance.oid[depth + 1] == 2)
            QVERIFY(instance.oid[depth + 4] != bIndex);
}

void TestChassisAlarms::dateAndTime()
{
    const QDateTime time(QDate(2026, 12, 15), QTime(4, 5, 6, 789), Qt::UTC);
    // 2026 is 07ea, then month 0c, day 0f, and 04 05 06 for the time. The 789 ms become 07 tenths,
    // cut off and not rounded to 8; 2b is the "+" of the UTC offset, followed by zero hours and
    // minutes.
    QCOMPARE(TarselMib::dateAndTime(time).toHex(), QByteArray("07ea0c0f040506072b0000"));
}

// Runs without a GUI, so no display is needed. The moc file is included below because the Q_OBJECT
// class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestChassisAlarms)
#include "tst_chassisalarms.moc"
