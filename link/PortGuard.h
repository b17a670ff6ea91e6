#pragma once

#include "PortCatalog.h"
#include "PortProblem.h"

#include <QtCore/QString>

// Ports the search never opens because the system uses them: the kernel's console (a probe would
// set it to 19200 baud, toggle DTR, which resets some boards, and write binary into it) and a
// terminal another program holds open (a getty on a serial line, a terminal program, a data
// logger). Looked at once per pass for all ports, on the search's worker thread.
//
// Linux: the console is what <sysfs>/class/tty/console/active names (tty0 stands for the active
// virtual terminal); a port is held when another process has it as its controlling terminal (the
// stat of every process is world-readable, so a root getty is seen by any user) or has it open
// (the fds of the processes the user may look at: all of them as root). A process that also holds
// the master of the pseudo-terminal is the far end of that line, not a user of it. Pseudo-terminals
// are told apart by their file, never by their number alone: every container numbers its own from
// zero, and its console getty would otherwise hold the host's /dev/pts/0. Elsewhere nothing is
// guarded; opening a port another program holds fails there anyway.
class PortGuard
{
public:
    // Where the kernel shows its devices and processes.
    struct Roots
    {
        QString sysfs;
        QString procfs;
    };
    // /sys and /proc, unless TARSEL_SYSFS_ROOT or TARSEL_PROCFS_ROOT name other folders (trees
    // that tests build).
    static Roots systemRoots();

    PortGuard();
    explicit PortGuard(Roots roots);

    // One problem (Console or HeldByProgram) for each of `ports` the search must leave alone.
    PortProblems check(const CatalogPorts &ports) const;

private:
    Roots roots;
};
