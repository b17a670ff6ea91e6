#pragma once

#include "FirmwareFile.h"
#include "interfaces/UpdateFirmware.h"

class SerialLink;

namespace TarselX {

// Replaces the chassis' firmware: restarts it into its boot loader, hands out the blocks the boot
// loader asks for at 38400 baud, waits for the new firmware, restarts the chassis once more and
// waits for it again. Once started it runs to its end; the cancellation flag is not consulted.
class UpdateFirmware : public Interfaces::UpdateFirmware
{
    Q_OBJECT
public:
    enum Start {
        FromRestart, // a chassis running its firmware
        // A chassis whose boot loader already waits for blocks (a transfer that was cut off):
        // no restart, the transfer starts with the loader's next request.
        FromBootLoader,
    };

    explicit UpdateFirmware(FirmwareFile firmware, QObject *parent = nullptr);
    UpdateFirmware(FirmwareFile firmware, Start start, QObject *parent = nullptr);

    void run(Port *port, CancelFlag cancelled) override;

private:
    void announce(Status status, int progressMax, int progress);
    bool restart(SerialLink &link);
    // False when the boot loader stopped the transfer; the port is still at boot loader speed.
    bool transfer(SerialLink &link);
    bool waitForBoot(SerialLink &link);
    void fail(Status whileDoing);

    FirmwareFile firmware;
    const Start start = FromRestart;
};

} // namespace TarselX
