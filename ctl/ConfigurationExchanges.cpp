#include "ConfigurationExchanges.h"

#include "Console.h"
#include "Session.h"
#include "TransactionInvoker.h"
#include "TransactionWait.h"
#include "interfaces/SaveConfigToEprom.h"
#include "interfaces/SetModuleConfig.h"
#include "interfaces/SetThresholdLevels.h"
#include "interfaces/TransactionFabric.h"

namespace {

// The window's texts for the chassis' answers.
QString pageText(const char *text)
{
    return QCoreApplication::translate("SettingsView", text);
}

QString rejectedText()
{
    return pageText("Во время передачи новых параметров, устройство сообщило, что они не "
                    "соответсвуют допустимым.");
}

} // namespace

ConfigurationExchanges::ConfigurationExchanges(Console &console, Session &session)
    : console(console)
    , session(session)
{ }

ExitCode ConfigurationExchanges::sendModuleConfig(int slot)
{
    auto *transaction = session.fabric().createSetModuleConfig(
        quint8(slot), session.device().config().slots[slot]);
    if (!transaction)
        return ExitCode::BadUsage;
    TransactionWait wait;
    ExitCode code = ExitCode::Success;
    QObject::connect(transaction, &Interfaces::SetModuleConfig::success, &wait,
                     &TransactionWait::succeed);
    QObject::connect(transaction, &Interfaces::SetModuleConfig::wrongParametersDetected, &wait,
                     [&] {
                         console.error(rejectedText());
                         code = ExitCode::Refused;
                         wait.succeed();
                     });
    QObject::connect(transaction, &Interfaces::SetModuleConfig::unexpectedStatus, &wait,
                     [&](int status) {
                         console.error(pageText("Устройство дало неожиданный ответ (код %1). "
                                                "Изменение настроек модуля не подтверждено.")
                                           .arg(status));
                         code = ExitCode::Refused;
                         wait.succeed();
                     });
    QObject::connect(transaction, &Interfaces::Transaction::failure, &wait, &TransactionWait::fail);
    session.invoker().enqueue(transaction);
    return wait.wait() ? code : lost();
}

ExitCode ConfigurationExchanges::sendThresholdLevels()
{
    auto *transaction
        = session.fabric().createSetThresholdLevels(session.device().thresholdLevels());
    if (!transaction)
        return ExitCode::BadUsage;
    TransactionWait wait;
    QObject::connect(transaction, &Interfaces::SetThresholdLevels::success, &wait,
                     &TransactionWait::succeed);
    QObject::connect(transaction, &Interfaces::Transaction::failure, &wait, &TransactionWait::fail);
    session.invoker().enqueue(transaction);
    return wait.wait() ? ExitCode::Success : lost();
}

ExitCode ConfigurationExchanges::store()
{
    auto *transaction = session.fabric().createSaveConfigToEprom(session.device().config());
    if (!transaction)
        return ExitCode::BadUsage;
    TransactionWait wait;
    ExitCode code = ExitCode::Success;
    QObject::connect(transaction, &Interfaces::SaveConfigToEprom::success, &wait,
                     &TransactionWait::succeed);
    QObject::connect(transaction, &Interfaces::SaveConfigToEprom::wrongParametersDetected, &wait,
                     [&] {
                         console.error(rejectedText());
                         code = ExitCode::Refused;
                         wait.succeed();
                     });
    QObject::connect(transaction, &Interfaces::SaveConfigToEprom::deviceCorruptionDetected, &wait,
                     [&] {
                         console.error(pageText("Во время передачи новых параметров, устройство "
                                                "сообщило, что запись настроек невозможна из-за "
                                                "повреждения памяти."));
                         code = ExitCode::Refused;
                         wait.succeed();
                     });
    // The chassis answered, but with a status that is neither stored nor refused.
    QObject::connect(transaction, &Interfaces::SaveConfigToEprom::unexpectedStatus, &wait,
                     [&](int status) {
                         console.error(pageText("Устройство дало неожиданный ответ (код %1). "
                                                "Сохранение настроек не подтверждено.")
                                           .arg(status));
                         code = ExitCode::Refused;
                         wait.succeed();
                     });
    QObject::connect(transaction, &Interfaces::Transaction::failure, &wait, &TransactionWait::fail);
    session.invoker().enqueue(transaction);
    return wait.wait() ? code : lost();
}

ExitCode ConfigurationExchanges::lost()
{
    console.error(session.lostText());
    return ExitCode::Lost;
}
