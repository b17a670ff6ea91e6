#pragma once

#include <QtCore/QByteArray>

// Gives every frame the fuzzer's input starts with a correct checksum, so that mutations reach
// what lies behind the checksum check: from offset 0, each start byte followed by a length of at
// least 2 gets its checksum byte recomputed, and the walk goes on behind that frame. Other bytes
// are stepped over one at a time, as the readers do.
void fixFrameChecksums(QByteArray &stream);

// How the input is cut into the pieces that arrive one after another: 1 to 15 bytes each, from the
// low four bits of a control byte; 0 there delivers everything at once.
int pieceSizeOf(quint8 control);

// The same for the boot loader's packets: from offset 0, each start byte with a whole packet
// behind it gets the CRC of its kind, data and value bytes, and the walk goes on behind it.
void fixBootPacketCrcs(QByteArray &stream);
