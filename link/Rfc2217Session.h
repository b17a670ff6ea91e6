#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

struct telnet_t;
union telnet_event_t;

// The client's side of a telnet connection with the COM-PORT-OPTION (RFC 2217) to a serial device
// server, without any I/O: bytes from the server go in through received(), line bytes come out
// through takeData(), and everything for the server (escaped line bytes, negotiations, line
// settings) through takeOutgoing(). The telnet protocol itself (option negotiation, IAC escaping,
// subnegotiations) is the libtelnet library's; the COM-PORT-OPTION's commands are this class'.
//
// A server is trusted with nothing: the bytes are looked at before the library sees them, and a
// server that starts compression (never agreed to: the library would inflate whatever follows),
// sends a subnegotiation longer than SubnegotiationLimit or more than NegotiationLimit option
// negotiations has failed the session, with failureReason() telling why; nothing it sends after
// that is taken.
class Rfc2217Session
{
public:
    static constexpr unsigned char ComPortOption = 44;
    static constexpr qint32 NoConfirmation = -1;
    // The COM-PORT-OPTION's longest subnegotiation is a signature text; a server's other options
    // are refused and say little.
    static constexpr int SubnegotiationLimit = 1024;
    // A server offers and answers a few options once; more is a negotiation without end.
    static constexpr int NegotiationLimit = 100;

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
    // The telnet stream from the server was broken beyond repair, or the server broke a bound.
    bool hasFailed() const { return failed; }
    // Why, in the user's words.
    QString failureReason() const { return reason; }

private:
    enum class Scan { Data, Command, Option, SubOption, SubData, SubCommand };

    static void onEvent(telnet_t *telnet, telnet_event_t *event, void *self);
    void handle(const telnet_event_t &event);
    void comPortCommand(unsigned char command, const QByteArray &value);
    // How many of the bytes may reach the library; fails the session at the first that may not.
    int acceptable(const char *bytes, int size);
    void fail(const QString &why);

    telnet_t *telnet = nullptr;
    QByteArray outgoing;
    QByteArray data;
    bool accepted = false;
    qint32 confirmed = NoConfirmation;
    bool failed = false;
    QString reason;
    Scan scan = Scan::Data;
    int subnegotiationSize = 0;
    int negotiations = 0;
};
