#include "SaveReplyReader.h"

#include "Commands.h"
#include "ConfigStatus.h"
#include "SerialLink.h"

#include <QtCore/QIODevice>

namespace Tarsel {

SaveReplyReader::SaveReplyReader(QIODevice *device)
    : device(device)
{ }

SaveReplyReader::Result SaveReplyReader::read(quint8 &status)
{
    if (device->bytesAvailable() < Frame::Overhead)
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
    if (!data.isEmpty())
        return Rejected;
    if (command != ConfigStatus::Done && command != ConfigStatus::DeviceCorruption)
        return Rejected;
    status = command;
    return Accepted;
}

} // namespace Tarsel
