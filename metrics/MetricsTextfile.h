#pragma once

#include <QtCore/QString>

class ChassisMetrics;

// Writes the metrics for node_exporter's textfile collector. Each write goes to a temporary file
// beside the target that then takes its place, so the collector never reads a half-written file.
// The file is readable by every user (the collector runs as a user of its own) and carries the
// time it was written.
class MetricsTextfile
{
public:
    MetricsTextfile(const ChassisMetrics &metrics, QString path);

    // False with errorString() set when the file could not be written; the old file then stays.
    bool write();
    QString errorString() const { return error; }
    const QString &path() const { return target; }

private:
    const ChassisMetrics &metrics;
    const QString target;
    QString error;
};
