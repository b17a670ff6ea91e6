/*
 * Peeks at the start and length bytes so an incomplete frame stays in the buffer, and consumes
 * input only to drop bad bytes or take a whole frame.
 */
#include "WholeFrameReader.h"

#include "Commands.h"
#include "SerialLink.h"

#include <QtCore/QIODevice>

WholeFrameReader::Result WholeFrameReader::take(QIODevice *device, int minimumBytes,
                                                quint8 &command, QByteArray &data)
{
    if (device->bytesAvailable() < minimumBytes)
        return NeedMore;
    const QByteArray head = device->peek(2);
    if (quint8(head.at(0)) != Frame::Start) {
        // Only one byte goes, so the next call can find a start byte right behind it.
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
    // The length counts command, data and checksum: length 5 means 7 bytes read and 3 data bytes.
    command = quint8(frame.at(2));
    data = frame.mid(3, length - 2);
    if (quint8(frame.back()) != SerialLink::checksum(command, data.constData(), data.size()))
        return Rejected;
    return Taken;
}
