#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

// The chassis' side of the byte formats: application frames, boot loader packets and their
// checksums. Written on its own, so that a mistake in the program's link is not mirrored here.
namespace Sim::Wire {

namespace Command {
constexpr quint8 ReadConfig = 1;
constexpr quint8 SaveConfig = 2;
constexpr quint8 ReadSignalLevels = 3;
constexpr quint8 Identify = 4;
constexpr quint8 SetModuleConfig = 6;
constexpr quint8 SetControlModule = 7;
constexpr quint8 ReadErrors = 8;
constexpr quint8 ReadThresholds = 11;
constexpr quint8 SetThresholds = 12;
constexpr quint8 Reboot = 13;
constexpr quint8 ClearLatchedErrors = 14;
constexpr quint8 ReadRadioStatus = 15;
} // namespace Command

constexpr quint8 FrameStart = 0xA5;
constexpr quint8 BootStart = 0x55;
constexpr int BootPacketSize = 12;
constexpr quint8 BlockPacketType = 0x03;

namespace BootKind {
constexpr quint8 Accepted = 1;
constexpr quint8 Request = 2;
constexpr quint8 Abort = 4;
} // namespace BootKind

// Low 8 bits of (data count + 2 + command + every data byte); the start byte is not summed.
quint8 checksum(quint8 command, const QByteArray &data);
// A5, data count + 2, command, data, checksum.
QByteArray frame(quint8 command, const QByteArray &data = {});

// CRC of the boot loader: polynomial 0x1021, register starting at 0, message bits shifted in from
// the bottom, no final XOR. Continue a CRC over several pieces by passing the previous result.
quint16 bootCrc(const QByteArray &bytes, quint16 crc = 0);
// 12-byte packet from the boot loader: 55, kind, six zero bytes, value (LE), CRC of bytes 1-9.
QByteArray bootPacket(quint8 kind, quint16 value);
// Block packet as the program sends it: 55 03, index | sizeCode << 12 (LE), block, CRC.
QByteArray blockPacket(int index, int sizeCode, const QByteArray &block);
// Integer part of log2(blockSize - 8), 0 when blockSize - 8 is at most 1.
int sizeCodeFor(int blockSize);

// Transfer time of `bytes` bytes at `baud` with 10 bits per byte, in microseconds.
qint64 wireTimeUs(qint64 bytes, int baud);

struct DecodedFrame
{
    quint8 command = 0;
    QByteArray data;
    bool intact = false; // checksum matched
};

enum class Take {
    NeedMore, // nothing complete at the front of the buffer yet
    Skipped, // bytes that cannot start a frame were dropped from the front
    Frame, // a whole frame was taken from the front into the result
};

// Takes what the front of `buffer` holds: bytes before a start byte and start bytes followed by a
// length below 2 are skipped; a frame is delimited by its length byte alone.
Take takeFrame(QByteArray &buffer, DecodedFrame &frame);

} // namespace Sim::Wire
