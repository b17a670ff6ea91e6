/*
 * Keeps the latest reading, the exchange counters and the last good poll time of each chassis in a
 * map keyed by model and serial, and renders that map as Prometheus text. The recording methods
 * change an entry inside an inner block that holds the mutex, then call changed() once the block
 * has released it. The query methods return copies made under the same mutex, so a caller holds no
 * reference into the map. render() walks the map once for each metric family and builds its text
 * through the local Exposition class.
 */
#include "ChassisMetrics.h"

#include <functional>
#include <vector>

namespace {

// A label value as the text format wants it: backslash, double quote and line feed escaped.
QByteArray escaped(const QString &value)
{
    // The backslash has to be escaped first. The later replacements insert backslashes of their
    // own, which would otherwise be doubled: a"b must become a\"b, not a\\"b.
    QByteArray text = value.toUtf8();
    text.replace('\\', "\\\\");
    text.replace('"', "\\\"");
    text.replace('\n', "\\n");
    return text;
}

using Labels = std::vector<std::pair<const char *, QString>>;

// Gives for example {model="Tarsel",serial="02107"}. Only the values are escaped, so label names
// must be plain identifiers, as the literals used here are.
QByteArray labelText(const Labels &labels)
{
    // Without labels the braces are left out too, so the sample is the bare family name and its
    // value. The textfile timestamp is written this way.
    if (labels.empty())
        return QByteArray();
    QByteArray text("{");
    for (size_t i = 0; i < labels.size(); ++i) {
        if (i > 0)
            text += ',';
        text += labels[i].first;
        text += "=\"";
        text += escaped(labels[i].second);
        text += '"';
    }
    text += '}';
    return text;
}

// Collects the text of one exposition. family() sets the name that the following sample() calls
// write, so it has to come before them. The name is kept as a pointer, not copied, and must stay
// valid until the next family(); string literals do.
class Exposition
{
public:
    void family(const char *name, const char *type, const char *help)
    {
        current = name;
        text += "# HELP ";
        text += name;
        text += ' ';
        text += help;
        text += "\n# TYPE ";
        text += name;
        text += ' ';
        text += type;
        text += '\n';
    }
    void sample(const Labels &labels, double value)
    {
        text += current;
        text += labelText(labels);
        text += ' ';
        // Fifteen significant digits keep a Unix time with its fraction, such as 1700000000.123,
        // and large counters in full; the default of six would round that time to 1.7e+09.
        text += QByteArray::number(value, 'g', 15);
        text += '\n';
    }
    QByteArray text;

private:
    const char *current = "";
};

// The port is a label but not part of the map's key: a chassis that answers on another port keeps
// its entry and counters, while its samples continue as a different series in Prometheus.
Labels chassisLabels(const ChassisReading &reading)
{
    return {{"model", reading.model}, {"serial", reading.serial}, {"port", reading.port}};
}

// The slot indexes the array without a check, so it must be within 0-15.
Labels slotLabels(const ChassisReading &reading, int slot)
{
    Labels labels = chassisLabels(reading);
    labels.emplace_back("slot", QString::number(slot));
    labels.emplace_back("type", reading.slots[size_t(slot)].type);
    return labels;
}

} // namespace

// Adds the chassis at its first good poll and replaces its reading at later ones. This is the one
// place that sets `up` to true.
void ChassisMetrics::recordGoodPoll(const ChassisReading &reading)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        // A new key gets a fresh entry with both counters at 0; a known one, even if it was down,
        // goes on with the counters it has.
        Entry &entry = chassis[{reading.model, reading.serial}];
        // Whether the line is a client's is the monitor's to say, not the poll's.
        const bool updating = entry.reading.updating;
        // The assignment overwrites the whole reading, flags included, so `up` and `updating` have
        // to be set after it.
        entry.reading = reading;
        entry.reading.up = true;
        entry.reading.updating = updating;
        ++entry.exchanges;
        entry.lastGoodPoll = Clock::now();
    }
    // Called with the mutex released: it is not recursive, so a listener that calls reading() or
    // readings() from here would otherwise lock it a second time on the same thread.
    changed(reading.model, reading.serial);
}

// Touches neither `up` nor the counters, so a held line does not look like an outage. A chassis
// that is not in the map is ignored and the listener is not called.
void ChassisMetrics::recordUpdating(const QString &model, const QString &serial, bool updating)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto found = chassis.find({model, serial});
        if (found == chassis.end())
            return;
        found->second.reading.updating = updating;
    }
    changed(model, serial);
}

