/*
 * Adds a success signal to Transaction; run() stays abstract here.
 */
#pragma once

#include "Transaction.h"

namespace Interfaces {

class SetThresholdLevels : public Transaction
{
    Q_OBJECT
public:
    using Transaction::Transaction;

Q_SIGNALS:
    void success();
};

} // namespace Interfaces
