#pragma once

#include "interfaces/Transaction.h"

// Before a recovery sends anything, on a port OpenPort has opened: whether the chassis' boot loader
// waits for blocks (it asks again and again for the block that is due, within the time a loader
// is given for a request), whether the chassis runs its firmware instead (it answers an
// identification request, sent only once no loader was heard), or neither.
class RecoverProbe : public Interfaces::Transaction
{
    Q_OBJECT
public:
    void run(Port *port, CancelFlag cancelled) override;

Q_SIGNALS:
    void loaderWaits();
    void firmwareRuns();
    void silent();
};