// The slots and the last good poll time stay as they were: render() leaves the slots out while
// `up` is false, and the age goes on growing from the last answer. An unknown chassis is not
// added.
void ChassisMetrics::recordFailure(const QString &model, const QString &serial)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto found = chassis.find({model, serial});
        if (found == chassis.end())
            return;
        found->second.reading.up = false;
        ++found->second.exchanges;
        ++found->second.failedExchanges;
    }
    changed(model, serial);
}

// The entry starts with both counters at 0 but with the earlier run's answer time, so the rendered
// age also covers the time the program was not running.
void ChassisMetrics::remember(const Known &known)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        const Key key {known.reading.model, known.reading.serial};
        // A chassis that is already present has newer data than the remembered one, so nothing is
        // overwritten and the listener is not called.
        if (chassis.count(key) > 0)
            return;
        Entry &entry = chassis[key];
        entry.reading = known.reading;
        entry.reading.up = false;
        entry.reading.slots = {};
        entry.lastGoodPoll = known.lastGoodPoll;
    }
    changed(known.reading.model, known.reading.serial);
}

// Erasing the entry drops its counters as well; if the chassis answers later, it starts again from
// 0. When the listener is called the entry is already gone, so reading() returns false for it.
bool ChassisMetrics::forget(const QString &model, const QString &serial)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto found = chassis.find({model, serial});
        if (found == chassis.end() || found->second.reading.up)
            return false;
        chassis.erase(found);
    }
    changed(model, serial);
    return true;
}

std::vector<ChassisMetrics::Known> ChassisMetrics::known() const
{
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<Known> list;
    for (const auto &item : chassis) {
        Known known {item.second.reading, item.second.lastGoodPoll};
        // Clears the slots of the copy only; the entry in the map keeps them.
        known.reading.slots = {};
        list.push_back(known);
    }
    return list;
}

std::vector<ChassisMetrics::Known> ChassisMetrics::readings() const
{
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<Known> list;
    list.reserve(chassis.size());
    for (const auto &item : chassis)
        list.push_back({item.second.reading, item.second.lastGoodPoll});
    return list;
}

// When the chassis is not present, `*known` is left untouched.
bool ChassisMetrics::reading(const QString &model, const QString &serial, Known *known) const
{
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = chassis.find({model, serial});
    if (found == chassis.end())
        return false;
    *known = {found->second.reading, found->second.lastGoodPoll};
    return true;
}

// The listener is not guarded by the mutex, so set it before the updates begin or on the thread
// that makes them.
void ChassisMetrics::setChangeListener(ChangeListener changeListener)
{
    listener = std::move(changeListener);
}

// Must be called without the mutex held. The test is needed because calling an empty std::function
// throws.
void ChassisMetrics::changed(const QString &model, const QString &serial)
{
    if (listener)
        listener(model, serial);
}

// True for a chassis that is down or only remembered, too; it says nothing about whether the
// chassis answers.
bool ChassisMetrics::knows(const QString &model, const QString &serial) const
{
    std::lock_guard<std::mutex> lock(mutex);
    return chassis.count({model, serial}) > 0;
}

// The charset has to match the text: label values are encoded with toUtf8() and a help text
// contains the µ sign.
const char *ChassisMetrics::contentType()
{
    return "text/plain; version=0.0.4; charset=utf-8";
}

