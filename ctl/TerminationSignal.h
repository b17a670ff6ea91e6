#pragma once

#include <QtCore/QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into a Qt signal delivered in the event loop, so a service manager's
// stop ends the monitor through its ordinary shutdown. On systems without POSIX signals it never
// fires (the process ends as the system ends it). One instance per process.
class TerminationSignal : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignal(QObject *parent = nullptr);
    ~TerminationSignal() override;

Q_SIGNALS:
    void received(int signalNumber);

private:
    QSocketNotifier *notifier = nullptr;
};
