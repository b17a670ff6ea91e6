#pragma once

#include "PortProblem.h"
#include "SearchDevice.h"
#include "interfaces/Transaction.h"

// One identification attempt on one port, as one pass of the device search makes it: on success
// the port stays open in the invoker's worker for the exchanges that follow.
class ProbePort : public Interfaces::Transaction
{
    Q_OBJECT
public:
    explicit ProbePort(const QString &portName);

    void run(QSerialPort *port, CancelFlag cancelled) override;

Q_SIGNALS:
    void found(SearchDevice::DeviceType type);
    // Why no chassis answered, just before failure(): a port that did not open (one problem), or
    // none for a port that opened but stayed silent.
    void missed(PortProblems problems);

private:
    const QString portName;
};
