#pragma once

#include "interfaces/Transaction.h"

#include <QtCore/QByteArray>

// One request of a monitor's client on the chassis' line, run as one unit on the chassis' invoker:
// the request goes out, and the answer is read until its first whole frame of the chassis'
// protocol or the usual reply deadline. Nothing of another client or of the monitor's own polls
// comes between them.
class ClientExchange : public Interfaces::Transaction
{
    Q_OBJECT
public:
    explicit ClientExchange(QByteArray request, QObject *parent = nullptr);

    void run(Port *port, CancelFlag cancelled) override;

    // Whether the request changes or stores the chassis' settings (a module's, the control
    // module, the thresholds), which the monitor's polls do not read.
    static bool changesSettings(const QByteArray &request);
    // Whether `received` holds a whole, valid frame of the chassis' protocol.
    static bool holdsWholeFrame(const QByteArray &received);

Q_SIGNALS:
    // What came back (empty when nothing did); a port that went away is failure().
    void answered(QByteArray reply);

private:
    const QByteArray request;
};
