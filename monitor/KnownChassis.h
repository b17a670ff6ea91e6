#pragma once

#include "ChassisMetrics.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QString>
#include <vector>

// The chassis a monitor has known, kept in a text file between runs so that a chassis that is
// down when the monitor starts again (an upgrade, a reboot, a restart after a failure) is still
// reported down. One line per chassis, tab-separated: model, serial number, port, the time of its
// last answer (UTC, ISO 8601), stored name, firmware version, control module's slot: what the
// chassis' series carry, so they keep their labels and values across a restart. Lines starting with
// "#" are comments. An operator forgets a chassis with `tarselctl monitor --forget SERIAL` or by
// deleting its line; a running monitor notices the deletion within seconds. The file is replaced
// whole on every write, never left half-written, and keeps its owner.
class KnownChassis
{
    Q_DECLARE_TR_FUNCTIONS(KnownChassis)
public:
    using List = std::vector<ChassisMetrics::Known>;

    // The file name inside the folder that holds it.
    static const char *fileName();
    // The folder for the file: the service manager's state directory ($STATE_DIRECTORY) when it
    // gives one, otherwise `fallback` (where the logs' folder is).
    static QString directory(const QString &fallback);

    // False with `error` set when the file exists but cannot be read; a missing file is an
    // empty list. Lines that cannot be read are skipped.
    static bool load(const QString &path, List &list, QString *error);
    static bool save(const QString &path, const List &list, QString *error);

    // Whether an operator's serial number names this chassis, however it is typed ("PSN000051170",
    // "psn51170", "51170"; "02107", "2107").
    static bool matches(const ChassisReading &chassis, const QString &serial);
};
