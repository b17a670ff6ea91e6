#pragma once

#include "SearchDevice.h"
#include "interfaces/GetAllDeviceInfo.h"
#include "interfaces/Transaction.h"

// The read behind tarselctl check: one identification request on the port, answered within the
// protocol's exchange timeout (a slow chassis is not a silent one), then the chassis read whole
// without clearing its latched errors: a check must leave them for the window and the monitor to
// report. The current errors come with the configuration, as the chassis reports them there.
class CheckRead : public Interfaces::Transaction
{
    Q_OBJECT
public:
    explicit CheckRead(const QString &portName);

    void run(Port *port, CancelFlag cancelled) override;

Q_SIGNALS:
    void read(SearchDevice::DeviceType model,
              const Interfaces::GetAllDeviceInfo::Response &response);
    // The port could not be used; the reason in the operator's words. `outage` when the device is
    // gone (an adapter pulled) or a boot loader waits for firmware: the chassis is out of work, not
    // the command line wrong.
    void unusable(const QString &reason, bool outage);
    // The port opened but no chassis answered the identification.
    void silent();

private:
    const QString portName;
};
