#pragma once

#include <QtCore/QObject>

class QSocketNotifier;

// SIGTERM (a logout, a shutdown, `kill`) ends the program through its event loop, as closing the
// window would, instead of killing it where it stands: the window's destruction then writes what
// is lost into the event logs. On systems without the signal it never fires.
//
// One instance at a time; the handler is removed with it.
class TerminationSignal : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignal(QObject *parent = nullptr);
    ~TerminationSignal() override;

Q_SIGNALS:
    void received();

private:
    QSocketNotifier *notifier = nullptr;
};
