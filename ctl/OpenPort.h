#pragma once

#include "interfaces/Transaction.h"

// Opens a port without asking anything on it, for a chassis that cannot answer an identification
// request (its boot loader waits for blocks). On success the port stays open in the invoker's
// worker, in application mode; the exchange that follows sets the speed it needs.
class OpenPort : public Interfaces::Transaction
{
    Q_OBJECT
public:
    explicit OpenPort(const QString &portName);

    void run(Port *port, CancelFlag cancelled) override;

Q_SIGNALS:
    void opened();
    // The system's words for why the port did not open.
    void refused(QString reason);

private:
    const QString portName;
};
