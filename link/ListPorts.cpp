#include "ListPorts.h"

#include "MonitorEndpoint.h"

ListPorts::ListPorts(std::shared_ptr<const PortCatalog> catalog, PortGuard guard)
    : catalog(std::move(catalog))
    , guard(std::move(guard))
{
    static const int registered = qRegisterMetaType<CatalogPorts>("CatalogPorts")
        + qRegisterMetaType<PortProblems>("PortProblems");
    Q_UNUSED(registered)
}

void ListPorts::run(Port *, CancelFlag cancelled)
{
    if (*cancelled)
        return;
    const CatalogPorts ports = catalog->devices();
    // The ports a running monitor holds are reached through it, not left alone.
    Q_EMIT listed(ports, MonitorEndpoint::withoutServed(guard.check(ports)));
}
