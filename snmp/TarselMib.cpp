/*
 * Turns the monitor's readings and alarms into SNMP instances held in one vector sorted by OID.
 * rebuild() first gives new chassis their indexes, then fills the vector afresh and sorts it;
 * find() and next() are binary searches that rely on the lexicographic comparison of vectors being
 * OID order. The pointers they return aim into that vector and are invalid after the next
 * rebuild(). A chassis must have gone through rebuild() or assignIndexes() before
 * notificationObjects() is asked about its alarm, or its index comes out as 0.
 */
#include "TarselMib.h"

#include "ModuleStatus.h"

#include <QtCore/QStringList>
#include <algorithm>

namespace {

// TARSEL-MONITOR-MIB's branches and columns below the root.
enum : quint32 {
    Notifications = 0,
    Objects = 1,
    ChassisTable = 1,
    SlotTable = 2,
    AlarmTable = 3,
    Entry = 1,
};
// Numbers run on from 2, so ChassisUpdating is 8. They are sent as part of the OID: a column put
// in the middle would renumber those after it.
enum ChassisColumn : quint32 {
    ChassisModel = 2,
    ChassisSerial,
    ChassisPort,
    ChassisName,
    ChassisFirmware,
    ChassisAnswering,
    ChassisLastPollAge,
    ChassisUpdating,
};
enum SlotColumn : quint32 {
    SlotModuleType = 2,
    SlotState,
    SlotLevel,
    SlotFrequency,
    SlotLowSignal,
    SlotNotResponding,
    SlotPllFailure,
    SlotFailure,
    SlotReplaced,
};
enum AlarmColumn : quint32 {
    AlarmChassis = 2,
    AlarmSlot,
    AlarmKind,
    AlarmSeverity,
    AlarmSince,
};

// With SlotTable, SlotState and index {3, 12} the result is the root followed by 1.2.1.3.3.12:
// Objects, table, entry, column, chassis, slot.
TarselMib::Oid column(quint32 table, quint32 columnNumber, std::initializer_list<quint32> index)
{
    TarselMib::Oid oid = TarselMib::root();
    oid.insert(oid.end(), {Objects, table, Entry, columnNumber});
    oid.insert(oid.end(), index);
    return oid;
}

TarselMib::Value integer(qint64 number)
{
    TarselMib::Value value;
    value.number = number;
    return value;
}

TarselMib::Value unsignedValue(qint64 number)
{
    TarselMib::Value value;
    value.type = TarselMib::Type::Unsigned;
    value.number = number;
    return value;
}

TarselMib::Value truth(bool on)
{
    return integer(on ? 1 : 2); // TruthValue: true(1), false(2)
}

TarselMib::Value text(const QString &string)
{
    TarselMib::Value value;
    value.type = TarselMib::Type::OctetString;
    value.bytes = string.toUtf8();
    return value;
}

// tarselSlotState: the window's name of a state, as the MIB numbers it.
int slotState(int mostSeriousFlag)
{
    switch (ModuleStatusFlag(mostSeriousFlag)) {
    case ModuleStatusFlag::LowSignal:
        return 2;
    case ModuleStatusFlag::Replaced:
        return 3;
    case ModuleStatusFlag::PllFailure:
        return 4;
    case ModuleStatusFlag::NotResponding:
        return 5;
    case ModuleStatusFlag::SlotFailure:
        return 6;
    }
    return 1;
}

} // namespace

TarselMib::Oid TarselMib::root()
{
    // Parsed once, on the first call. The macro must be plain dotted decimals: toUInt() makes 0 of
    // any other part, including the empty one a leading dot would leave.
    static const Oid oid = [] {
        Oid parsed;
        for (const QString &part : QString::fromLatin1(TARSEL_MIB_ROOT).split(QLatin1Char('.')))
            parsed.push_back(part.toUInt());
        return parsed;
    }();
    return oid;
}

QString TarselMib::rootText()
{
    return QString::fromLatin1(TARSEL_MIB_ROOT);
}

TarselMib::Oid TarselMib::notification(bool raised)
{
    Oid oid = root();
    oid.insert(oid.end(), {Notifications, raised ? 1u : 2u});
    return oid;
}

void TarselMib::assignIndexes(const std::vector<ChassisMetrics::Known> &readings)
{
    // Counting starts at 1, which leaves 0 to mean no index. Entries are not removed, so a chassis
    // that goes and returns keeps its row; its port or name may change, as the key is model and
    // serial.
    for (const ChassisMetrics::Known &known : readings) {
        const auto key = std::make_pair(known.reading.model, known.reading.serial);
        if (indexes.count(key) == 0)
            indexes[key] = ++lastIndex;
    }
}

quint32 TarselMib::chassisIndex(const QString &model, const QString &serial) const
{
    const auto found = indexes.find({model, serial});
    return found == indexes.end() ? 0 : found->second;
}

