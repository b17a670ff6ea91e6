#include "UpdateFirmware.h"

#include "Commands.h"
#include "DeviceInfo.h"
#include "Port.h"
#include "SerialLink.h"

#include <QtCore/QThread>

namespace TarselX {

namespace {

constexpr SerialLink::Timeout ReplyTimeout(LinkTiming::ReplyTimeoutMs);
// The new firmware gets five identification attempts, each followed by a pause.
constexpr int BootAttempts = 5;
constexpr unsigned long BootPauseMs = 2500;
// Progress of a phase that cannot be measured: the dialog shows a busy bar.
constexpr int NoProgressMax = 0;
constexpr int NoProgress = -1;

// The whole update owns the line: on a monitor's port no poll may come between the restart, the
// boot loader's speed and the new firmware's first answer.
class LineOwnership
{
public:
    explicit LineOwnership(Port *port)
        : port(port)
        , owned(port->ownLine(true))
    { }
    ~LineOwnership()
    {
        if (owned)
            port->ownLine(false);
    }
    LineOwnership(const LineOwnership &) = delete;
    LineOwnership &operator=(const LineOwnership &) = delete;
    bool isOwned() const { return owned; }

private:
    Port *port;
    bool owned;
};

} // namespace

UpdateFirmware::UpdateFirmware(FirmwareFile firmware, QObject *parent)
    : Interfaces::UpdateFirmware(parent)
    , firmware(std::move(firmware))
{ }

UpdateFirmware::UpdateFirmware(FirmwareFile firmware, Start start, QObject *parent)
    : Interfaces::UpdateFirmware(parent)
    , firmware(std::move(firmware))
    , start(start)
{ }

void UpdateFirmware::run(Port *port, CancelFlag)
{
    SerialLink link(port);
    // A port whose speed is the server's (raw TCP) would restart the chassis into a boot loader
    // that the program can never reach: nothing is sent, and nothing claims to have started.
    if (!port->canSwitchSpeed()) {
        Q_EMIT failure();
        return;
    }
    const LineOwnership ownership(port);
    if (!ownership.isOwned()) {
        Q_EMIT failure();
        return;
    }
    Q_EMIT started();
    // A file the check would refuse (no blocks, or more than a 12-bit index can ask for) is never
    // half-sent: the chassis is not even restarted.
    const int blockCount = firmware.blockCount();
    if (blockCount == 0 || blockCount > BootLoader::MaxBlocks) {
        announce(Flash, NoProgressMax, NoProgress);
        fail(Flash);
        return;
    }
    if (start == FromRestart) {
        announce(Reboot, NoProgressMax, NoProgress);
        if (!restart(link)) {
            fail(Reboot);
            return;
        }
    }
    // Design note: whenever the update stops at boot loader speed, the port goes back to the
    // application settings first, so the page's next read talks to a chassis that returned to its
    // old firmware at the right speed.
    if (!link.setupBootPort()) {
        link.setupPort();
        Q_EMIT failure();
        return;
    }
    announce(Flash, blockCount - 1, 0);
    if (!transfer(link)) {
        link.setupPort();
        fail(Flash);
        return;
    }
    if (!link.setupPort()) {
        Q_EMIT failure();
        return;
    }
    announce(WaitForBoot, NoProgressMax, NoProgress);
    if (!waitForBoot(link)) {
        fail(WaitForBoot);
        return;
    }
    announce(Reboot, NoProgressMax, NoProgress);
    if (!restart(link)) {
        fail(Reboot);
        return;
    }
    announce(WaitForBoot, NoProgressMax, NoProgress);
    if (!waitForBoot(link)) {
        fail(WaitForBoot);
        return;
    }
    Q_EMIT success();
}

void UpdateFirmware::announce(Status status, int progressMax, int progress)
{
    Q_EMIT statusChanged(status);
    Q_EMIT progressMaxChanged(progressMax);
    Q_EMIT progressChanged(progress);
}

bool UpdateFirmware::restart(SerialLink &link)
{
    quint8 ignored = 0;
    return link.exchangeForStatus(CmdReboot, ignored, nullptr, 0, ReplyTimeout);
}

bool UpdateFirmware::transfer(SerialLink &link)
{
    // The boot loader decides the order; the transfer is over only once the last block has been
    // accepted, so even a file of one block is sent.
    const int last = firmware.blockCount() - 1;
    for (;;) {
        const int index = link.waitForBlockRequest();
        // An index the file does not have ends the update: no empty or short block goes out.
        if (index < 0 || index > last)
            return false;
        if (!link.sendBlock(index, firmware.sizeCode(), firmware.block(index)))
            return false;
        Q_EMIT progressChanged(index);
        if (index == last)
            return true;
    }
}

bool UpdateFirmware::waitForBoot(SerialLink &link)
{
    DeviceInfo info;
    for (int attempt = 0; attempt < BootAttempts; ++attempt) {
        if (link.exchange(CmdIdentify, &info, sizeof info, ReplyTimeout))
            return true;
        QThread::msleep(BootPauseMs);
    }
    return false;
}

void UpdateFirmware::fail(Status whileDoing)
{
    Q_EMIT error(whileDoing);
    Q_EMIT failure();
}

} // namespace TarselX
