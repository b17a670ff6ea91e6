#pragma once

#include <QtGlobal>
#include <chrono>

class QSerialPort;

// Frames of the chassis' application protocol over an open port it does not own. Every call
// blocks; it is used only on the thread that owns the port. Failure is a false result.
class SerialLink
{
public:
    struct ReplyExpectation
    {
        void *buffer;
        qint32 length; // exact number of data bytes
        quint8 command;
    };

    using Timeout = std::chrono::milliseconds;
    static constexpr Timeout NoDeadline = Timeout::max();

    explicit SerialLink(QSerialPort *port);

    bool setupPort();
    bool setupBootPort();

    static quint8 checksum(quint8 command, const void *data, int length);

    bool send(quint8 command, const void *data = nullptr, int length = 0);
    bool exchange(quint8 command, const void *request, int requestLength, void *reply,
                  int replyLength, Timeout timeout);
    bool exchange(quint8 command, void *reply, int replyLength, Timeout timeout);
    bool exchangeForStatus(quint8 command, quint8 &status, const void *request, int requestLength,
                           Timeout timeout);
    bool readFrame(const ReplyExpectation &expectation);

private:
    bool configure(qint32 baudRate);
    bool writeFrame(quint8 command, const void *data, int length);
    bool takeReply(quint8 command, void *reply, int replyLength);
    void giveUpIncompleteForeignFrame(int replyLength);

    QSerialPort *port;
};
