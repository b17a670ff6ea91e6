#include "SearchSetup.h"

#include "CommandLine.h"
#include "PortCatalog.h"

#include <QtCore/QSettings>

const QString SearchSetup::ExcludeKey = QStringLiteral("ports/exclude");

SearchSetup SearchSetup::from(const CommandLine &options, const QStringList &simulatedPorts,
                              const QString &settingsFile,
                              std::shared_ptr<const PortCatalog> systemPorts)
{
    const QStringList extraPorts = options.ports + simulatedPorts;
    const QSettings settings(settingsFile, QSettings::IniFormat);
    QStringList excluded = settings.value(ExcludeKey).toStringList();
    excluded.removeAll(QString());
    excluded += options.excludedPorts;
    return {options.noSystemPorts ? PortCatalog::fixed(extraPorts)
                                  : PortCatalog::followedBy(std::move(systemPorts), extraPorts),
            PortExclusion(excluded), simulatedPorts};
}
