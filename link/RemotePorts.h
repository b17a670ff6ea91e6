#pragma once

#include <QtCore/QStringList>

// Ports of serial device servers that the window and tarselctl search besides the computer's own
// ports, kept in "settings.ini" of the working directory:
//
//   [ports]
//   remote=rfc2217://rack1.example:4001, socket://10.0.0.7:4002
//
// They join the catalog after the system's ports and before the ports of the command line, with
// --no-system-ports too (they are no ports of this system).
namespace RemotePorts {

// A plain constant: other constants are built from it during static initialisation.
constexpr const char *SettingsKey = "ports/remote";

QStringList fromSettings(const QString &settingsFile);

} // namespace RemotePorts
