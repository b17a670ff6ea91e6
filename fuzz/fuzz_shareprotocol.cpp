// The monitor endpoint's frame reader, fed as a socket feeds it: in pieces, frames taken after
// every piece. Whatever a client sends, a frame taken is one the sender could have framed, the
// reader never holds more than a frame and a piece, and once it refused it stays refused.
//
// Input: control byte (low four bits: piece size; bit 4: read as the program reads the monitor's
// frames, else as the monitor reads a client's), then the bytes that arrive.
#include "FrameFixup.h"
#include "ShareProtocol.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const quint8 control = data[0];
    const auto from = control & 0x10 ? ShareProtocol::Reader::From::Monitor
                                     : ShareProtocol::Reader::From::Client;
    const QByteArray stream(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const int piece = pieceSizeOf(control) ? pieceSizeOf(control) : qMax(1, stream.size());
    ShareProtocol::Reader reader(from);
    QByteArray taken;
    bool refused = false;
    for (int at = 0; at < stream.size(); at += piece) {
        reader.append(stream.mid(at, piece));
        for (;;) {
            quint8 type = 0;
            QByteArray payload;
            const auto result = reader.next(type, payload);
            if (result == ShareProtocol::Reader::NeedMore)
                break;
            if (result == ShareProtocol::Reader::Malformed) {
                refused = true;
                if (reader.buffered() != 0)
                    std::abort();
                break;
            }
            if (refused)
                std::abort(); // nothing is taken after a refusal
            const bool ours = from == ShareProtocol::Reader::From::Client
                ? ShareProtocol::isClientType(type)
                : ShareProtocol::isMonitorType(type);
            if (!ours || !ShareProtocol::lengthFits(type, payload.size()))
                std::abort();
            taken += ShareProtocol::frame(ShareProtocol::Type(type), payload);
        }
        if (reader.buffered() > ShareProtocol::HeaderSize + ShareProtocol::MaxPayload + piece)
            std::abort();
    }
    // What was taken is exactly the start of what arrived.
    if (!stream.startsWith(taken))
        std::abort();
    return 0;
}
