#pragma once

#include "ChassisMetrics.h"
#include "ModuleStatus.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <map>
#include <tuple>
#include <vector>

// The alarms of the monitor's chassis, derived from the readings the metrics hold: a chassis that
// does not answer, and each error flag set on an occupied slot. update() compares the readings
// with the alarms active so far and says which alarms were raised and which cleared, so that an
// exporter that pushes (SNMP notifications) sends every alarm and its return once.
//
// A fault becomes an alarm only once it has lasted its hold, the same as the alert rules' `for:`
// (monitoring/tarsel-alerts.yml), so that the notifications and Prometheus page alike: a level
// that dips for one poll, a chassis that misses a poll or that the search has not found yet after
// a start, is no alarm. An alarm clears as soon as its fault ends. The slot alarms of a chassis
// that does not answer stay as they were until it answers again: what its slots do meanwhile is
// unknown. With a file (setFile()), the active alarms outlive a restart with their index and time.
class ChassisAlarms
{
public:
    // Numbered as the MIB numbers them.
    enum class Kind {
        ChassisNotAnswering = 1,
        LowSignal = 2,
        Replaced = 3,
        PllFailure = 4,
        NotResponding = 5,
        SlotFailure = 6,
    };
    // ITU-T X.733's numbers.
    enum class Severity { Critical = 3, Major = 4, Minor = 5, Warning = 6 };

    struct Alarm
    {
        quint32 id = 0; // counted up from 1 for every alarm raised, across restarts
        QString model;
        QString serial;
        int slot = -1; // -1: the whole chassis
        Kind kind = Kind::ChassisNotAnswering;
        Severity severity = Severity::Critical;
        QDateTime since; // UTC: when the fault began
    };
    struct Change
    {
        bool raised = true; // false: cleared
        Alarm alarm;
    };

    // The slot's flag an alarm stands for; none for the chassis' own alarm.
    static ModuleStatusFlag flagOf(Kind kind);
    // As ::severityOf() rates the alarm's flag, in X.733's words.
    static Severity severityOf(Kind kind);
    // How long a fault lasts before it is an alarm, in milliseconds: the alert rules' hold.
    static qint64 defaultHoldMs(Kind kind);
    qint64 holdMs(Kind kind) const;
    // Every hold that is not zero becomes `ms` (a site's own rules, the tests).
    void setHolds(qint64 ms);

    // The changes since the last update, cleared alarms first. `now` is the clock: a fault first
    // seen at `now` is raised at the first update at least its hold later.
    std::vector<Change> update(const std::vector<ChassisMetrics::Known> &readings,
                               const QDateTime &now);
    // The same for one chassis after a change of its own (a poll): `reading` is null when the
    // chassis is gone (forgotten), which clears its alarms and drops its faults on hold; the alarms
    // of other chassis stay as they are.
    std::vector<Change> updateChassis(const QString &model, const QString &serial,
                                      const ChassisMetrics::Known *reading, const QDateTime &now);
    // Active alarms in the order they were raised.
    const std::vector<Alarm> &active() const { return alarms; }

    // Reads the active alarms kept by an earlier run and keeps them there from now on, the file
    // replaced whole on every change. False with `error` when the file exists but cannot be read.
    bool setFile(const QString &path, QString *error);
    // The last write's problem; empty when it was written (or there is no file).
    QString fileError() const { return writeError; }

private:
    using Key = std::tuple<QString, QString, int, Kind>;
    // `only`: the chassis (model, serial) whose alarms may change; null: every chassis.
    std::vector<Change> apply(const std::vector<ChassisMetrics::Known> &readings,
                              const QDateTime &now, const std::pair<QString, QString> *only);
    void save();

    std::vector<Alarm> alarms;
    // Faults not yet held long enough, with the time each was first seen.
    std::map<Key, QDateTime> pending;
    std::map<Kind, qint64> holds;
    quint32 lastId = 0;
    QString path;
    QString writeError;
};
