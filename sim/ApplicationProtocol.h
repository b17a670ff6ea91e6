#pragma once

#include "ChassisSetup.h"

#include <QtCore/QByteArray>
#include <array>
#include <optional>

namespace Sim {

class LivingBehaviour;

// The configuration in the chassis' memory: what a restart brings back.
struct StoredConfiguration
{
    std::array<quint32, 16> frequency {};
    std::array<quint8, 16> options {};
    std::array<bool, 16> diagnosticOff {};
    quint8 controlModule = 0;
};

// The application protocol of both models: which requests the chassis answers, what it answers,
// and what a setting or save request changes. Framing, timing and faults on the line are its
// owner's.
class ApplicationProtocol
{
public:
    struct Reply
    {
        quint8 command = 0;
        QByteArray data;
    };

    ApplicationProtocol(ChassisSetup &setup, StoredConfiguration &stored, LivingBehaviour &living);
    ApplicationProtocol(const ApplicationProtocol &) = delete;
    ApplicationProtocol &operator=(const ApplicationProtocol &) = delete;

    // The reply to an intact request (none for a request the chassis does not take).
    std::optional<Reply> answer(quint8 command, const QByteArray &data);
    // The sixteen slot records and the control module, as a configuration read answers them.
    QByteArray configBytes() const;

    // The next `replies` setting and save requests answer `status` (-1: for ever, 0: off).
    void forceConfigStatus(quint8 status, int replies);
    void clearForcedStatus() { forceConfigStatus(0, 0); }
    // While on, the slot's configuration word keeps the error flags (low signal, not responding,
    // PLL failure) it reports now, whatever the error reply says later: a Tarsel-X whose words
    // and error reply disagree.
    void freezeWordErrors(int slot, bool on);

private:
    std::optional<Reply> answerTarsel(quint8 command, const QByteArray &data);
    std::optional<Reply> answerTarselX(quint8 command, const QByteArray &data);
    quint8 setModuleConfig(const QByteArray &data);
    quint8 saveConfigX(const QByteArray &data);
    quint8 saveConfigTarsel(const QByteArray &data);
    bool takeForcedStatus(quint8 *status);

    ChassisSetup &setup;
    StoredConfiguration &stored;
    LivingBehaviour &living;
    int forcedStatus = -1;
    int forcedReplies = 0;
    struct WordErrors
    {
        bool lowSignal = false;
        bool notResponding = false;
        bool pllFailure = false;
    };
    std::array<std::optional<WordErrors>, 16> frozenWordErrors;
};

} // namespace Sim
