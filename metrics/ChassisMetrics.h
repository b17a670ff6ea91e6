#pragma once

#include "ChassisReading.h"

#include <QtCore/QByteArray>
#include <chrono>
#include <map>
#include <mutex>
#include <utility>

// The monitor's metrics in Prometheus' text exposition format. The monitor updates a chassis after
// every poll on its own thread; render() may run on any thread (the HTTP server's workers). A
// chassis that went away stays with `up` 0 and its last readings' identity, so an alert on it
// keeps its labels; it is replaced when the chassis comes back, on whatever port.
class ChassisMetrics
{
public:
    using Clock = std::chrono::steady_clock;

    // A good poll (or the first full read): the chassis is up with these readings.
    void recordGoodPoll(const ChassisReading &reading);
    // A failed exchange: the chassis is down from now on, until its next good poll.
    void recordFailure(const QString &model, const QString &serial);
    // A chassis found again keeps its counters.
    bool knows(const QString &model, const QString &serial) const;

    QByteArray render() const;

    // The exposition's content type for an HTTP reply.
    static const char *contentType();

private:
    struct Entry
    {
        ChassisReading reading;
        quint64 exchanges = 0;
        quint64 failedExchanges = 0;
        Clock::time_point lastGoodPoll;
    };
    using Key = std::pair<QString, QString>; // model, serial

    mutable std::mutex mutex;
    std::map<Key, Entry> chassis;
};
