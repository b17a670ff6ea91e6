/*
 * Compares the version a firmware file announces with the one the chassis runs and words the
 * mismatch for the operator.
 */
#include "FirmwareOutcome.h"

FirmwareOutcome::FirmwareOutcome(quint16 fileVersion, quint16 runningVersion)
    : fileVersion(fileVersion)
    , runningVersion(runningVersion)
{ }

bool FirmwareOutcome::runsFileVersion() const
{
    return runningVersion == fileVersion;
}

QString FirmwareOutcome::otherVersionText() const
{
    return tr("Прошивка не обновлена: устройство работает с версией %1, а в файле версия %2.")
        .arg(versionText(runningVersion), versionText(fileVersion));
}

QString FirmwareOutcome::versionText(quint16 version)
{
    // Each part prints in decimal, so a nibble above 9 takes two digits: 0x12A3 becomes 1.2.10.3.
    return QStringLiteral("%1.%2.%3.%4")
        .arg(version >> 12 & 0xF)
        .arg(version >> 8 & 0xF)
        .arg(version >> 4 & 0xF)
        .arg(version & 0xF);
}
