/*
 * Walks fuzz input from offset 0 and rewrites checksums in place, for application frames and for
 * boot loader packets, never changing the stream's length.
 */
#include "FrameFixup.h"

#include "Commands.h"
#include "SerialLink.h"

void fixFrameChecksums(QByteArray &stream)
{
    int at = 0;
    while (at + 2 < stream.size()) {
        // The length byte counts command, data and checksum: 5 means three data bytes, the
        // checksum at offset 6 and the next frame at offset 7.
        const int length = quint8(stream.at(at + 1));
        if (quint8(stream.at(at)) != Frame::Start || length < 2) {
            ++at;
            continue;
        }
        const int checksumAt = at + length + 1;
        // A frame reaching past the end stops the walk, so the bytes behind its start byte stay as
        // they are.
        if (checksumAt >= stream.size())
            return;
        const quint8 command = quint8(stream.at(at + 2));
        stream[checksumAt]
            = char(SerialLink::checksum(command, stream.constData() + at + 3, length - 2));
        at = checksumAt + 1;
    }
}

void fixBootPacketCrcs(QByteArray &stream)
{
    int at = 0;
    while (at + BootLoader::PacketSize <= stream.size()) {
        if (quint8(stream.at(at)) != BootLoader::Start) {
            ++at;
            continue;
        }
        // The CRC covers the nine bytes behind the start byte and is stored low byte first at
        // offsets 10 and 11.
        const quint16 crc = SerialLink::bootCrc(stream.constData() + at + 1, 9);
        stream[at + 10] = char(crc & 0xFF);
        stream[at + 11] = char(crc >> 8);
        at += BootLoader::PacketSize;
    }
}

int pieceSizeOf(quint8 control)
{
    return control & 0x0F ? (control & 0x0F) : 0;
}
