#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

struct telnet_t;
union telnet_event_t;

// The client's side of a telnet connection with the COM-PORT-OPTION (RFC 2217) to a serial device
// server, without any I/O: bytes from the server go in through received(), line bytes come out
// through takeData(), and everything for the server (escaped line bytes, negotiations, line
// settings) through takeOutgoing(). The telnet protocol itself (option negotiation, IAC escaping,
// subnegotiations) is the libtelnet library's; the COM-PORT-OPTION's commands are this class'.
class Rfc2217Session
{
public:
    static constexpr unsigned char ComPortOption = 44;
    static constexpr qint32 NoConfirmation = -1;

    Rfc2217Session();
    ~Rfc2217Session();
    Rfc2217Session(const Rfc2217Session &) = delete;
    Rfc2217Session &operator=(const Rfc2217Session &) = delete;

    // Offers the COM-PORT-OPTION and binary transmission both ways.
    void start();
    void received(const char *data, int size);
    void sendData(const char *data, int size);
    // Asks for `baud`, 8 data bits, no parity, one stop bit, no flow control, DTR and RTS on. The
    // confirmation of an earlier request no longer counts.
    void requestLine(qint32 baud);
    // Asks the server to drop what its buffers hold in both directions.
    void purge();

    QByteArray takeOutgoing();
    QByteArray takeData();
    // The server agreed to the COM-PORT-OPTION. A server that refuses it answers our offer and the
    // option simply stays off: the library reports no change of an option that never was on.
    bool comPortAccepted() const { return accepted; }
    // The speed the server reported after the last requestLine(), or NoConfirmation.
    qint32 confirmedBaud() const { return confirmed; }
    // The telnet stream from the server was broken beyond repair.
    bool hasFailed() const { return failed; }

private:
    static void onEvent(telnet_t *telnet, telnet_event_t *event, void *self);
    void handle(const telnet_event_t &event);
    void comPortCommand(unsigned char command, const QByteArray &value);

    telnet_t *telnet = nullptr;
    QByteArray outgoing;
    QByteArray data;
    bool accepted = false;
    qint32 confirmed = NoConfirmation;
    bool failed = false;
};
