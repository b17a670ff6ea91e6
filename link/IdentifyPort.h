#pragma once

#include "PortProblem.h"
#include "SearchDevice.h"
#include "interfaces/Transaction.h"

// One identification attempt on one port, as every search pass makes it: on success the port stays
// open, in application mode, in the invoker's worker for the exchanges that follow.
class IdentifyPort : public Interfaces::Transaction
{
    Q_OBJECT
public:
    // `replyWindowMs`: how long the chassis has to answer the identification.
    explicit IdentifyPort(const QString &portName, int replyWindowMs = SearchDevice::ReplyWindowMs);

    void run(Port *port, CancelFlag cancelled) override;

Q_SIGNALS:
    // Once per run, unless cancelled first. `problems` names the port when it could not be opened.
    void attempted(bool answered, SearchDevice::DeviceType type, PortProblems problems);
    // Before attempted(), when the port answered through a running monitor that holds it.
    void throughMonitor();

private:
    const QString portName;
    const int replyWindowMs;
};
