#pragma once

#include <QtGlobal>

// Command codes of the chassis' application protocol. A reply repeats the request's code, except
// for the Tarsel's configuration save, whose reply carries its status in the command byte.
enum Command : quint8 {
    CmdReadConfig = 1,
    CmdSaveConfig = 2,
    CmdReadSignalLevels = 3,
    CmdIdentify = 4,
    CmdSetModuleConfig = 6,
    CmdSetControlModule = 7,
    CmdReadErrors = 8,
    CmdReadThresholds = 11,
    CmdSetThresholds = 12,
    CmdReboot = 13,
    CmdClearLatchedErrors = 14,
    CmdReadRadioStatus = 15,
};

namespace Frame {
constexpr quint8 Start = 0xA5;
// Length byte = data count + 2, so a frame is data count + 4 bytes long.
constexpr int Overhead = 4;
constexpr int MaxData = 253;
} // namespace Frame

namespace LinkTiming {
// Every exchange of the program waits this long for a reply, and transmits a request at most twice.
constexpr int ReplyTimeoutMs = 2000;
constexpr int WriteTimeoutMs = 500;
constexpr int MaxTransmissions = 2;
constexpr qint32 ApplicationBaud = 19200;
constexpr qint32 BootLoaderBaud = 38400;
// The search's identification window: how long a port has to answer the identification request.
// A serial device server has as long to accept the connection.
constexpr int IdentificationWindowMs = 1000;
// How long a serial device server's host name may take to look up, within that window: a name
// server that answers later serves the next pass (HostLookup).
constexpr int HostLookupMs = 500;
// How long a serial device server has to confirm the line settings it was asked for.
constexpr int LineConfirmationMs = 1000;
// The cadence of every poll (the window, watch, the monitor): the next poll this long after each
// answer. Its timers are precise: a coarse timer may fire up to 5 % early.
constexpr int PollIntervalMs = 800;
} // namespace LinkTiming

// The chassis' boot loader, reached after a restart command, at 38400 baud.
namespace BootLoader {
constexpr quint8 Start = 0x55;
constexpr quint8 BlockPacketType = 0x03;
constexpr int PacketSize = 12; // every packet from the boot loader
constexpr int BlockOverhead = 6; // start, type, index word, CRC word
// The index travels in the low 12 bits of a word whose high 4 bits carry the block size code.
constexpr int IndexMask = 0x0FFF;
constexpr int MaxBlocks = IndexMask + 1;
enum Kind : quint8 {
    KindAccepted = 1,
    KindRequest = 2,
    KindAbort = 4,
};
// A request must come within this time of the previous acceptance; a block must be accepted
// within it of its first transmission, resends included.
constexpr int RequestTimeoutMs = 5000;
constexpr int AcceptTimeoutMs = 5000;
constexpr int BlockWriteTimeoutMs = 30000;
} // namespace BootLoader
