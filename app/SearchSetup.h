#pragma once

#include "DeviceSearch.h"
#include "PortExclusion.h"

#include <QtCore/QStringList>
#include <memory>

class CommandLine;
class PortCatalog;

// What the device search scans, what it leaves alone, and which of its ports are simulated.
struct SearchSetup
{
    std::shared_ptr<const PortCatalog> catalog;
    PortExclusion exclusion;
    // Ports of the chassis simulated inside the program; their tabs are marked as such.
    QStringList simulatedPorts;
    // How long a port that answers the identification but twice failed its full read is left
    // alone (tests shorten it).
    int portRestMs = DeviceSearch::DefaultRestMs;
    // The system's console and the ports other programs hold are left alone (tests hand in
    // their own system trees).
    PortGuard guard = PortGuard();

    // The key of "settings.ini" that lists ports never to open.
    static const QString ExcludeKey;

    // From the options and the exclusion list kept in `settingsFile`. `systemPorts` lists the
    // operating system's ports (tests hand in their own).
    static SearchSetup from(const CommandLine &options, const QStringList &simulatedPorts,
                            const QString &settingsFile,
                            std::shared_ptr<const PortCatalog> systemPorts);
};
