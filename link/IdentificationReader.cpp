/*
 * Tells the two chassis models apart by the length of the reply's data, and for the longer reply
 * by its contents too. `type` is written only when the result is Accepted.
 */
#include "IdentificationReader.h"

#include "Commands.h"
#include "WholeFrameReader.h"

#include <QtCore/QIODevice>

namespace {

// The smallest identification reply, a Tarsel's: start, length, command, 2 data bytes, checksum.
constexpr int MinimumReply = 6;
constexpr int TarselSerialBytes = 2;
constexpr int TarselXInfoBytes = 10;

bool isTarselXHardware(const QByteArray &data)
{
    const auto byte = [&data](int i) { return quint8(data.at(i)); };
    // Bytes 6 and 7 form a little-endian number, so 05 00 reads as 5. The caller checks the size
    // first, because at(9) needs ten bytes.
    return (byte(6) | byte(7) << 8) == 5 && byte(8) == 1 && byte(9) == 0;
}

} // namespace

IdentificationReader::IdentificationReader(QIODevice *device)
    : device(device)
{ }

IdentificationReader::Result IdentificationReader::read(SearchDevice::DeviceType &type)
{
    quint8 command = 0;
    QByteArray data;
    switch (WholeFrameReader::take(device, MinimumReply, command, data)) {
    case WholeFrameReader::NeedMore:
        return NeedMore;
    case WholeFrameReader::Rejected:
        return Rejected;
    case WholeFrameReader::Taken:
        break;
    }
    if (command != CmdIdentify)
        return Rejected;
    if (data.size() == TarselSerialBytes) {
        type = SearchDevice::Tarsel;
        return Accepted;
    }
    // The order matters: the size test guards the indexing.
    if (data.size() == TarselXInfoBytes && isTarselXHardware(data)) {
        type = SearchDevice::TarselX;
        return Accepted;
    }
    return Rejected;
}
