#pragma once

#include <QtCore/QByteArray>
#include <QtGlobal>

// The messages between the monitor and the programs that reach its chassis through it (the
// window, tarselctl), over the monitor's local endpoint. Every message is one frame: a type byte, a
// payload length (two bytes, big-endian) and the payload. A client's exchange is one Exchange frame
// (a whole request of the chassis' protocol) answered by one Reply frame (what the chassis sent
// back up to its first whole frame, or nothing). A lease gives the client the line for a sequence
// that must own it; until it releases, its frames are carried to the port as they are.
namespace ShareProtocol {

enum Type : quint8 {
    // Client to monitor.
    Ports = 0x01, // which ports the monitor serves
    Attach = 0x02, // payload: the port's name as the client knows it
    Exchange = 0x03, // payload: one request frame of the chassis' protocol
    Lease = 0x04, // take the line
    Configure = 0x05, // leased: payload one byte, 0 application or 1 boot loader line settings
    Write = 0x06, // leased: payload the bytes to send
    Read = 0x07, // leased: payload the wait in ms (two bytes, big-endian)
    Discard = 0x08, // leased: drop what the port received
    Release = 0x09, // give the line back
    // Monitor to client.
    PortList = 0x81, // payload: one line per port, "name\tlocation" (UTF-8)
    Attached = 0x82, // payload: served (1 or 0), and 1 when the line's speed can be switched
    Reply = 0x83, // payload: what the chassis answered an Exchange
    Leased = 0x84, // the line is the client's
    Done = 0x85, // payload: one byte, 1 when a leased Configure, Write, Discard or Release worked
    Data = 0x86, // payload: what a leased Read received
};

// The longest payload either side accepts: more than any frame of the chassis' protocol (257
// bytes) or packet of its boot loader (a block and 6 bytes), far less than a client could use to
// make the monitor hold memory.
constexpr int MaxPayload = 4096;
constexpr int HeaderSize = 3;
// An Exchange carries one frame of the chassis' protocol: start, length, command, data, checksum.
constexpr int MinExchange = 4;
constexpr int MaxExchange = 259;
constexpr int MaxNameBytes = 1024;
// The longest a leased Read may wait; a longer wait is cut to it.
constexpr int MaxReadWaitMs = 30000;
// A lease whose client sends nothing for this long is ended: longer than any wait of the chassis'
// protocols (a boot loader's block write, 30 s), so only a client that hangs loses the line.
constexpr int LeaseSilenceMs = 40000;

// One whole frame; an empty array when the payload is too long to be sent.
QByteArray frame(Type type, const QByteArray &payload = QByteArray());
bool isClientType(quint8 type);
// Whether a payload of `length` bytes is one that a message of `type` can carry: a frame of a
// wrong length is refused at its header.
bool lengthFits(quint8 type, int length);
bool isMonitorType(quint8 type);

// Takes frames out of the bytes received, in pieces however they come. A frame of a type the reader
// does not accept or with a payload of a length its type cannot carry is an error: the connection
// must end, since nothing after it can be trusted to start a frame.
class Reader
{
public:
    enum Result { NeedMore, Taken, Malformed };
    enum class From { Client, Monitor };

    explicit Reader(From from);

    // Appends received bytes (nothing more once the reader found an error).
    void append(const QByteArray &bytes);
    Result next(quint8 &type, QByteArray &payload);
    int buffered() const { return int(buffer.size()); }

private:
    From from;
    QByteArray buffer;
    bool broken = false;
};

} // namespace ShareProtocol
