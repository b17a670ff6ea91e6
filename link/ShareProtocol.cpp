/*
 * Builds and parses the length-prefixed messages between the monitor and its clients. Received
 * bytes enter a Reader through append(), and next() hands out one frame per call, so it is
 * repeated until it stops returning Taken. The first bad header stops the Reader for good.
 */
#include "ShareProtocol.h"

namespace ShareProtocol {

QByteArray frame(Type type, const QByteArray &payload)
{
    if (payload.size() > MaxPayload)
        return QByteArray();
    QByteArray bytes;
    bytes.reserve(HeaderSize + payload.size());
    bytes.append(char(type));
    // High byte first: a payload of 300 bytes gives 0x01, 0x2C, which next() joins again as 256 +
    // 44.
    bytes.append(char(quint8(payload.size() >> 8)));
    bytes.append(char(quint8(payload.size() & 0xFF)));
    bytes.append(payload);
    return bytes;
}

bool isClientType(quint8 type)
{
    // A range test: it relies on the client types being contiguous from Ports to Release.
    return type >= Ports && type <= Release;
}

bool isMonitorType(quint8 type)
{
    return type >= PortList && type <= Data;
}

bool lengthFits(quint8 type, int length)
{
    switch (type) {
    case Ports:
    case Lease:
    case Discard:
    case Release:
    case Leased:
        return length == 0;
    case Configure:
    case Done:
        return length == 1;
    case Attached:
        return length == 2;
    case Read:
        return length == 2;
    case Attach:
        return length >= 1 && length <= MaxNameBytes;
    case Exchange:
        return length >= MinExchange && length <= MaxExchange;
    case Write:
        return length >= 1 && length <= MaxPayload;
    default:
        return length <= MaxPayload;
    }
}

Reader::Reader(From from)
    : from(from)
{ }

void Reader::append(const QByteArray &bytes)
{
    if (!broken)
        buffer.append(bytes);
}

Reader::Result Reader::next(quint8 &type, QByteArray &payload)
{
    if (broken)
        return Malformed;
    if (buffer.size() < 1)
        return NeedMore;
    type = quint8(buffer.at(0));
    // The type is judged from its first byte: garbage ends the connection before its length is
    // waited for.
    if (from == From::Client ? !isClientType(type) : !isMonitorType(type)) {
        broken = true;
        buffer.clear();
        return Malformed;
    }
    if (buffer.size() < HeaderSize)
        return NeedMore;
    // Each byte goes through quint8 first: where char is signed, 0x90 would otherwise make the
    // length negative.
    const int length = (int(quint8(buffer.at(1))) << 8) | int(quint8(buffer.at(2)));
    if (!lengthFits(type, length)) {
        broken = true;
        buffer.clear();
        return Malformed;
    }
    // The header stays in the buffer and is parsed again on the next call; payload is still
    // untouched.
    if (buffer.size() < HeaderSize + length)
        return NeedMore;
    payload = buffer.mid(HeaderSize, length);
    buffer.remove(0, HeaderSize + length);
    return Taken;
}

} // namespace ShareProtocol
