#pragma once

#include "interfaces/GetAllDeviceInfo.h"

namespace TarselX {

// Reads a Tarsel-X once: identity, configuration, error flags, thresholds and signal levels, and
// clears the chassis' latched errors when some of them are no longer current. The response carries
// the latched masks as read, before any clearing.
class GetAllDeviceInfo : public Interfaces::GetAllDeviceInfo
{
    Q_OBJECT
public:
    enum LatchedErrors {
        ClearStale, // the window's read: the log has just reported them
        Keep, // a look that must leave the record of past errors for whoever reports them
    };

    explicit GetAllDeviceInfo(LatchedErrors latched = ClearStale, QObject *parent = nullptr);

    void run(Port *port, CancelFlag cancelled) override;

private:
    const LatchedErrors latched;
};

} // namespace TarselX
