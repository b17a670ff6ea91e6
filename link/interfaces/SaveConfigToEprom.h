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
};

} // namespace Interfaces
