/*
 * Steps through a firmware transfer with expectedBlock, the number of the block that is due.
 * start() asks for block 0, and handle() then judges each packet, acknowledges it and asks for the
 * next, until the last one ends the transfer. Outgoing packets pass through say(), which also
 * renews the deadline. Time comes in as a parameter, so the owner must watch deadline() and act
 * when it passes.
 */
#include "BootLoaderEngine.h"

#include "FirmwareImage.h"
#include "Wire.h"

namespace Sim {

BootLoaderEngine::Answer BootLoaderEngine::start(const BootSetup &boot, TimePoint at)
{
    // The partial flag is left alone: a transfer that starts over has not repaired what an earlier
    // one half overwrote.
    expectedBlock = 0;
    Answer answer;
    say(answer, boot, Wire::BootKind::Request, 0, 0, at);
    return answer;
}

BootLoaderEngine::Answer BootLoaderEngine::askAgain(const BootSetup &boot, TimePoint at)
{
    Answer answer;
    say(answer, boot, Wire::BootKind::Request, expectedBlock, expectedBlock, at);
    return answer;
}

// value is the number sent in the packet, while aboutBlock is the block a fault is matched
// against. They differ when a wrong index is acknowledged.
void BootLoaderEngine::say(Answer &answer, const BootSetup &boot, quint8 kind, int value,
                           int aboutBlock, TimePoint at)
{
    // The loader waits for a block from the moment it would have spoken.
    loaderDeadline = at + std::chrono::milliseconds(boot.loaderWaitMs);
    if (kind == Wire::BootKind::Request && fires(BootFault::NoRequest, aboutBlock))
        return;
    const QByteArray packet = Wire::bootPacket(kind, quint16(value));
    if (fires(BootFault::BadCrc, aboutBlock)) {
        QByteArray broken = packet;
        broken[Wire::BootPacketSize - 1] = char(quint8(broken.at(Wire::BootPacketSize - 1)) ^ 0x5A);
        // The damaged packet goes out ahead of the good one, not in its place.
        answer.packets << broken;
    }
    answer.packets << packet;
}

BootLoaderEngine::Answer BootLoaderEngine::handle(const BootSetup &boot, const QByteArray &packet,
                                                  TimePoint at, ReceivedMessage *record)
{
    const int blockSize = boot.blockSize;
    // Low byte first; the lower 12 bits hold the index and the upper four the size code: 0x1005 is
    // block 5 with size code 1.
    const int field = quint8(packet.at(2)) | (quint8(packet.at(3)) << 8);
    const int index = field & 0x0FFF;
    const int sizeCode = field >> 12;
    const quint16 crc
        = quint16(quint8(packet.at(4 + blockSize)) | (quint8(packet.at(5 + blockSize)) << 8));
    // The CRC covers the type byte, the two field bytes and the data, but not the start byte.
    const bool intact = Wire::bootCrc(packet.mid(1, 3 + blockSize)) == crc;

    record->kind = ReceivedMessage::BlockPacket;
    record->command = Wire::BlockPacketType;
    record->payload = packet.mid(4, blockSize);
    record->blockIndex = index;
    record->sizeCode = sizeCode;
    record->intact = intact;

    Answer answer;
    const int blockCount = boot.blockCount;
    if (!intact || sizeCode != Wire::sizeCodeFor(blockSize) || index > expectedBlock
        || expectedBlock >= blockCount) {
        // A damaged or unexpected block: ask again for the one that is due.
        say(answer, boot, Wire::BootKind::Request, expectedBlock, expectedBlock, at);
        return answer;
    }
    if (index < expectedBlock) {
        // The acknowledgement went astray and the block came again: acknowledge it once more.
        say(answer, boot, Wire::BootKind::Accepted, index, index, at);
        return answer;
    }
    if (fires(BootFault::Abort, index)) {
        say(answer, boot, Wire::BootKind::Abort, index, index, at);
        answer.next = Next::BootOld;
        return answer;
    }
    // The block is not taken and expectedBlock stays, so the same block is handled as the due one
    // when it comes again.
    if (fires(BootFault::WrongAckIndex, index)) {
        say(answer, boot, Wire::BootKind::Accepted, (index + 1) & 0x0FFF, index, at);
        return answer;
    }
    ++accepted;
    partial = true;
    if (index == 0)
        markedVersion = FirmwareImage::versionMarkedIn(record->payload);
    say(answer, boot, Wire::BootKind::Accepted, index, index, at);
    expectedBlock = index + 1;
    if (fires(BootFault::RequestPastEnd, index)) {
        // With expectedBlock at the block count, each later packet meets the first refusal above
        // and the transfer cannot complete.
        expectedBlock = blockCount;
        say(answer, boot, Wire::BootKind::Request, blockCount, blockCount, at);
        return answer;
    }
    if (expectedBlock < blockCount) {
        say(answer, boot, Wire::BootKind::Request, expectedBlock, expectedBlock, at);
        return answer;
    }
    ++flashes;
    partial = false;
    answer.next = Next::BootNew;
    return answer;
}

void BootLoaderEngine::setFault(BootFault newFault, int newBlock, int newTimes)
{
    // A count of 0 switches the fault off whatever kind was passed.
    fault = newTimes == 0 ? BootFault::None : newFault;
    block = newBlock;
    times = newTimes;
}

bool BootLoaderEngine::fires(BootFault which, int aboutBlock)
{
    if (fault != which || block != aboutBlock || times == 0)
        return false;
    // >0 fires that many more times, -1 for ever.
    if (times > 0 && --times == 0)
        fault = BootFault::None;
    return true;
}

} // namespace Sim
