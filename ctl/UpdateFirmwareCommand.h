#pragma once

#include "ExitCode.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

class Console;
class FirmwareOutcome;
class TransactionInvoker;
struct Invocation;

namespace Interfaces {
class UpdateFirmware;
}

// tarselctl update-firmware PORT FILE: the checks of the window's update turned into flags
// (--allow-downgrade, --allow-reinstall), the progress on standard output, the failing stage in
// the message, and a full read at the end that prints the version now running. Once the update
// has started, no signal ends the program before that read. With --recover PORT it finishes a
// transfer that was cut off: the chassis' boot loader still waits for blocks on PORT.
class UpdateFirmwareCommand
{
    Q_DECLARE_TR_FUNCTIONS(UpdateFirmwareCommand)
public:
    static ExitCode run(Console &console, const Invocation &invocation, const QStringList &catalog);

private:
    static ExitCode recover(Console &console, const Invocation &invocation);
    // Runs the update on the chassis' invoker with its progress on standard output; true when it
    // succeeded. Failures are told on standard error.
    static bool runUpdate(Console &console, TransactionInvoker &invoker,
                          Interfaces::UpdateFirmware *update);
    // The end of every attempt, after the full read: success only when the chassis runs the file's
    // version (code 5 otherwise), then the version running.
    static ExitCode tellOutcome(Console &console, bool updated, const FirmwareOutcome &outcome);
    static QString uninterruptibleText();
};
