// The reply reading of an exchange, driven the way an exchange drives it: the reply arrives in
// pieces, the reader looks at what is buffered after every piece, and the deadlines come between
// pieces.
//
// Input: expected command, expected data count (taken modulo 254), control byte (low four bits:
// piece size; bit 4: fix the checksums up; bit 5: a deadline expires after every piece, else only
// after the last), then the bytes that arrive.
#include "Commands.h"
#include "FrameFixup.h"
#include "InMemoryDevice.h"
#include "SerialLink.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr quint8 Canary = 0xCC;

// Takes every reply the buffered input holds, as repeated exchanges would.
void takeWhatIsBuffered(InMemoryDevice &device, quint8 command, quint8 *reply, int length)
{
    for (;;) {
        std::memset(reply, Canary, size_t(length));
        const qint64 before = device.bytesAvailable();
        if (!SerialLink::takeReply(&device, command, reply, length)) {
            // Waiting for more input never touches the caller's buffer.
            for (int i = 0; i < length; ++i) {
                if (reply[i] != Canary)
                    std::abort();
            }
            return;
        }
        // A reply taken consumed at least its own frame.
        if (before - device.bytesAvailable() < length + Frame::Overhead)
            std::abort();
    }
}

void deadline(InMemoryDevice &device, int length)
{
    const qint64 before = device.bytesAvailable();
    SerialLink::giveUpIncompleteForeignFrame(&device, length);
    // At most the start byte goes.
    if (before - device.bytesAvailable() > 1)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const quint8 command = data[0];
    const int length = data[1] % (Frame::MaxData + 1);
    const quint8 control = data[2];
    QByteArray stream(reinterpret_cast<const char *>(data + 3), int(size - 3));
    if (control & 0x10)
        fixFrameChecksums(stream);
    const bool deadlineAfterEveryPiece = control & 0x20;

    // Exactly the expected size, so that a copy past it is caught.
    const auto reply = std::make_unique<quint8[]>(size_t(length) + (length == 0));
    InMemoryDevice device;
    const int piece = pieceSizeOf(control) ? pieceSizeOf(control) : qMax(1, stream.size());
    for (int at = 0; at < stream.size(); at += piece) {
        device.feed(stream.mid(at, piece));
        takeWhatIsBuffered(device, command, reply.get(), length);
        if (deadlineAfterEveryPiece)
            deadline(device, length);
    }
    deadline(device, length);
    takeWhatIsBuffered(device, command, reply.get(), length);
    return 0;
}
