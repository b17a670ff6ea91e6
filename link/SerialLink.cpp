#include "SerialLink.h"

#include "Commands.h"
#include "Port.h"
#include "PortWait.h"
#include "WholeFrameReader.h"

#include <QtCore/QByteArray>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QtEndian>
#include <climits>
#include <cstring>

namespace {

int remainingMsecs(const QDeadlineTimer &deadline)
{
    return int(qMin<qint64>(deadline.remainingTime(), INT_MAX));
}

QDeadlineTimer deadlineFor(SerialLink::Timeout timeout)
{
    if (timeout == SerialLink::NoDeadline)
        return QDeadlineTimer(QDeadlineTimer::Forever, Qt::CoarseTimer);
    return QDeadlineTimer(qint64(timeout.count()), Qt::CoarseTimer);
}

} // namespace

SerialLink::SerialLink(Port *port)
    : port(port)
{ }

bool SerialLink::setupPort()
{
    return port->configure(Port::LineMode::Application);
}

bool SerialLink::setupBootPort()
{
    return port->configure(Port::LineMode::BootLoader);
}

quint8 SerialLink::checksum(quint8 command, const void *data, int length)
{
    const auto *bytes = static_cast<const quint8 *>(data);
    unsigned sum = unsigned(length) + 2 + command;
    for (int i = 0; i < length; ++i)
        sum += bytes[i];
    return quint8(sum);
}

bool SerialLink::writeFrame(quint8 command, const void *data, int length)
{
    port->putChar(char(Frame::Start));
    port->putChar(char(quint8(length + 2)));
    port->putChar(char(command));
    if (length > 0)
        port->write(static_cast<const char *>(data), length);
    port->putChar(char(checksum(command, data, length)));
    return port->waitForBytesWritten(LinkTiming::WriteTimeoutMs);
}

bool SerialLink::send(quint8 command, const void *data, int length)
{
    return writeFrame(command, data, length);
}

bool SerialLink::exchange(quint8 command, const void *request, int requestLength, void *reply,
                          int replyLength, Timeout timeout)
{
    // A reply that came after its exchange gave up would otherwise be taken by the next exchange
    // of the same command and length: two quick module settings could report each other's
    // status. Only before the first transmission: a late answer to the first transmission is
    // still welcome after the second.
    port->discard();
    for (int attempt = 0; attempt < LinkTiming::MaxTransmissions; ++attempt) {
        if (!writeFrame(command, request, requestLength))
            return false;
        // The deadline is not restarted when a rejected frame is consumed: stale or foreign frames
        // cannot stretch the wait.
        const QDeadlineTimer deadline = deadlineFor(timeout);
        for (;;) {
            if (takeReply(port, command, reply, replyLength))
                return true;
            if (!PortWait::forInput(port, int(qMin<qint64>(deadline.remainingTime(), INT_MAX))))
                return false;
            if (deadline.hasExpired())
                break;
        }
        giveUpIncompleteForeignFrame(port, replyLength);
    }
    return false;
}

bool SerialLink::takeReply(QIODevice *device, quint8 command, void *reply, int replyLength)
{
    // Frames are taken only when buffered whole: read early, a long foreign frame arriving in
    // pieces leaves its tail behind, and a start byte inside that tail can make a false frame that
    // swallows the real reply.
    for (;;) {
        quint8 received = 0;
        QByteArray data;
        switch (WholeFrameReader::take(device, Frame::Overhead, received, data)) {
        case WholeFrameReader::NeedMore:
            return false;
        case WholeFrameReader::Rejected:
            continue;
        case WholeFrameReader::Taken:
            if (received != command || data.size() != replyLength)
                continue;
            std::memcpy(reply, data.constData(), size_t(data.size()));
            return true;
        }
    }
}

void SerialLink::giveUpIncompleteForeignFrame(QIODevice *device, int replyLength)
{
    // Whole frames are waited for, so a damaged length byte at the head of the input would hold
    // the reply to the next transmission inside a frame that never ends. A frame of the expected
    // length is kept: it may be the late reply to the first transmission.
    const QByteArray head = device->peek(2);
    if (head.size() == 2 && quint8(head.at(0)) == Frame::Start
        && quint8(head.at(1)) != quint8(replyLength + 2))
        device->skip(1);
}

