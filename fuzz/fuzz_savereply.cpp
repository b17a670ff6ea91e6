// The Tarsel's save-answer reader over input that arrives in pieces.
//
// Input: control byte (low four bits: piece size; bit 4: fix the checksums up), then the bytes
// that arrive.
#include "ConfigStatus.h"
#include "FrameFixup.h"
#include "InMemoryDevice.h"
#include "tarsel/SaveReplyReader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const quint8 control = data[0];
    QByteArray stream(reinterpret_cast<const char *>(data + 1), int(size - 1));
    if (control & 0x10)
        fixFrameChecksums(stream);

    InMemoryDevice device;
    Tarsel::SaveReplyReader reader(&device);
    const int piece = pieceSizeOf(control) ? pieceSizeOf(control) : qMax(1, stream.size());
    for (int at = 0; at < stream.size(); at += piece) {
        device.feed(stream.mid(at, piece));
        for (;;) {
            const qint64 before = device.bytesAvailable();
            quint8 status = 0xEE;
            const auto result = reader.read(status);
            const qint64 after = device.bytesAvailable();
            if (result == Tarsel::SaveReplyReader::NeedMore) {
                if (after != before)
                    std::abort();
                break;
            }
            if (after >= before)
                std::abort();
            if (result == Tarsel::SaveReplyReader::Accepted && status != ConfigStatus::Done
                && status != ConfigStatus::DeviceCorruption)
                std::abort();
        }
    }
    return 0;
}
