#include "IdentificationReader.h"

#include "Commands.h"
#include "SerialLink.h"

#include <QtCore/QIODevice>

namespace {

// The smallest identification reply, a Tarsel's: start, length, command, 2 data bytes, checksum.
constexpr int MinimumReply = 6;
constexpr int TarselSerialBytes = 2;
constexpr int TarselXInfoBytes = 10;

bool isTarselXHardware(const QByteArray &data)
{
    const auto byte = [&data](int i) { return quint8(data.at(i)); };
    return (byte(6) | byte(7) << 8) == 5 && byte(8) == 1 && byte(9) == 0;
}

} // namespace

IdentificationReader::IdentificationReader(QIODevice *device)
    : device(device)
{ }

IdentificationReader::Result IdentificationReader::read(SearchDevice::DeviceType &type)
{
    if (device->bytesAvailable() < MinimumReply)
        return NeedMore;
    const QByteArray head = device->peek(2);
    if (quint8(head.at(0)) != Frame::Start) {
        device->skip(1);
        return Rejected;
    }
    const int length = quint8(head.at(1));
    if (length < 2) {
        device->skip(2);
        return Rejected;
    }
    if (device->bytesAvailable() < length + 2)
        return NeedMore;

    const QByteArray frame = device->read(length + 2);
    const quint8 command = quint8(frame.at(2));
    const QByteArray data = frame.mid(3, length - 2);
    if (quint8(frame.back()) != SerialLink::checksum(command, data.constData(), data.size()))
        return Rejected;
    if (command != CmdIdentify)
        return Rejected;
    if (data.size() == TarselSerialBytes) {
        type = SearchDevice::Tarsel;
        return Accepted;
    }
    if (data.size() == TarselXInfoBytes && isTarselXHardware(data)) {
        type = SearchDevice::TarselX;
        return Accepted;
    }
    return Rejected;
}
