#pragma once

#include <QtCore/QtGlobal>

// What another process of this machine has used, read from /proc (Linux): the benchmarks that
// run tarselctl as a child measure it with these. -1 when the process cannot be read.
namespace ProcessUsage {

// User and system processor time, in seconds.
double cpuSeconds(qint64 pid);
// Resident memory, in MiB.
double residentMiB(qint64 pid);

} // namespace ProcessUsage
