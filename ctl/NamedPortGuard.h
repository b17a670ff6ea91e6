#pragma once

#include "PortProblem.h"

#include <optional>

// The port guard for a port the operator names on the command line: every command leaves the
// kernel's console and a line another program holds (a getty, a terminal program) unopened, as
// the search leaves them; a line a running monitor holds is reached through the monitor. A serial number is no port: the search that looks
// for it guards every port it tries.
class NamedPortGuard
{
public:
    // Why `target` must not be opened (PortProblem::Console or HeldByProgram, with the holder);
    // none when it may be.
    static std::optional<PortProblem> problem(const QString &target);
};
