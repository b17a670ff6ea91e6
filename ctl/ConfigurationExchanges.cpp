/*
 * Each public method builds one transaction from the session's device state, connects its answer
 * signals to an Outcome on the stack and passes both to run(), which enqueues the transaction and
 * blocks until an answer or a failure ends the wait. A null transaction ends the method with
 * BadUsage before anything is queued. Otherwise the caller gets Success, Refused with the reason
 * already on standard error, or Lost when the exchange itself failed.
 */
#include "ConfigurationExchanges.h"

#include "ChassisAnswerTexts.h"
#include "Console.h"
#include "Session.h"
#include "TransactionInvoker.h"
#include "TransactionWait.h"
#include "interfaces/SaveConfigToEprom.h"
#include "interfaces/SetModuleConfig.h"
#include "interfaces/SetThresholdLevels.h"
#include "interfaces/TransactionFabric.h"

// One exchange waited for. An answer other than success still ends the wait: its text goes to
// standard error and the exit code says the chassis refused.
class ConfigurationExchanges::Outcome
{
public:
    explicit Outcome(Console &console)
        : console(console)
    { }

    // A refusal is still an answer, so the wait ends through succeed(): wait() then returns true
    // and run() hands back the code set here. Ending it with fail() would make run() report Lost.
    // The code is set before the wait is released.
    void refuse(const QString &text)
    {
        console.error(text);
        code = ExitCode::Refused;
        wait.succeed();
    }

    // Also the context object of the connections made to it: they are dropped when the Outcome
    // leaves scope, so no lambda can run with a dangling reference to it.
    TransactionWait wait;
    // Starts as Success, so a success signal only has to end the wait.
    ExitCode code = ExitCode::Success;

private:
    Console &console;
};

ConfigurationExchanges::ConfigurationExchanges(Console &console, Session &session)
    : console(console)
    , session(session)
{ }

// The slot indexes the configuration's records directly and is narrowed to quint8, so the caller
// must pass an index that exists there.
ExitCode ConfigurationExchanges::sendModuleConfig(int slot)
{
    auto *transaction = session.fabric().createSetModuleConfig(
        quint8(slot), session.device().config().slots[slot]);
    if (!transaction)
        return ExitCode::BadUsage;
    Outcome outcome(console);
    QObject::connect(transaction, &Interfaces::SetModuleConfig::success, &outcome.wait,
                     &TransactionWait::succeed);
    QObject::connect(transaction, &Interfaces::SetModuleConfig::wrongParametersDetected,
                     &outcome.wait,
                     [&outcome] { outcome.refuse(ChassisAnswerTexts::parametersRejected()); });
    QObject::connect(transaction, &Interfaces::SetModuleConfig::unexpectedStatus, &outcome.wait,
                     [&outcome](int status) {
                         outcome.refuse(ChassisAnswerTexts::unexpectedModuleSettingStatus(status));
                     });
    return run(transaction, outcome);
}

// No refusal is connected here, so a queued exchange ends as Success or Lost.
ExitCode ConfigurationExchanges::sendThresholdLevels()
{
    auto *transaction
        = session.fabric().createSetThresholdLevels(session.device().thresholdLevels());
    if (!transaction)
        return ExitCode::BadUsage;
    Outcome outcome(console);
    QObject::connect(transaction, &Interfaces::SetThresholdLevels::success, &outcome.wait,
                     &TransactionWait::succeed);
    return run(transaction, outcome);
}

ExitCode ConfigurationExchanges::store()
{
    auto *transaction = session.fabric().createSaveConfigToEprom(session.device().config());
    if (!transaction)
        return ExitCode::BadUsage;
    Outcome outcome(console);
    QObject::connect(transaction, &Interfaces::SaveConfigToEprom::success, &outcome.wait,
                     &TransactionWait::succeed);
    QObject::connect(transaction, &Interfaces::SaveConfigToEprom::wrongParametersDetected,
                     &outcome.wait,
                     [&outcome] { outcome.refuse(ChassisAnswerTexts::parametersRejected()); });
    // Corrupted memory and rejected parameters share the exit code Refused; only the message tells
    // them apart.
    QObject::connect(transaction, &Interfaces::SaveConfigToEprom::deviceCorruptionDetected,
                     &outcome.wait,
                     [&outcome] { outcome.refuse(ChassisAnswerTexts::memoryCorrupted()); });
    QObject::connect(transaction, &Interfaces::SaveConfigToEprom::unexpectedStatus, &outcome.wait,
                     [&outcome](int status) {
                         outcome.refuse(ChassisAnswerTexts::unexpectedStoreStatus(status));
                     });
    return run(transaction, outcome);
}

ExitCode ConfigurationExchanges::run(Interfaces::Transaction *transaction, Outcome &outcome)
{
    // Connected before the transaction is enqueued, so that a failure raised while enqueueing
    // still ends the wait.
    QObject::connect(transaction, &Interfaces::Transaction::failure, &outcome.wait,
                     &TransactionWait::fail);
    session.invoker().enqueue(transaction);
    if (outcome.wait.wait())
        return outcome.code;
    console.error(session.lostText());
    return ExitCode::Lost;
}
