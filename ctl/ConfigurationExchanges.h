#pragma once

#include "ExitCode.h"

#include <QtCore/QCoreApplication>

class Console;
class Session;
namespace Interfaces {
class Transaction;
}

// The configuration exchanges as the window runs them, each waited for, with the chassis' answer
// turned into an exit code and the window's message on standard error.
class ConfigurationExchanges
{
    Q_DECLARE_TR_FUNCTIONS(ConfigurationExchanges)
public:
    ConfigurationExchanges(Console &console, Session &session);

    // The slot's record as the model holds it now (Tarsel-X).
    ExitCode sendModuleConfig(int slot);
    // All sixteen threshold bytes (Tarsel-X).
    ExitCode sendThresholdLevels();
    // The whole configuration into the chassis' non-volatile memory.
    ExitCode store();

private:
    class Outcome;
    // Enqueues the transaction, whose answers are connected to `outcome`, and waits for it; a
    // failure means the chassis is lost.
    ExitCode run(Interfaces::Transaction *transaction, Outcome &outcome);

    Console &console;
    Session &session;
};
