#pragma once

#include "SearchDevice.h"
#include "interfaces/GetAllDeviceInfo.h"
#include "interfaces/Transaction.h"

// The read behind tarselctl check: one identification attempt on the port (the search's own, so a
// silent chassis costs one identification window), then the chassis read whole without clearing
// its latched errors: a check must leave them for the window and the monitor to report. The
// current errors come with the configuration, as the chassis reports them there.
class CheckRead : public Interfaces::Transaction
{
    Q_OBJECT
public:
    explicit CheckRead(const QString &portName);

    void run(Port *port, CancelFlag cancelled) override;

Q_SIGNALS:
    void read(SearchDevice::DeviceType model,
              const Interfaces::GetAllDeviceInfo::Response &response);
    // The port could not be opened; the reason in the operator's words.
    void unusable(const QString &reason);
    // The port opened but no chassis answered the identification.
    void silent();

private:
    const QString portName;
};
