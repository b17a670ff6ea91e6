// The link's frame reader, driven the way an exchange drives it: the reply arrives in pieces, and
// a frame is read whenever at least the expected reply's size is buffered.
//
// Input: expected command, expected data count (taken modulo 254), control byte (low four bits:
// piece size; bit 4: fix the checksums up), then the bytes that arrive.
#include "Commands.h"
#include "FrameFixup.h"
#include "InMemoryDevice.h"
#include "SerialLink.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr quint8 Canary = 0xCC;

void readWhatIsBuffered(InMemoryDevice &device, const SerialLink::ReplyExpectation &expectation)
{
    auto *reply = static_cast<quint8 *>(expectation.buffer);
    while (device.bytesAvailable() >= expectation.length + Frame::Overhead) {
        std::memset(reply, Canary, size_t(expectation.length));
        const qint64 before = device.bytesAvailable();
        const bool accepted = SerialLink::readFrame(&device, expectation);
        // Every attempt consumes input, or the exchange would loop without end.
        if (device.bytesAvailable() >= before)
            std::abort();
        // A rejected frame never touches the caller's buffer.
        if (!accepted) {
            for (int i = 0; i < expectation.length; ++i) {
                if (reply[i] != Canary)
                    std::abort();
            }
        }
    }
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

    // Exactly the expected size, so that a copy past it is caught.
    const auto reply = std::make_unique<quint8[]>(size_t(length) + (length == 0));
    const SerialLink::ReplyExpectation expectation {reply.get(), length, command};
    InMemoryDevice device;
    const int piece = pieceSizeOf(control) ? pieceSizeOf(control) : qMax(1, stream.size());
    for (int at = 0; at < stream.size(); at += piece) {
        device.feed(stream.mid(at, piece));
        readWhatIsBuffered(device, expectation);
    }
    return 0;
}
