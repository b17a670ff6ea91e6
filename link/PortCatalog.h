#pragma once

#include <QtCore/QStringList>
#include <memory>

// The serial ports a device search scans, in order. The program's catalog lists the operating
// system's ports followed by extra device paths it was given; tests hand in a catalog of their own
// pseudo-terminals, so no test ever opens the machine's ports.
class PortCatalog
{
public:
    virtual ~PortCatalog() = default;
    // Names or paths accepted by Port::setPortName. Called on the search's worker thread.
    virtual QStringList ports() const = 0;

    static std::shared_ptr<const PortCatalog> system(const QStringList &extraPaths = {});
    static std::shared_ptr<const PortCatalog> fixed(const QStringList &paths);
    // The ports of `first`, then `extraPaths`.
    static std::shared_ptr<const PortCatalog> followedBy(std::shared_ptr<const PortCatalog> first,
                                                         const QStringList &extraPaths);
};
