/*
 * Declares the outcomes of writing one slot's settings; subclasses implement run().
 */
#pragma once

#include "Transaction.h"

namespace Interfaces {

class SetModuleConfig : public Transaction
{
    Q_OBJECT
public:
    using Transaction::Transaction;

Q_SIGNALS:
    void success();
    void wrongParametersDetected();
};

} // namespace Interfaces
