#pragma once

#include "ExitCode.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

class Console;
struct Invocation;

// tarselctl update-firmware PORT FILE: the checks of the window's update turned into flags
// (--allow-downgrade, --allow-reinstall), the progress on standard output, the failing stage in
// the message, and a full read at the end that prints the version now running.
class UpdateFirmwareCommand
{
    Q_DECLARE_TR_FUNCTIONS(UpdateFirmwareCommand)
public:
    static ExitCode run(Console &console, const Invocation &invocation, const QStringList &catalog);
};