// The mutex is held for the whole rendering, so the families describe the same state of the map; a
// poll being recorded meanwhile waits. `now` is taken once, so the ages share one reference time.
QByteArray ChassisMetrics::render(Target target) const
{
    std::lock_guard<std::mutex> lock(mutex);
    const Clock::time_point now = Clock::now();
    Exposition out;
    using Value = std::function<double(const Entry &)>;
    // Writes one family with a sample for each chassis. The text format wants the samples of a
    // family together under its header, hence a loop over the chassis for each family and not the
    // reverse.
    const auto chassisFamily
        = [&](const char *name, const char *type, const char *help, const Value &value) {
              out.family(name, type, help);
              for (const auto &item : chassis)
                  out.sample(chassisLabels(item.second.reading), value(item.second));
          };
    chassisFamily("tarsel_chassis_up", "gauge",
                  "1 while the chassis answers its polls, 0 once an exchange with it failed.",
                  [](const Entry &e) { return e.reading.up ? 1 : 0; });

    out.family("tarsel_chassis_info", "gauge",
               "The chassis' identity: firmware version (Tarsel-X) and stored name; always 1.");
    for (const auto &item : chassis) {
        const ChassisReading &r = item.second.reading;
        Labels labels = chassisLabels(r);
        labels.emplace_back("firmware", r.firmware);
        labels.emplace_back("name", r.name);
        out.sample(labels, 1);
    }

    // A series that never had a value is left out rather than given one that later changes.
    out.family("tarsel_chassis_control_module_slot", "gauge",
               "The slot number (0-15) of the chassis' control module.");
    // Slot 0 is a valid position, so the test is for not negative; -1 means unknown and gives no
    // sample.
    for (const auto &item : chassis)
        if (item.second.reading.controlModule >= 0)
            out.sample(chassisLabels(item.second.reading), item.second.reading.controlModule);
    chassisFamily("tarsel_chassis_exchanges_total", "counter",
                  "Polls and full reads of the chassis, answered or not.",
                  [](const Entry &e) { return double(e.exchanges); });
    chassisFamily(
        "tarsel_chassis_updating", "gauge",
        "1 while a program reaching the chassis through the monitor owns its line (a "
        "firmware update): the monitor holds its polls meanwhile, and the chassis stays up.",
        [](const Entry &e) { return e.reading.updating ? 1 : 0; });
    chassisFamily("tarsel_chassis_failed_exchanges_total", "counter",
                  "Polls and full reads of the chassis that got no valid answer.",
                  [](const Entry &e) { return double(e.failedExchanges); });
    // An answer at 12:00:00 rendered at 12:00:30 gives 30. Both times come from the wall clock, so
    // setting the system clock shifts the age.
    chassisFamily("tarsel_chassis_last_good_poll_age_seconds", "gauge",
                  "Seconds since the chassis last answered a poll.", [now](const Entry &e) {
                      return std::chrono::duration<double>(now - e.lastGoodPoll).count();
                  });

    // Slot readings only for chassis that answer now: what a silent chassis' slots do is unknown,
    // and its own alert covers them.
    using SlotValue = std::function<double(const SlotReading &)>;
    // Writes one family with a sample for each occupied slot of the chassis that are up. With
    // `levelsOnly` a slot without a level is skipped as well, so such a module has its flags and
    // frequency but no signal level, rather than a false level of 0.
    const auto slotFamily
        = [&](const char *name, const char *help, const SlotValue &value, bool levelsOnly) {
              out.family(name, "gauge", help);
              for (const auto &item : chassis) {
                  const ChassisReading &r = item.second.reading;
                  if (!r.up)
                      continue;
                  for (int slot = 0; slot < int(r.slots.size()); ++slot) {
                      const SlotReading &s = r.slots[size_t(slot)];
                      if (s.occupied && (!levelsOnly || s.hasLevel))
                          out.sample(slotLabels(r, slot), value(s));
                  }
              }
          };
    slotFamily(
        "tarsel_slot_signal_level_dbuv", "The module's signal level in dBµV.",
        [](const SlotReading &s) { return s.levelDbuv; }, true);
    slotFamily(
        "tarsel_slot_low_signal", "1 while the module reports a low signal.",
        [](const SlotReading &s) { return s.lowSignal ? 1 : 0; }, false);
    slotFamily(
        "tarsel_slot_not_responding", "1 while the module does not respond.",
        [](const SlotReading &s) { return s.notResponding ? 1 : 0; }, false);
    slotFamily(
        "tarsel_slot_pll_failure", "1 while the module reports a PLL failure.",
        [](const SlotReading &s) { return s.pllFailure ? 1 : 0; }, false);
    slotFamily(
        "tarsel_slot_slot_failure", "1 while the chassis reports its slot as failed.",
        [](const SlotReading &s) { return s.slotFailure ? 1 : 0; }, false);
    slotFamily(
        "tarsel_slot_replaced", "1 while the chassis reports the module as replaced.",
        [](const SlotReading &s) { return s.replaced ? 1 : 0; }, false);
    slotFamily(
        "tarsel_slot_frequency_hertz", "The frequency the module is tuned to.",
        [](const SlotReading &s) { return double(s.frequencyHertz); }, false);
    // Only the textfile needs this: an HTTP scrape fails when the monitor is gone, but a file left
    // behind can still be read.
    if (target == Target::Textfile) {
        out.family("tarsel_monitor_textfile_timestamp_seconds", "gauge",
                   "When the monitor wrote this file (Unix time); it stops growing when the "
                   "monitor stops.");
        out.sample({}, std::chrono::duration<double>(now.time_since_epoch()).count());
    }
    return out.text;
}
