/*
 * Builds and takes apart the bytes on the line: application frames with a sum check, and boot
 * loader packets with a CRC. The frame() and takeFrame() functions share checksum(), and both
 * packet builders finish with appendCrc().
 */
#include "Wire.h"

namespace Sim::Wire {

// Sums the length byte, command and data modulo 256, leaving out the start byte. Command 1 without
// data gives 2 + 1 = 3.
quint8 checksum(quint8 command, const QByteArray &data)
{
    unsigned sum = unsigned(data.size()) + 2 + command;
    for (const char byte : data)
        sum += quint8(byte);
    return quint8(sum);
}

QByteArray frame(quint8 command, const QByteArray &data)
{
    QByteArray bytes;
    bytes.reserve(data.size() + 4);
    bytes.append(char(FrameStart));
    bytes.append(char(quint8(data.size() + 2)));
    bytes.append(char(command));
    bytes.append(data);
    bytes.append(char(checksum(command, data)));
    return bytes;
}

quint16 bootCrc(const QByteArray &bytes, quint16 crc)
{
    unsigned reg = crc;
    for (const char byte : bytes) {
        for (int bit = 7; bit >= 0; --bit) {
            const bool top = reg & 0x8000;
            // Message bits enter at the bottom, so no zero bits are appended: from a start value
            // of 0, bytes 12 34 give 0x1234.
            reg = ((reg << 1) | ((quint8(byte) >> bit) & 1)) & 0xFFFF;
            if (top)
                reg ^= 0x1021;
        }
    }
    return quint16(reg);
}

namespace {

void appendLe16(QByteArray &bytes, quint16 value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char(value >> 8));
}

void appendCrc(QByteArray &packet)
{
    // Must come last, as it covers everything so far except the start byte.
    appendLe16(packet, bootCrc(packet.mid(1)));
}

} // namespace

QByteArray bootPacket(quint8 kind, quint16 value)
{
    QByteArray packet;
    packet.reserve(BootPacketSize);
    packet.append(char(BootStart));
    packet.append(char(kind));
    packet.append(QByteArray(6, '\0'));
    appendLe16(packet, value);
    appendCrc(packet);
    return packet;
}

QByteArray blockPacket(int index, int sizeCode, const QByteArray &block)
{
    QByteArray packet;
    packet.reserve(block.size() + 6);
    packet.append(char(BootStart));
    packet.append(char(BlockPacketType));
    appendLe16(packet, quint16((index & 0x0FFF) | ((sizeCode & 0x0F) << 12)));
    packet.append(block);
    appendCrc(packet);
    return packet;
}

// Rounds log2(blockSize - 8) down: 264 gives 8, and sizes up to 9 give 0.
int sizeCodeFor(int blockSize)
{
    int rest = blockSize - 8;
    int code = 0;
    while (rest > 1) {
        rest >>= 1;
        ++code;
    }
    return code;
}

qint64 wireTimeUs(qint64 bytes, int baud)
{
    // Ten bits per byte count the start and stop bits; 12 bytes at 38400 baud take 3125 us.
    return baud > 0 ? bytes * 10 * 1000000 / baud : 0;
}

// Takes one step per call, so the caller repeats until NeedMore, which leaves the buffer
// untouched. A frame with a bad checksum is still removed and returned, with `intact` false.
Take takeFrame(QByteArray &buffer, DecodedFrame &frame)
{
    int skip = 0;
    while (skip < buffer.size() && quint8(buffer.at(skip)) != FrameStart)
        ++skip;
    if (skip > 0) {
        buffer.remove(0, skip);
        return Take::Skipped;
    }
    if (buffer.size() < 2)
        return Take::NeedMore;
    const int length = quint8(buffer.at(1));
    if (length < 2) {
        // Drops only the start byte, so a real frame beginning right after it is still found.
        buffer.remove(0, 1);
        return Take::Skipped;
    }
    const int total = length + 2;
    if (buffer.size() < total)
        return Take::NeedMore;
    frame.command = quint8(buffer.at(2));
    frame.data = buffer.mid(3, length - 2);
    frame.intact = quint8(buffer.at(total - 1)) == checksum(frame.command, frame.data);
    buffer.remove(0, total);
    return Take::Frame;
}

} // namespace Sim::Wire
