#pragma once

#include "ChassisSetup.h"
#include "ReceivedMessage.h"
#include "SimulatedChassis.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <chrono>

namespace Sim {

// The chassis' boot loader without I/O: it asks for blocks 0 to N - 1 in turn, checks each block
// packet's CRC, index and size code, and answers with the packets that go out next. Its owner
// frames the input, sends the answers and starts the firmware when told to. The boot loader
// faults live here too; two of them (NeverBoot, RestartRefused) act after the loader is done,
// through fires().
class BootLoaderEngine
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using BootFault = SimulatedChassis::BootFault;

    enum class Next {
        Listen, // wait for the next block packet
        BootOld, // give up: start the firmware the chassis had
        BootNew, // the transfer is complete: start the new firmware
    };

    struct Answer
    {
        QList<QByteArray> packets; // all due at the same moment, in this order
        Next next = Next::Listen;
    };

    // Entered after a restart; the first request goes out at `at`.
    Answer start(const BootSetup &boot, TimePoint at);
    // Whether a block has been written since the last completed transfer: with
    // BootSetup::holdsPartialTransfer the old firmware is then gone, and the loader asks for the
    // block that is due again whenever nothing came in time (and starts over from block 0 after a
    // power cycle) instead of booting.
    bool holdsPartialFirmware() const { return partial; }
    Answer askAgain(const BootSetup &boot, TimePoint at);
    // One whole block packet that arrived complete at `at`; `record` gets what was received.
    Answer handle(const BootSetup &boot, const QByteArray &packet, TimePoint at,
                  ReceivedMessage *record);
    // When no block comes by this moment, the loader gives up (TimePoint::max(): not waiting).
    TimePoint deadline() const { return loaderDeadline; }
    void stop() { loaderDeadline = TimePoint::max(); }

    static int packetSize(const BootSetup &boot) { return 4 + boot.blockSize + 2; }

    // The version block 0 of this transfer named (FirmwareImage's mark); 0 when it named none.
    quint16 sentVersion() const { return markedVersion; }

    int blocksAccepted() const { return accepted; }
    int flashCount() const { return flashes; }

    // `times`: how often the fault fires (-1: until cleared, 0: off).
    void setFault(BootFault fault, int block, int times);
    void clearFault() { setFault(BootFault::None, 0, 0); }
    int faultBlock() const { return block; }
    // True (and counted down) when `fault` is set for `aboutBlock`.
    bool fires(BootFault fault, int aboutBlock);

private:
    void say(Answer &answer, const BootSetup &boot, quint8 kind, int value, int aboutBlock,
             TimePoint at);

    int expectedBlock = 0;
    quint16 markedVersion = 0;
    bool partial = false;
    int accepted = 0;
    int flashes = 0;
    TimePoint loaderDeadline = TimePoint::max();
    BootFault fault = BootFault::None;
    int block = 0;
    int times = 0;
};

} // namespace Sim
