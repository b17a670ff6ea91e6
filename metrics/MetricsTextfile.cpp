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
    const QByteArray text = metrics.render();
    if (file.write(text) != text.size() || !file.commit()) {
        error = file.errorString();
        return false;
    }
    error.clear();
    return true;
}
