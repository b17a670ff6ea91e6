#pragma once

#include "interfaces/Transaction.h"

#include <QtCore/QStringList>
#include <memory>

class PortCatalog;

// Asks a port catalog for its ports off the GUI thread: the operating system's list can take a
// while to gather where many devices are attached.
class ListPorts : public Interfaces::Transaction
{
    Q_OBJECT
public:
    explicit ListPorts(std::shared_ptr<const PortCatalog> catalog);

    void run(Port *port, CancelFlag cancelled) override;

Q_SIGNALS:
    void listed(QStringList ports);

private:
    const std::shared_ptr<const PortCatalog> catalog;
};
