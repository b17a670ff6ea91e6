/*
 * Renders the metrics as text and hands it to a QSaveFile, whose commit() renames the finished
 * file onto the target; a failure at any step keeps its reason in the error string.
 */
#include "MetricsTextfile.h"

#include "ChassisMetrics.h"

#include <QtCore/QSaveFile>

MetricsTextfile::MetricsTextfile(const ChassisMetrics &metrics, QString path)
    : metrics(metrics)
    , target(std::move(path))
{ }

bool MetricsTextfile::write()
{
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    // Readable by node_exporter, whatever the monitor's umask keeps from its logs.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                        | QFileDevice::ReadOther);
    const QByteArray text = metrics.render(ChassisMetrics::Target::Textfile);
    // A short write returns before commit(), and QSaveFile then discards its temporary file.
    if (file.write(text) != text.size() || !file.commit()) {
        error = file.errorString();
        return false;
    }
    error.clear();
    return true;
}
