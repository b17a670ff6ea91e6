// The device search's identification reader over input that arrives in pieces.
//
// Input: control byte (low four bits: piece size; bit 4: fix the checksums up), then the bytes
// that arrive.
#include "FrameFixup.h"
#include "IdentificationReader.h"
#include "InMemoryDevice.h"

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
    IdentificationReader reader(&device);
    const int piece = pieceSizeOf(control) ? pieceSizeOf(control) : qMax(1, stream.size());
    for (int at = 0; at < stream.size(); at += piece) {
        device.feed(stream.mid(at, piece));
        for (;;) {
            const qint64 before = device.bytesAvailable();
            auto type = SearchDevice::DeviceType(-1);
            const auto result = reader.read(type);
            const qint64 after = device.bytesAvailable();
            if (result == IdentificationReader::NeedMore) {
                // Waiting for more must leave the buffered part of a reply where it is.
                if (after != before)
                    std::abort();
                break;
            }
            // Anything else consumes input, or the search would loop without end.
            if (after >= before)
                std::abort();
            if (result == IdentificationReader::Accepted && type != SearchDevice::Tarsel
                && type != SearchDevice::TarselX)
                std::abort();
        }
    }
    return 0;
}
