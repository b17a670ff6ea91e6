#pragma once

#include <QtGlobal>
#include <chrono>

class QByteArray;
class QDeadlineTimer;
class QIODevice;
class Port;

// Frames of the chassis' application protocol, and the packets of its boot loader, over an open
// port it does not own. Every call blocks; it is used only on the thread that owns the port.
// Failure is a false result.
class SerialLink
{
public:
    using Timeout = std::chrono::milliseconds;
    static constexpr Timeout NoDeadline = Timeout::max();

    explicit SerialLink(Port *port);

    bool setupPort();
    bool setupBootPort();

    static quint8 checksum(quint8 command, const void *data, int length);

    bool send(quint8 command, const void *data = nullptr, int length = 0);
    bool exchange(quint8 command, const void *request, int requestLength, void *reply,
                  int replyLength, Timeout timeout);
    bool exchange(quint8 command, void *reply, int replyLength, Timeout timeout);
    bool exchangeForStatus(quint8 command, quint8 &status, const void *request, int requestLength,
                           Timeout timeout);
    // The reply reading of an exchange on any device's input (the link reads its port's), without
    // waiting: takes the first whole, valid frame of the command with exactly replyLength data
    // bytes into reply, dropping the frames before it; false when no such frame is buffered yet.
    static bool takeReply(QIODevice *device, quint8 command, void *reply, int replyLength);
    // At a deadline: an incomplete frame at the head of the input whose length is not the
    // expected reply's loses its start byte, so a damaged length byte cannot hold back the reply.
    static void giveUpIncompleteForeignFrame(QIODevice *device, int replyLength);

    // A valid 12-byte packet from the boot loader: its kind and the low 12 bits of its value.
    struct BootPacket
    {
        quint8 kind = 0;
        int value = 0;
    };

    // Reads the next packet with a valid start byte and CRC; bytes of damaged packets are
    // dropped and waiting goes on. False when the deadline expires or the device is gone.
    bool readBootPacket(const QDeadlineTimer &deadline, BootPacket &packet);
    enum class BootRead { Packet, NeedMore, Failed };
    // The same check on the bytes a device already holds, without waiting (the link reads its
    // port's): a packet, or fewer than a packet's bytes left (NeedMore), or a failed read.
    static BootRead readBootPacket(QIODevice *device, BootPacket &packet);
    // The index of the next block the boot loader asks for, or -1 when it asks for none in 5 s.
    int waitForBlockRequest();
    // Sends the block until the boot loader accepts it under its index; resends after any other
    // answer, for at most 5 s from the first transmission. An abort ends it at once.
    bool sendBlock(int index, quint8 sizeCode, const QByteArray &block);
    // CRC-16 (polynomial 0x1021, register from 0, message bits shifted in, no final XOR); pass
    // the previous result to continue over several pieces.
    static quint16 bootCrc(const void *data, int length, quint16 crc = 0);
    static QByteArray blockPacket(int index, quint8 sizeCode, const QByteArray &block);

private:
    bool writeFrame(quint8 command, const void *data, int length);

    Port *port;
};
