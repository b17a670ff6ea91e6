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
} // namespace LinkTiming
