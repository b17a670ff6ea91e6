#include "ChassisAlarms.h"

#include <algorithm>
#include <tuple>

namespace {

using Key = std::tuple<QString, QString, int, ChassisAlarms::Kind>;

Key keyOf(const ChassisAlarms::Alarm &alarm)
{
    return Key {alarm.model, alarm.serial, alarm.slot, alarm.kind};
}

// What the readings say is wrong now.
std::vector<Key> wanted(const std::vector<ChassisMetrics::Known> &readings)
{
    using Kind = ChassisAlarms::Kind;
    std::vector<Key> keys;
    for (const ChassisMetrics::Known &known : readings) {
        const ChassisReading &r = known.reading;
        if (!r.up)
            keys.emplace_back(r.model, r.serial, -1, Kind::ChassisNotAnswering);
        // A chassis that stopped answering keeps the slots of its last answer (none when it is
        // only remembered from an earlier run): its slot alarms stay as they were.
        for (int slot = 0; slot < int(r.slots.size()); ++slot) {
            const SlotReading &s = r.slots[size_t(slot)];
            if (!s.occupied)
                continue;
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
    return ::severityOf(flagOf(kind)) == StatusSeverity::Critical ? Severity::Critical
                                                                  : Severity::Warning;
}

std::vector<ChassisAlarms::Change>
ChassisAlarms::update(const std::vector<ChassisMetrics::Known> &readings, const QDateTime &now)
{
    return apply(readings, now, nullptr);
}

std::vector<ChassisAlarms::Change>
ChassisAlarms::updateChassis(const QString &model, const QString &serial,
                             const ChassisMetrics::Known *reading, const QDateTime &now)
{
    const std::pair<QString, QString> only {model, serial};
    if (!reading)
        return apply({}, now, &only);
    return apply({*reading}, now, &only);
}

std::vector<ChassisAlarms::Change>
ChassisAlarms::apply(const std::vector<ChassisMetrics::Known> &readings, const QDateTime &now,
                     const std::pair<QString, QString> *only)
{
    std::vector<Key> keys = wanted(readings);
    std::sort(keys.begin(), keys.end());
    std::vector<Change> changes;
    // Cleared: active alarms the readings no longer call for.
    for (auto it = alarms.begin(); it != alarms.end();) {
        if ((only && (it->model != only->first || it->serial != only->second))
            || std::binary_search(keys.begin(), keys.end(), keyOf(*it))) {
            ++it;
            continue;
        }
        changes.push_back({false, *it});
        it = alarms.erase(it);
    }
    // Raised: what the readings call for that is not active yet, in the readings' order.
    std::vector<Key> present;
    present.reserve(alarms.size());
    for (const Alarm &alarm : alarms)
        present.push_back(keyOf(alarm));
    std::sort(present.begin(), present.end());
    for (const Key &key : wanted(readings)) {
        if (std::binary_search(present.begin(), present.end(), key))
            continue;
        Alarm alarm;
        // 0 is not an index: the count goes on from 1 after it wraps.
        alarm.id = ++lastId == 0 ? ++lastId : lastId;
        std::tie(alarm.model, alarm.serial, alarm.slot, alarm.kind) = key;
        alarm.severity = severityOf(alarm.kind);
        alarm.since = now.toUTC();
        alarms.push_back(alarm);
        changes.push_back({true, alarm});
    }
    return changes;
}
