#pragma once

#include "ChassisProbe.h"
#include "Device.h"
#include "LatchedErrors.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonObject>
#include <memory>
#include <vector>

class Console;
class NameRepository;

namespace Interfaces {
class TransactionFabric;
}

// One chassis found and read whole, with its model filled as the window fills it: identity, the
// stored name, configuration, thresholds and levels. The invoker holds its open port.
class Session
{
    Q_DECLARE_TR_FUNCTIONS(Session)
public:
    explicit Session(FoundChassis chassis);

    // `target` is a port name or path, or a chassis' serial number text; a serial number is
    // looked for on every port of `catalog`. Null when no chassis answered; the reason goes to
    // standard error.
    static std::unique_ptr<Session> open(const QString &target, const QStringList &catalog,
                                         Console &console);
    static bool isSerialNumberText(const QString &target);
    // Whether `typed` names this chassis' serial number ("12345", "psn12345", "PSN000012345").
    static bool isSerialNumberOf(const Device &device, const QString &typed);
    // The chassis among `found` whose serial number `typed` names; found.end() when none does.
    static std::vector<FoundChassis>::iterator withSerialNumber(std::vector<FoundChassis> &found,
                                                                const QString &typed);

    const QString &port() const { return chassis.port; }
    Device &device() { return model; }
    const FoundChassis &found() const { return chassis; }
    const Interfaces::TransactionFabric &fabric() const { return *transactionFabric; }
    TransactionInvoker &invoker() { return *chassis.invoker; }

    // The chassis' identity as the JSON output gives it: port, model, serial, firmware (null for
    // a Tarsel) and name (null when none is stored).
    QJsonObject identityJson() const;

    // The errors the chassis latched, as the last full read found them; no read of tarselctl
    // clears them.
    LatchedErrors latchedErrors() const { return LatchedErrors(model, chassis.response); }

    // The message when the chassis stops answering.
    QString lostText() const;

    // Reads the chassis whole again and applies it; false when it does not answer.
    bool reread();

private:
    void apply(const Interfaces::GetAllDeviceInfo::Response &response);

    FoundChassis chassis;
    std::shared_ptr<Interfaces::TransactionFabric> transactionFabric;
    Device model;
};
