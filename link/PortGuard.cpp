#include "PortGuard.h"

// The system's side of check() lives in PortGuard_unix.cpp and PortGuard_win.cpp.

PortGuard::Roots PortGuard::systemRoots()
{
    const QString sysfs = qEnvironmentVariable("TARSEL_SYSFS_ROOT");
    const QString procfs = qEnvironmentVariable("TARSEL_PROCFS_ROOT");
    return {sysfs.isEmpty() ? QStringLiteral("/sys") : sysfs,
            procfs.isEmpty() ? QStringLiteral("/proc") : procfs};
}

PortGuard::PortGuard()
    : PortGuard(systemRoots())
{ }

PortGuard::PortGuard(Roots roots)
    : roots(std::move(roots))
{ }
