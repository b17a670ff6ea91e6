#pragma once

#include "ChassisMetrics.h"
#include "ModuleStatus.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <vector>

// The alarms of the monitor's chassis, derived from the readings the metrics hold: a chassis that
// does not answer, and each error flag set on an occupied slot. update() compares the readings
// with the alarms active so far and says which alarms were raised and which cleared, so that an
// exporter that pushes (SNMP notifications) sends every alarm and its return once. The slot
// alarms of a chassis that stops answering stay as they were until it answers again: what its
// slots do meanwhile is unknown.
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
        quint32 id = 0; // counted up from 1 for every alarm raised
        QString model;
        QString serial;
        int slot = -1; // -1: the whole chassis
        Kind kind = Kind::ChassisNotAnswering;
        Severity severity = Severity::Critical;
        QDateTime since; // UTC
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

    // The changes since the last update, cleared alarms first; `now` is the time of the raised.
    std::vector<Change> update(const std::vector<ChassisMetrics::Known> &readings,
                               const QDateTime &now);
    // The same for one chassis after a change of its own (a poll): `reading` is null when the
    // chassis is gone (forgotten); the alarms of other chassis stay as they are.
    std::vector<Change> updateChassis(const QString &model, const QString &serial,
                                      const ChassisMetrics::Known *reading, const QDateTime &now);
    // Active alarms in the order they were raised.
    const std::vector<Alarm> &active() const { return alarms; }

private:
    // `only`: the chassis (model, serial) whose alarms may clear; null: every chassis.
    std::vector<Change> apply(const std::vector<ChassisMetrics::Known> &readings,
                              const QDateTime &now, const std::pair<QString, QString> *only);

    std::vector<Alarm> alarms;
    quint32 lastId = 0;
};
