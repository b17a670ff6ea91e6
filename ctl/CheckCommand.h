#pragma once

#include <QtCore/QCoreApplication>

class Console;
struct Invocation;

// tarselctl check PORT: a plugin for Nagios-compatible monitoring. One status line with
// performance data (the level of every occupied slot looked at), and the plugin's exit code:
// 0 OK, 1 WARNING (low signal), 2 CRITICAL (a module not responding, a PLL failure, a silent
// chassis), 3 UNKNOWN (the port cannot be used, a wrong command line). The chassis' latched errors
// are left as they are.
class CheckCommand
{
    Q_DECLARE_TR_FUNCTIONS(CheckCommand)
public:
    enum Status { Ok = 0, Warning = 1, Critical = 2, Unknown = 3 };

    static Status run(Console &console, const Invocation &invocation);
    // The status line for a problem before any chassis was read.
    static QString unknownLine(const QString &reason);
};
