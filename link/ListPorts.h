#pragma once

#include "PortCatalog.h"
#include "PortGuard.h"
#include "PortProblem.h"
#include "interfaces/Transaction.h"

#include <memory>

// Asks a port catalog for its devices off the GUI thread: the operating system's list can take a
// while to gather where many devices are attached, and resolving names and looking at what the
// system holds reads the file system.
class ListPorts : public Interfaces::Transaction
{
    Q_OBJECT
public:
    ListPorts(std::shared_ptr<const PortCatalog> catalog, PortGuard guard);

    void run(Port *port, CancelFlag cancelled) override;

Q_SIGNALS:
    // Each device once, in the catalog's order, and those of them the guard keeps closed.
    void listed(CatalogPorts ports, PortProblems guarded);

private:
    const std::shared_ptr<const PortCatalog> catalog;
    const PortGuard guard;
};
