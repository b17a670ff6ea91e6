#pragma once

#include <QtCore/QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into a Qt signal delivered in the event loop, so that a service
// manager's stop, a logout or Ctrl-C ends the program through its ordinary shutdown (the window's
// destruction writes what is lost into the event logs; the monitor writes its state) instead of
// killing it where it stands. On Windows the console's events do the same: Ctrl-C (SIGINT),
// Ctrl-Break (SIGBREAK), and the console closed, the user logging off or the system shutting down
// (SIGTERM). One instance per process; the handlers are removed with it.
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
