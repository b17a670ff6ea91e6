#pragma once

#include "ChassisReading.h"

#include <QtCore/QByteArray>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

// The monitor's metrics in Prometheus' text exposition format. The monitor updates a chassis after
// every poll on its own thread; render() may run on any thread (the HTTP server's workers). A
// chassis that went away stays with `up` 0 and its last readings' identity, so an alert on it
// keeps its labels; it is replaced when the chassis comes back, on whatever port. Chassis known
// from an earlier run are remembered down until they answer or are forgotten.
class ChassisMetrics
{
public:
    // The wall clock: the time of a chassis' last answer outlives the program (see remember()).
    using Clock = std::chrono::system_clock;

    // A chassis as the monitor keeps it between runs: its identity, port and name, and when it
    // last answered.
    struct Known
    {
        ChassisReading reading; // identity only: the slots are not kept
        Clock::time_point lastGoodPoll;
    };

    // A good poll (or the first full read): the chassis is up with these readings.
    void recordGoodPoll(const ChassisReading &reading);
    // A client of the monitor took the chassis' line (true) or gave it back: the polls are held
    // meanwhile, which is no failure.
    void recordUpdating(const QString &model, const QString &serial, bool updating);
    // A failed exchange: the chassis is down from now on, until its next good poll.
    void recordFailure(const QString &model, const QString &serial);
    // A chassis found again keeps its counters.
    bool knows(const QString &model, const QString &serial) const;
    // A chassis known from an earlier run: down, with its identity, until its first good poll.
    // Nothing changes for a chassis already present.
    void remember(const Known &known);
    // Drops a chassis that does not answer now; false when it is unknown or answers.
    bool forget(const QString &model, const QString &serial);
    // Every chassis present, up or down.
    std::vector<Known> known() const;
    // The same with the slots of each chassis' last reading: what the other exporters (SNMP) read.
    std::vector<Known> readings() const;

    // One chassis with its slots, as readings() gives it; false when it is not present.
    bool reading(const QString &model, const QString &serial, Known *known) const;

    // Called on the updating thread after every change above (a poll, a failure, a chassis
    // remembered or forgotten) with that chassis' model and serial number, outside the lock, so
    // that an exporter that pushes (SNMP notifications) learns of it at once. One listener; an
    // empty function removes it.
    using ChangeListener = std::function<void(const QString &model, const QString &serial)>;
    void setChangeListener(ChangeListener listener);

    enum class Target { Http, Textfile };
    // The exposition. A textfile also carries the time it was rendered, since the collector that
    // reads it goes on serving an old file after the monitor stopped.
    QByteArray render(Target target = Target::Http) const;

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

    void changed(const QString &model, const QString &serial);

    mutable std::mutex mutex;
    std::map<Key, Entry> chassis;
    ChangeListener listener;
};
