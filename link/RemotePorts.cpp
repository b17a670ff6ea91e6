/*
 * Reads the port list through QSettings, so a single value and a comma-separated list both work;
 * blank and repeated entries are dropped, the first occurrence keeping its place.
 */
#include "RemotePorts.h"

#include <QtCore/QSettings>

namespace RemotePorts {

QStringList fromSettings(const QString &settingsFile)
{
    const QSettings settings(settingsFile, QSettings::IniFormat);
    QStringList ports;
    const QStringList listed = settings.value(QLatin1String(SettingsKey)).toStringList();
    for (const QString &port : listed) {
        const QString trimmed = port.trimmed();
        if (!trimmed.isEmpty() && !ports.contains(trimmed))
            ports << trimmed;
    }
    return ports;
}

} // namespace RemotePorts
