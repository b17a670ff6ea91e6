#pragma once

#include "SerialLink.h"
#include "interfaces/Transaction.h"

class Port;

// The common shape of an exchange run: exchanges in a fixed order, each with the usual reply
// deadline. A call returns false when the run must end: either the exchange failed (failed() tells,
// and the transaction reports failure) or the invoker was cancelled after it succeeded (the run
// ends without a signal).
class ExchangeSequence
{
public:
    ExchangeSequence(Port *port, Interfaces::Transaction::CancelFlag cancelled);

    // A request without data whose reply carries exactly `length` bytes.
    bool read(quint8 command, void *reply, int length);
    // A request whose reply is one status byte.
    bool status(quint8 command, quint8 &status, const void *request = nullptr, int length = 0);

    bool failed() const { return hasFailed; }

private:
    bool settle(bool exchanged);

    SerialLink link;
    Interfaces::Transaction::CancelFlag cancelled;
    bool hasFailed = false;
};
