#pragma once

#include <QtCore/QObject>
#include <QtCore/QTimer>

class Console;

// While it lives, the signals that normally end the program (Ctrl-C, a terminal hung up, a polite
// kill; on Windows Ctrl-C, Ctrl-Break and the console closed) do not: a firmware update stopped
// halfway leaves a chassis waiting in its boot loader. The first such signal is answered once on
// standard error. One at a time, on the main thread.
class SignalShield : public QObject
{
    Q_OBJECT
public:
    SignalShield(Console &console, QString message);
    ~SignalShield() override;

private:
    void check();
    // The system's part (SignalShield_unix.cpp, SignalShield_win.cpp): holding the signals off
    // and letting them through again, and whether one came in between.
    static void holdOff();
    static void letThrough();
    static bool arrived();

    Console &console;
    const QString message;
    QTimer timer;
    bool told = false;
};
