// The boot loader's packet reader, driven the way a firmware update drives it: the packets arrive
// in pieces, and every packet among the buffered bytes is read before waiting for more. No valid
// packet is lost: the reader returns exactly the packets a scan of the whole input finds, where a
// start byte that does not begin a valid packet costs one byte, never the packet behind it.
//
// Input: control byte (low four bits: piece size; bit 4: fix the CRCs up), then the bytes that
// arrive.
#include "Commands.h"
#include "FrameFixup.h"
#include "InMemoryDevice.h"
#include "SerialLink.h"

#include <QtCore/QVector>
#include <QtCore/QtEndian>
#include <cstdlib>

namespace {

bool validAt(const QByteArray &stream, int at)
{
    const char *raw = stream.constData() + at;
    return quint8(raw[0]) == BootLoader::Start
        && SerialLink::bootCrc(raw + 1, 9) == qFromLittleEndian<quint16>(raw + 10);
}

// Where the valid packets of the whole input start, scanning byte by byte and stepping over each
// packet found.
QVector<qint64> packetStarts(const QByteArray &stream)
{
    QVector<qint64> starts;
    for (int at = 0; at + BootLoader::PacketSize <= stream.size();) {
        if (validAt(stream, at)) {
            starts.append(at);
            at += BootLoader::PacketSize;
        } else {
            ++at;
        }
    }
    return starts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const quint8 control = data[0];
    QByteArray stream(reinterpret_cast<const char *>(data + 1), int(size - 1));
    if (control & 0x10)
        fixBootPacketCrcs(stream);

    InMemoryDevice device;
    const int piece = pieceSizeOf(control) ? pieceSizeOf(control) : qMax(1, stream.size());
    qint64 fed = 0;
    qint64 taken = 0; // bytes the reader has consumed
    QVector<qint64> read; // where the packets the reader returned start
    for (int at = 0; at < stream.size(); at += piece) {
        const QByteArray bytes = stream.mid(at, piece);
        device.feed(bytes);
        fed += bytes.size();
        for (;;) {
            SerialLink::BootPacket packet;
            const auto outcome = SerialLink::readBootPacket(&device, packet);
            // Nothing is lost on the way from the line to the reader, and a packet is taken
            // whole: it is the twelve bytes just consumed.
            const qint64 now = fed - device.bytesAvailable();
            if (now < taken)
                std::abort();
            taken = now;
            if (outcome == SerialLink::BootRead::Failed)
                std::abort();
            if (outcome == SerialLink::BootRead::NeedMore) {
                if (device.bytesAvailable() >= BootLoader::PacketSize)
                    std::abort();
                break;
            }
            const char *raw = stream.constData() + taken - BootLoader::PacketSize;
            if (taken < BootLoader::PacketSize || quint8(raw[0]) != BootLoader::Start
                || packet.kind != quint8(raw[1])
                || packet.value != (qFromLittleEndian<quint16>(raw + 8) & BootLoader::IndexMask)
                || SerialLink::bootCrc(raw + 1, 9) != qFromLittleEndian<quint16>(raw + 10))
                std::abort();
            read.append(taken - BootLoader::PacketSize);
        }
    }
    if (read != packetStarts(stream))
        std::abort();
    return 0;
}
