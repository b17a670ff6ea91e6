#pragma once

#include <QtCore/QStringList>

// Serial ports the device search never opens, whatever lists them. A port is excluded when it is
// named as the system lists it ("ttyS0", "/dev/ttyS0", "COM3") or by another path of the same
// device: a symbolic link such as /dev/serial/by-id/... resolves to the device it names. Links are
// resolved at every check, because they come and go as adapters are plugged in.
class PortExclusion
{
public:
    PortExclusion() = default;
    explicit PortExclusion(const QStringList &ports);

    bool excludes(const QString &port) const;
    bool isEmpty() const { return entries.isEmpty(); }
    QStringList ports() const { return entries; }

    // The key of the settings file ("settings.ini" of the working directory for both programs)
    // that lists ports never to open.
    // A plain constant: other constants are built from it during static initialisation.
    static constexpr const char *SettingsKey = "ports/exclude";
    // The ports listed in `settingsFile`, and `more`.
    static PortExclusion fromSettings(const QString &settingsFile, const QStringList &more);

    // The device path QSerialPort opens for a port name: "ttyS0" is /dev/ttyS0 on Unix.
    static QString locationOf(const QString &port);

private:
    const QStringList entries;
};
