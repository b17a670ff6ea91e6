#pragma once

#include "ModuleStatus.h"

#include <QtCore/QCoreApplication>

class Console;
struct Invocation;

// tarselctl check PORT: a plugin for Nagios-compatible monitoring. One status line with
// performance data (the level of every occupied slot looked at), and the plugin's exit code:
// 0 OK, 1 WARNING and 2 CRITICAL as severityOf() rates the slots' states (a low signal, a module
// replaced; a slot failure, a module not responding, a PLL failure), 2 CRITICAL also for a slot
// named by --slots without a module and a chassis that does not answer or whose port has vanished,
// 3 UNKNOWN (a wrong command line, a port that cannot be used: excluded, no access, busy, held by
// another program, the kernel's console, not a serial port; a serial number found on no port
// while a port was busy or not accessible). The
// chassis has 2 s to answer the identification, on its own port as on every port of a search. The
// worst slot decides, whatever their order. The chassis' latched errors are left
// as they are. PORT may be a serial number, looked for on every port of the catalog.
class CheckCommand
{
    Q_DECLARE_TR_FUNCTIONS(CheckCommand)
public:
    enum Status { Ok = 0, Warning = 1, Critical = 2, Unknown = 3 };

    static Status run(Console &console, const Invocation &invocation, const QStringList &catalog);
    // The plugin's status for a slot's severity.
    static Status statusOf(StatusSeverity severity);
    // The status line for a problem before any chassis was read.
    static QString unknownLine(const QString &reason);
};
