/*
 * Turns chassis readings into alarms that are raised and cleared, and keeps the active ones in a
 * text file so that they and their ids outlast a restart. Both public updates go through apply,
 * which derives the faults the readings call for, clears active alarms no longer among them, and
 * raises a new one once it has lasted its hold time. Faults still waiting live in a separate map
 * with the time they were first seen. Call setFile before the first update: it loads the earlier
 * alarms to compare with, and without a path nothing is written.
 */
#include "ChassisAlarms.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QStringList>
#include <algorithm>
#include <set>

namespace {

using Kind = ChassisAlarms::Kind;
using Key = std::tuple<QString, QString, int, ChassisAlarms::Kind>;
using Chassis = std::pair<QString, QString>;

// Leaves out the id, start time and severity, so a fault seen again matches the alarm already
// active for it.
Key keyOf(const ChassisAlarms::Alarm &alarm)
{
    return Key {alarm.model, alarm.serial, alarm.slot, alarm.kind};
}

Chassis chassisOf(const Key &key)
{
    return {std::get<0>(key), std::get<1>(key)};
}

// What the readings say is wrong now, in their order. A chassis that does not answer keeps the
// slots of its last answer (none when it is only remembered from an earlier run), which say
// nothing of now: its slots are not looked at.
std::vector<Key> wanted(const std::vector<ChassisMetrics::Known> &readings)
{
    std::vector<Key> keys;
    for (const ChassisMetrics::Known &known : readings) {
        const ChassisReading &r = known.reading;
        if (!r.up) {
            // Slot -1 stands for the chassis as a whole; apply relies on slot numbers from 0 up
            // meaning real slots.
            keys.emplace_back(r.model, r.serial, -1, Kind::ChassisNotAnswering);
            continue;
        }
        for (int slot = 0; slot < int(r.slots.size()); ++slot) {
            const SlotReading &s = r.slots[size_t(slot)];
            if (!s.occupied)
                continue;
            // This order decides which of several faults of one slot is raised first and so gets
            // the lower id.
            const std::pair<bool, Kind> flags[] = {
                {s.slotFailure, Kind::SlotFailure}, {s.notResponding, Kind::NotResponding},
                {s.pllFailure, Kind::PllFailure},   {s.replaced, Kind::Replaced},
                {s.lowSignal, Kind::LowSignal},
            };
            for (const auto &flag : flags)
                if (flag.first)
                    keys.emplace_back(r.model, r.serial, slot, flag.second);
        }
    }
    return keys;
}

const QChar Separator = QLatin1Char('\t');

} // namespace

ModuleStatusFlag ChassisAlarms::flagOf(Kind kind)
{
    switch (kind) {
    case Kind::LowSignal:
        return ModuleStatusFlag::LowSignal;
    case Kind::Replaced:
        return ModuleStatusFlag::Replaced;
    case Kind::PllFailure:
        return ModuleStatusFlag::PllFailure;
    case Kind::NotResponding:
        return ModuleStatusFlag::NotResponding;
    case Kind::SlotFailure:
        return ModuleStatusFlag::SlotFailure;
    case Kind::ChassisNotAnswering:
        break;
    }
    return ModuleStatusFlag {};
}

ChassisAlarms::Severity ChassisAlarms::severityOf(Kind kind)
{
    // A chassis that does not answer is an outage of all its slots.
    if (kind == Kind::ChassisNotAnswering)
        return Severity::Critical;
    // The leading :: picks the global function for module flags instead of this member. Whatever
    // it does not rate critical becomes a warning.
    return ::severityOf(flagOf(kind)) == StatusSeverity::Critical ? Severity::Critical
                                                                  : Severity::Warning;
}

qint64 ChassisAlarms::defaultHoldMs(Kind kind)
{
    // TarselChassisDown and TarselSlotLowSignal hold for a minute; the other faults page at once.
    switch (kind) {
    case Kind::ChassisNotAnswering:
    case Kind::LowSignal:
        return 60 * 1000;
    case Kind::Replaced:
    case Kind::PllFailure:
    case Kind::NotResponding:
    case Kind::SlotFailure:
        break;
    }
    return 0;
}

qint64 ChassisAlarms::holdMs(Kind kind) const
{
    const auto found = holds.find(kind);
    return found == holds.end() ? defaultHoldMs(kind) : found->second;
}

void ChassisAlarms::setHolds(qint64 ms)
{
    // Only kinds that wait by default take the new time: setHolds(5000) makes an outage and a low
    // signal wait 5 s, while a PLL failure is still raised at once.
    for (Kind kind : {Kind::ChassisNotAnswering, Kind::LowSignal, Kind::Replaced, Kind::PllFailure,
                      Kind::NotResponding, Kind::SlotFailure})
        if (defaultHoldMs(kind) > 0)
            holds[kind] = ms;
}

std::vector<ChassisAlarms::Change>
ChassisAlarms::update(const std::vector<ChassisMetrics::Known> &readings, const QDateTime &now)
{
    // With no scope given, a chassis absent from the readings counts as gone and its alarms are
    // cleared.
    return apply(readings, now, nullptr);
}

std::vector<ChassisAlarms::Change>
ChassisAlarms::updateChassis(const QString &model, const QString &serial,
                             const ChassisMetrics::Known *reading, const QDateTime &now)
{
    // A null reading clears what is active for this chassis and leaves the others alone. A given
    // reading must be of this same chassis, because the scope limits clearing but not raising.
    const std::pair<QString, QString> only {model, serial};
    if (!reading)
        return apply({}, now, &only);
    return apply({*reading}, now, &only);
}

