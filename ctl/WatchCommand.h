#pragma once

#include "ExitCode.h"

#include <QtCore/QEventLoop>
#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QObject>
#include <QtCore/QTimer>

class Console;
class EventLog;
class Module;
class Session;

// tarselctl watch: polls the chassis as the window does, 800 ms after each answer, and prints
// every change of a module's state: as the event log writes it, or as JSON lines. Runs until the
// chassis stops answering.
class WatchCommand : public QObject
{
    Q_OBJECT
public:
    WatchCommand(Console &console, Session &session, bool json);

    // Returns only when the chassis is lost.
    ExitCode run();

private:
    void poll();
    void printState(const Module &module);
    void printJsonLine(const QString &event, const QJsonObject &fields);

    Console &console;
    Session &session;
    const bool json;
    EventLog *log = nullptr;
    // The last state line of each slot, without its time.
    QHash<int, QJsonObject> printedStates;
    QTimer pollTimer;
    QEventLoop loop;
};
