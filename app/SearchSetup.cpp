/*
 * Turns the command line, the settings file and the simulated chassis into the one value the
 * device search starts from.
 */
#include "SearchSetup.h"

#include "CommandLine.h"
#include "PortCatalog.h"
#include "RemotePorts.h"

const QString SearchSetup::ExcludeKey = QLatin1String(PortExclusion::SettingsKey);

SearchSetup SearchSetup::from(const CommandLine &options, const QStringList &simulatedPorts,
                              const QString &settingsFile,
                              std::shared_ptr<const PortCatalog> systemPorts)
{
    const QStringList extraPorts
        = RemotePorts::fromSettings(settingsFile) + options.ports + simulatedPorts;
    // The simulated ports go in twice: into the catalog, so that they are searched, and into the
    // last field, so that their tabs can be marked.
    return {options.noSystemPorts ? PortCatalog::fixed(extraPorts)
                                  : PortCatalog::followedBy(std::move(systemPorts), extraPorts),
            PortExclusion::fromSettings(settingsFile, options.excludedPorts), simulatedPorts};
}