std::vector<ChassisAlarms::Change>
ChassisAlarms::apply(const std::vector<ChassisMetrics::Known> &readings, const QDateTime &now,
                     const std::pair<QString, QString> *only)
{
    const std::vector<Key> inOrder = wanted(readings);
    const std::set<Key> keys(inOrder.begin(), inOrder.end());
    std::set<Chassis> silent;
    for (const ChassisMetrics::Known &known : readings)
        if (!known.reading.up)
            silent.emplace(known.reading.model, known.reading.serial);
    // What may change: the chassis in scope, and of a silent chassis not its slots.
    const auto frozen = [&](const Key &key) {
        // Frozen keys are neither cleared nor forgotten. A silent chassis therefore keeps its slot
        // alarms, and its waiting faults keep their start: a low signal first seen at 12:00:00,
        // with silence from 12:00:20, is raised at once if it is still there when the chassis
        // answers at 12:01:10.
        if (only && chassisOf(key) != *only)
            return true;
        return std::get<2>(key) >= 0 && silent.count(chassisOf(key)) > 0;
    };
    std::vector<Change> changes;
    // Cleared: active alarms the readings no longer call for.
    for (auto it = alarms.begin(); it != alarms.end();) {
        const Key key = keyOf(*it);
        if (frozen(key) || keys.count(key) > 0) {
            ++it;
            continue;
        }
        // The copy must be taken before erase, which invalidates the iterator.
        changes.push_back({false, *it});
        it = alarms.erase(it);
    }
    // A fault that ended before its hold passed is forgotten.
    for (auto it = pending.begin(); it != pending.end();) {
        if (frozen(it->first) || keys.count(it->first) > 0)
            ++it;
        else
            it = pending.erase(it);
    }
    // Raised: what the readings call for, not active yet, held long enough; in the readings' order.
    std::set<Key> present;
    for (const Alarm &alarm : alarms)
        present.insert(keyOf(alarm));
    for (const Key &key : inOrder) {
        if (present.count(key) > 0)
            continue;
        // emplace leaves an existing entry alone, so this is when the fault was first seen. With a
        // 60000 ms hold it still waits after 59999 ms and is raised at 60000; a hold of 0 raises
        // it in the same pass.
        const QDateTime began = pending.emplace(key, now.toUTC()).first->second;
        if (began.msecsTo(now) < holdMs(std::get<3>(key)))
            continue;
        // Without this, the same fault returning after a clear would find its old start time and
        // skip the hold.
        pending.erase(key);
        Alarm alarm;
        // 0 is not an index: the count goes on from 1 after it wraps.
        alarm.id = ++lastId == 0 ? ++lastId : lastId;
        std::tie(alarm.model, alarm.serial, alarm.slot, alarm.kind) = key;
        alarm.severity = severityOf(alarm.kind);
        alarm.since = began;
        alarms.push_back(alarm);
        changes.push_back({true, alarm});
    }
    // Waiting faults are not saved, so their holds start anew after a restart.
    if (!changes.empty())
        save();
    return changes;
}

bool ChassisAlarms::setFile(const QString &filePath, QString *error)
{
    path = filePath;
    QFile file(path);
    // A missing file is a normal first run: the path is kept and the first save creates it.
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = file.errorString();
        return false;
    }
    alarms.clear();
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QStringList fields = line.split(Separator);
        // Keeps the ids of alarms already cleared from being given out again. An unreadable number
        // converts to 0, which max ignores.
        if (fields.size() == 2 && fields.at(0) == QLatin1String("last")) {
            lastId = std::max(lastId, fields.at(1).toUInt());
            continue;
        }
        if (line.startsWith(QLatin1Char('#')) || fields.size() < 6)
            continue;
        Alarm alarm;
        bool idRead = false;
        bool slotRead = false;
        bool kindRead = false;
        alarm.id = fields.at(0).toUInt(&idRead);
        alarm.model = fields.at(1);
        alarm.serial = fields.at(2);
        alarm.slot = fields.at(3).toInt(&slotRead);
        const int kind = fields.at(4).toInt(&kindRead);
        alarm.since = QDateTime::fromString(fields.at(5), Qt::ISODateWithMs).toUTC();
        // A bad line is dropped alone and the rest still load. The kind is stored as its enum
        // number, so reordering the enum would change the meaning of existing files, and a kind
        // placed outside these two bounds would be lost on loading.
        if (!idRead || alarm.id == 0 || !slotRead || alarm.slot < -1 || alarm.slot > 15 || !kindRead
            || kind < int(Kind::ChassisNotAnswering) || kind > int(Kind::SlotFailure)
            || !alarm.since.isValid() || alarm.model.isEmpty() || alarm.serial.isEmpty())
            continue;
        alarm.kind = Kind(kind);
        alarm.severity = severityOf(alarm.kind);
        lastId = std::max(lastId, alarm.id);
        alarms.push_back(alarm);
    }
    return true;
}

void ChassisAlarms::save()
{
    if (path.isEmpty())
        return;
    // A file the monitor reads back: the same in every language of the program.
    QByteArray text("# Активные аварии SNMP: индекс, модель, серийный номер, слот (-1: шасси), "
                    "вид, начало (UTC).\n");
    text += "last\t" + QByteArray::number(lastId) + '\n';
    for (const Alarm &alarm : alarms)
        text += QStringList {QString::number(alarm.id),
                             alarm.model,
                             alarm.serial,
                             QString::number(alarm.slot),
                             QString::number(int(alarm.kind)),
                             alarm.since.toUTC().toString(Qt::ISODateWithMs)}
                    .join(Separator)
                    .toUtf8()
            + '\n';
    // QSaveFile replaces the old file only on commit, so a failed write leaves the previous list
    // intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) || file.write(text) != text.size()
        || !file.commit()) {
        // The alarms in memory stay as they are; the next change writes the whole list again.
        writeError = file.errorString();
        return;
    }
    writeError.clear();
}
