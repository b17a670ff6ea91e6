#include "NamedPortGuard.h"

#include "PortCatalog.h"
#include "PortGuard.h"
#include "Session.h"

std::optional<PortProblem> NamedPortGuard::problem(const QString &target)
{
    if (Session::isSerialNumberText(target))
        return std::nullopt;
    const PortProblems problems = PortGuard().check({{target, PortCatalog::deviceOf(target)}});
    if (problems.isEmpty())
        return std::nullopt;
    return problems.constFirst();
}
