#pragma once

#include "Transaction.h"

namespace Interfaces {

class SaveConfigToEprom : public Transaction
{
    Q_OBJECT
public:
    using Transaction::Transaction;

Q_SIGNALS:
    void success();
    void wrongParametersDetected();
    void deviceCorruptionDetected();
    // The chassis answered with a status byte that is neither success nor a refusal: the change
    // was not confirmed, but the chassis is there.
    void unexpectedStatus(int status);
};

} // namespace Interfaces