void TarselMib::rebuild(const std::vector<ChassisMetrics::Known> &readings,
                        const std::vector<ChassisAlarms::Alarm> &alarms)
{
    assignIndexes(readings);
    list.clear();
    for (const ChassisMetrics::Known &known : readings) {
        const ChassisReading &r = known.reading;
        const quint32 c = chassisIndex(r.model, r.serial);
        list.push_back({column(ChassisTable, ChassisModel, {c}), text(r.model)});
        list.push_back({column(ChassisTable, ChassisSerial, {c}), text(r.serial)});
        list.push_back({column(ChassisTable, ChassisPort, {c}), text(r.port)});
        list.push_back({column(ChassisTable, ChassisName, {c}), text(r.name)});
        list.push_back({column(ChassisTable, ChassisFirmware, {c}), text(r.firmware)});
        list.push_back({column(ChassisTable, ChassisAnswering, {c}), truth(r.up)});
        // The number stays 0 here. A reader must test isAge and call ageSeconds(), so the age goes
        // on growing between rebuilds.
        Value age;
        age.type = Type::Gauge;
        age.isAge = true;
        age.lastGoodPoll = known.lastGoodPoll;
        list.push_back({column(ChassisTable, ChassisLastPollAge, {c}), age});
        list.push_back({column(ChassisTable, ChassisUpdating, {c}), truth(r.updating)});
        // Slots only for a chassis that answers now, as in the metrics.
        if (!r.up)
            continue;
        for (quint32 slot = 0; slot < r.slots.size(); ++slot) {
            const SlotReading &s = r.slots[slot];
            if (!s.occupied)
                continue;
            const auto add = [&](quint32 columnNumber, const Value &value) {
                list.push_back({column(SlotTable, columnNumber, {c, slot}), value});
            };
            add(SlotModuleType, text(s.type));
            add(SlotState, integer(slotState(s.mostSeriousFlag)));
            // Without a level the instance is left out, and a walk of this column passes on to the
            // next slot that has one.
            if (s.hasLevel)
                add(SlotLevel, integer(s.levelDbuv));
            add(SlotFrequency, unsignedValue(s.frequencyHertz / 1000));
            add(SlotLowSignal, truth(s.lowSignal));
            add(SlotNotResponding, truth(s.notResponding));
            add(SlotPllFailure, truth(s.pllFailure));
            add(SlotFailure, truth(s.slotFailure));
            add(SlotReplaced, truth(s.replaced));
        }
    }
    for (const ChassisAlarms::Alarm &alarm : alarms) {
        // The chassis serial among these objects is dropped: for a chassis in the readings the
        // loop above has already added it, and a second copy would repeat an OID. The arc right
        // after the root is Objects, the one after that the table.
        for (Instance &object : notificationObjects(alarm))
            if (object.oid[root().size() + 1] == AlarmTable)
                list.push_back(std::move(object));
        list.push_back({column(AlarmTable, AlarmSince, {alarm.id}),
                        {Type::OctetString, 0, dateAndTime(alarm.since), false, {}}});
    }
    // Rows were added chassis by chassis, but OID order goes column by column: the model of
    // chassis 2 comes before the serial of chassis 1. find() and next() need this order.
    std::sort(list.begin(), list.end(),
              [](const Instance &a, const Instance &b) { return a.oid < b.oid; });
}

std::vector<TarselMib::Instance>
TarselMib::notificationObjects(const ChassisAlarms::Alarm &alarm) const
{
    const quint32 c = chassisIndex(alarm.model, alarm.serial);
    // Kind and severity go out as their enumerators' own numbers, so renumbering those enums
    // changes what a manager reads.
    return {
        {column(ChassisTable, ChassisSerial, {c}), text(alarm.serial)},
        {column(AlarmTable, AlarmChassis, {alarm.id}), unsignedValue(c)},
        {column(AlarmTable, AlarmSlot, {alarm.id}), integer(alarm.slot)},
        {column(AlarmTable, AlarmKind, {alarm.id}), integer(int(alarm.kind))},
        {column(AlarmTable, AlarmSeverity, {alarm.id}), integer(int(alarm.severity))},
    };
}

const TarselMib::Instance *TarselMib::find(const Oid &oid) const
{
    const auto found = std::lower_bound(list.begin(), list.end(), oid,
                                        [](const Instance &a, const Oid &b) { return a.oid < b; });
    return found != list.end() && found->oid == oid ? &*found : nullptr;
}

const TarselMib::Instance *TarselMib::next(const Oid &oid) const
{
    // The OID asked for need not exist. A prefix sorts before whatever extends it, so next(root())
    // gives the first instance.
    const auto found = std::upper_bound(list.begin(), list.end(), oid,
                                        [](const Oid &a, const Instance &b) { return a < b.oid; });
    return found != list.end() ? &*found : nullptr;
}

qint64 TarselMib::ageSeconds(const Value &value)
{
    // Whole seconds, the fraction cut off: 59.9 s gives 59. A last answer later than now gives 0,
    // not a negative gauge.
    const auto age = std::chrono::duration_cast<std::chrono::seconds>(ChassisMetrics::Clock::now()
                                                                      - value.lastGoodPoll);
    return std::max<qint64>(0, age.count());
}

QByteArray TarselMib::dateAndTime(const QDateTime &time)
{
    // UTC first, because the offset written at the end is fixed at +0:00. The year takes two
    // octets, the high one first: 2025 is 7 and 233. 987 ms become 9 tenths.
    const QDateTime utc = time.toUTC();
    const QDate date = utc.date();
    const QTime clock = utc.time();
    QByteArray bytes;
    bytes.append(char(date.year() >> 8));
    bytes.append(char(date.year() & 0xff));
    bytes.append(char(date.month()));
    bytes.append(char(date.day()));
    bytes.append(char(clock.hour()));
    bytes.append(char(clock.minute()));
    bytes.append(char(clock.second()));
    bytes.append(char(clock.msec() / 100));
    bytes.append('+');
    bytes.append(char(0));
    bytes.append(char(0));
    return bytes;
}
