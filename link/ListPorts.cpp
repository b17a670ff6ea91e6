#include "ListPorts.h"

#include "PortCatalog.h"

ListPorts::ListPorts(std::shared_ptr<const PortCatalog> catalog)
    : catalog(std::move(catalog))
{ }

void ListPorts::run(Port *, CancelFlag cancelled)
{
    if (*cancelled)
        return;
    Q_EMIT listed(catalog->ports());
}
