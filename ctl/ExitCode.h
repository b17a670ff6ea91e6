#pragma once

// The exit codes of tarselctl, listed in its --help and its manual page. Scripts branch on them.
enum class ExitCode : int {
    Success = 0,
    Failure = 1, // anything else: the simulation or standard output failed
    BadUsage = 2, // unknown command or option, wrong arguments
    NotFound = 3, // no chassis answered on the port (or none at all, for list)
    Lost = 4, // the chassis stopped answering
    Refused = 5, // the chassis refused a setting or the store
    FileRejected = 6, // a file that cannot be read, written or used
    Incomplete = 7, // restore: the report names modules or settings that were not restored
    StateBusy = 8, // monitor: another monitor runs on the same state directory
};

inline int exitStatus(ExitCode code)
{
    return static_cast<int>(code);
}
