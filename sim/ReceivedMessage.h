#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

namespace Sim {

// One frame or boot loader packet the chassis received from the program.
struct ReceivedMessage
{
    enum Kind {
        Frame, // application protocol frame A5 len cmd data cks
        BlockPacket, // boot loader block packet 55 03 idx/size block crc
    };

    Kind kind = Frame;
    qint64 msecs = 0; // when it was complete, milliseconds since the chassis started
    quint8 command = 0; // frame: command byte; block packet: 0x03
    QByteArray payload; // frame: the data bytes; block packet: the block's bytes
    int blockIndex = -1; // block packet only: low 12 bits of bytes 2-3
    int sizeCode = -1; // block packet only: high 4 bits of bytes 2-3
    bool intact = true; // checksum or CRC correct (a damaged frame is recorded but not answered)
};

} // namespace Sim
