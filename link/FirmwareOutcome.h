#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QString>

// What a firmware update achieved, judged by the full read after it: the update counts only when
// the chassis runs the version of the file it was sent. A boot loader that took every block may
// still start another firmware (a damaged image, a file whose header names another version than
// its blocks carry). The settings page and tarselctl judge and word it here.
class FirmwareOutcome
{
    Q_DECLARE_TR_FUNCTIONS(FirmwareOutcome)
public:
    FirmwareOutcome(quint16 fileVersion, quint16 runningVersion);

    bool runsFileVersion() const;
    // The failure told when the chassis runs another version than the file's.
    QString otherVersionText() const;
    QString runningVersionText() const { return versionText(runningVersion); }

    // "1.3.0.0": four 4-bit parts, most significant first.
    static QString versionText(quint16 version);

private:
    quint16 fileVersion;
    quint16 runningVersion;
};
