#pragma once

#include <QtCore/QFlags>
#include <QtCore/QString>

// A slot's status as the chassis reports it, computed from the slot's bits on every request.
enum class ModuleStatusFlag : quint8 {
    LowSignal = 1,
    Replaced = 2,
    PllFailure = 4,
    NotResponding = 8,
    SlotFailure = 16,
};
Q_DECLARE_FLAGS(ModuleStatus, ModuleStatusFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(ModuleStatus)

// The most serious flag of a status, the one its name tells; no flag for a status without one.
ModuleStatusFlag mostSeriousFlag(ModuleStatus status);

// How serious a state is. One table for every consumer: tarselctl check's status, the monitor's
// alarms and SNMP notifications, and the severity labels of the shipped alert rules (a test holds
// the rules to it).
enum class StatusSeverity { Normal = 0, Warning = 1, Critical = 2 };
StatusSeverity severityOf(ModuleStatusFlag flag);
// The severity of the worst flag of `status`; Normal without a flag.
StatusSeverity severityOf(ModuleStatus status);

// The operator's name of a status in the program's language: the most serious flag wins.
QString statusName(ModuleStatus status);
// The same name as the event log writes it, in every language of the program the same.
QString statusLogName(ModuleStatus status);
// A status name read from an event log, in the program's language.
QString shownStatusName(const QString &logName);

// The name of a signal scale position 0..9.
QString signalLevelName(int scaleLevel);
