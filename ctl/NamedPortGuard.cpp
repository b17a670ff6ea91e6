#include "NamedPortGuard.h"

#include "MonitorEndpoint.h"
#include "PortCatalog.h"
#include "PortGuard.h"
#include "Session.h"

std::optional<PortProblem> NamedPortGuard::problem(const QString &target)
{
    if (Session::isSerialNumberText(target))
        return std::nullopt;
    // A line a running monitor holds is reached through it, as the search reaches it.
    const PortProblems problems = MonitorEndpoint::withoutServed(
        PortGuard().check({{target, PortCatalog::deviceOf(target)}}));
    if (problems.isEmpty())
        return std::nullopt;
    return problems.constFirst();
}
