#pragma once

#include "Device.h"
#include "SearchDevice.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <functional>
#include <memory>

class ChassisMetrics;
class EventLog;
class TransactionInvoker;
struct ChassisReading;

namespace Interfaces {
class Transaction;
class TransactionFabric;
}

// One chassis under the monitor, served as a window's page serves it: read whole once, the daily
// event log started, then polled 800 ms after each answer. Every good poll updates the metrics;
// the first failed exchange reports the chassis lost (the monitor then lets it go and its search
// finds it again when it answers).
class MonitoredChassis : public QObject
{
    Q_OBJECT
public:
    using EventSink = std::function<void(const QString &line)>;

    // Takes the invoker whose worker holds the chassis' open port, as the search left it.
    MonitoredChassis(std::shared_ptr<TransactionInvoker> invoker, SearchDevice::DeviceType model,
                     QString port, ChassisMetrics &metrics, EventSink events,
                     QObject *parent = nullptr);
    ~MonitoredChassis() override;

    void start();
    const QString &port() const { return portName; }
    bool wasReadWhole() const { return identified; }
    const Device &device() const { return model; }

    // A request of a program that reaches the chassis through the monitor, on the chassis' line
    // between the polls.
    void enqueueForClient(Interfaces::Transaction *transaction);
    // A client owns the line (a firmware update): no poll meanwhile, and the metrics say so; once
    // it gives the line back, the chassis is read whole again (it may run new firmware).
    void holdPolls(bool hold);
    // A client changed or stored the chassis' settings: its next poll reads the chassis whole, so
    // the metrics and the log show the change as they show any other.
    void settingsChanged() { readWholeNext = true; }

    // What the metrics say about a chassis in this state.
    static ChassisReading readingOf(const Device &device, const QString &port);

Q_SIGNALS:
    // The first full read succeeded.
    void readWhole();
    void lost();

private:
    void poll();
    void fail();
    void readAgain();

    const QString portName;
    ChassisMetrics &metrics;
    EventSink events;
    std::shared_ptr<Interfaces::TransactionFabric> fabric;
    Device model;
    std::unique_ptr<EventLog> log;
    QTimer pollTimer;
    bool identified = false;
    bool held = false;
    bool readWholeNext = false;
    // Last: destroyed first, so the worker has stopped before anything its reactions touch goes.
    std::shared_ptr<TransactionInvoker> invoker;
};