bool SerialLink::exchange(quint8 command, void *reply, int replyLength, Timeout timeout)
{
    return exchange(command, nullptr, 0, reply, replyLength, timeout);
}

bool SerialLink::exchangeForStatus(quint8 command, quint8 &status, const void *request,
                                   int requestLength, Timeout timeout)
{
    return exchange(command, request, requestLength, &status, 1, timeout);
}

bool SerialLink::readBootPacket(const QDeadlineTimer &deadline, BootPacket &packet)
{
    for (;;) {
        switch (readBootPacket(port, packet)) {
        case BootRead::Packet:
            return true;
        case BootRead::Failed:
            return false;
        case BootRead::NeedMore:
            break;
        }
        if (deadline.hasExpired() || !PortWait::forInput(port, remainingMsecs(deadline)))
            return false;
    }
}

SerialLink::BootRead SerialLink::readBootPacket(QIODevice *device, BootPacket &packet)
{
    while (device->bytesAvailable() >= BootLoader::PacketSize) {
        // A candidate is only looked at, and dropped one byte at a time: a start byte of noise
        // (or a damaged packet) may hide the real start among the next eleven bytes, and reading
        // them away would lose the packet behind it.
        const QByteArray candidate = device->peek(BootLoader::PacketSize);
        if (candidate.size() != BootLoader::PacketSize)
            return BootRead::Failed;
        const char *body = candidate.constData() + 1;
        if (quint8(candidate.at(0)) != BootLoader::Start
            || bootCrc(body, 9) != qFromLittleEndian<quint16>(body + 9)) {
            if (device->skip(1) != 1)
                return BootRead::Failed;
            continue;
        }
        if (device->skip(BootLoader::PacketSize) != BootLoader::PacketSize)
            return BootRead::Failed;
        packet.kind = quint8(body[0]);
        packet.value = qFromLittleEndian<quint16>(body + 7) & BootLoader::IndexMask;
        return BootRead::Packet;
    }
    return BootRead::NeedMore;
}

int SerialLink::waitForBlockRequest()
{
    const QDeadlineTimer deadline(BootLoader::RequestTimeoutMs, Qt::CoarseTimer);
    BootPacket packet;
    while (readBootPacket(deadline, packet)) {
        if (packet.kind == BootLoader::KindRequest)
            return packet.value;
    }
    return -1;
}

bool SerialLink::sendBlock(int index, quint8 sizeCode, const QByteArray &block)
{
    const QByteArray bytes = blockPacket(index, sizeCode, block);
    // Resends do not extend the time a block has to be accepted in.
    const QDeadlineTimer deadline(BootLoader::AcceptTimeoutMs, Qt::CoarseTimer);
    for (;;) {
        if (port->write(bytes) != bytes.size()
            || !port->waitForBytesWritten(BootLoader::BlockWriteTimeoutMs))
            return false;
        BootPacket answer;
        if (!readBootPacket(deadline, answer))
            return false;
        if (answer.kind == BootLoader::KindAccepted && answer.value == index)
            return true;
        if (answer.kind == BootLoader::KindAbort)
            return false;
    }
}

quint16 SerialLink::bootCrc(const void *data, int length, quint16 crc)
{
    const auto *bytes = static_cast<const quint8 *>(data);
    unsigned reg = crc;
    for (int i = 0; i < length; ++i) {
        for (int bit = 7; bit >= 0; --bit) {
            const bool top = reg & 0x8000;
            reg = ((reg << 1) | ((bytes[i] >> bit) & 1)) & 0xFFFF;
            if (top)
                reg ^= 0x1021;
        }
    }
    return quint16(reg);
}

QByteArray SerialLink::blockPacket(int index, quint8 sizeCode, const QByteArray &block)
{
    QByteArray packet;
    packet.reserve(block.size() + BootLoader::BlockOverhead);
    packet.append(char(BootLoader::Start));
    packet.append(char(BootLoader::BlockPacketType));
    const quint16 field = quint16((index & BootLoader::IndexMask) | (sizeCode << 12));
    packet.append(char(field & 0xFF)).append(char(field >> 8));
    packet.append(block);
    const quint16 crc = bootCrc(packet.constData() + 1, packet.size() - 1);
    packet.append(char(crc & 0xFF)).append(char(crc >> 8));
    return packet;
}
