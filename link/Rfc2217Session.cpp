/*
 * Runs libtelnet as a pure protocol engine: its callback sorts what the library produces into line
 * bytes and bytes for the server, two buffers that the caller empties with the take methods. Input
 * from the server first passes a small scanner that follows the telnet command structure, and only
 * the part it accepts reaches the library. Offers, line settings and outgoing data are encoded by
 * library calls that queue their result through the same callback, so nothing leaves until
 * takeOutgoing() is called.
 */
#include "Rfc2217Session.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QtEndian>
#include <libtelnet.h>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Rfc2217Session", text);
}

// Both said from more than one place.
const char *const CompressionStarted
    = QT_TRANSLATE_NOOP("Rfc2217Session", "сервер включил сжатие, которое не было согласовано");
const char *const ProtocolBroken
    = QT_TRANSLATE_NOOP("Rfc2217Session", "сервер нарушил протокол telnet");

constexpr unsigned char Iac = 255;
constexpr unsigned char Sb = 250;
constexpr unsigned char Se = 240;
// WILL, WONT, DO and DONT have consecutive codes, 251 to 254, so the scanner tests for them as a
// range with these two ends.
constexpr unsigned char Will = 251;
constexpr unsigned char Dont = 254;
// Both versions of the compression option: the library inflates after either's subnegotiation.
constexpr unsigned char Compress1 = 85;
constexpr unsigned char Compress2 = 86;

// COM-PORT-OPTION commands from the client; the server answers each with the command + 100.
enum ComPortCommand : unsigned char {
    SetBaudRate = 1,
    SetDataSize = 2,
    SetParity = 3,
    SetStopSize = 4,
    SetControl = 5,
    PurgeData = 12,
};
constexpr unsigned char ServerOffset = 100;
constexpr unsigned char DataBits8 = 8;
constexpr unsigned char ParityNone = 1;
constexpr unsigned char StopBits1 = 1;
constexpr unsigned char NoFlowControl = 1;
constexpr unsigned char DtrOn = 8;
constexpr unsigned char RtsOn = 11;
constexpr unsigned char PurgeBoth = 3;

// What the program agrees to: binary transmission both ways (so bytes pass untouched apart from the
// IAC doubling), suppressed go-ahead, and the COM-PORT-OPTION on its side. Everything else is
// refused by the library.
const telnet_telopt_t Options[] = {
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {Rfc2217Session::ComPortOption, TELNET_WILL, TELNET_DONT},
    {-1, 0, 0},
};

} // namespace

Rfc2217Session::Rfc2217Session()
    : telnet(telnet_init(Options, &Rfc2217Session::onEvent, 0, this))
{ }

Rfc2217Session::~Rfc2217Session()
{
    if (telnet)
        telnet_free(telnet);
}

// The library calls a plain function, so the object comes back through the user pointer given to
// telnet_init(). That pointer is `this`, so a session must stay at one address for its whole life.
void Rfc2217Session::onEvent(telnet_t *, telnet_event_t *event, void *self)
{
    static_cast<Rfc2217Session *>(self)->handle(*event);
}

void Rfc2217Session::handle(const telnet_event_t &event)
{
    switch (event.type) {
    case TELNET_EV_DATA:
        data.append(event.data.buffer, int(event.data.size));
        break;
    case TELNET_EV_SEND:
        outgoing.append(event.data.buffer, int(event.data.size));
        break;
    case TELNET_EV_DO:
        if (event.neg.telopt == ComPortOption)
            accepted = true;
        break;
    case TELNET_EV_DONT:
        if (event.neg.telopt == ComPortOption)
            accepted = false;
        break;
    // The first byte is the command and the rest its value; the size check keeps an empty
    // subnegotiation from being read.
    case TELNET_EV_SUBNEGOTIATION:
        if (event.sub.telopt == ComPortOption && event.sub.size >= 1)
            comPortCommand(quint8(event.sub.buffer[0]),
                           QByteArray(event.sub.buffer + 1, int(event.sub.size) - 1));
        break;
    case TELNET_EV_COMPRESS:
        // Never reached: the subnegotiation that starts it is refused before the library sees it.
        fail(tr(CompressionStarted));
        break;
    case TELNET_EV_ERROR:
        fail(tr(ProtocolBroken));
        break;
    default:
        break;
    }
}

// Only the answer about speed is kept; those about data size, parity, stop bits and control change
// nothing. Command 101 with the bytes 00 00 4B 00 confirms 19200, and a value that is not four
// bytes long is ignored.
void Rfc2217Session::comPortCommand(unsigned char command, const QByteArray &value)
{
    if (command == SetBaudRate + ServerOffset && value.size() == 4)
        confirmed = qint32(qFromBigEndian<quint32>(value.constData()));
}

void Rfc2217Session::start()
{
    telnet_negotiate(telnet, TELNET_WILL, ComPortOption);
    telnet_negotiate(telnet, TELNET_WILL, TELNET_TELOPT_BINARY);
    telnet_negotiate(telnet, TELNET_DO, TELNET_TELOPT_BINARY);
}

void Rfc2217Session::fail(const QString &why)
{
    // The first reason stays, since later failures may only follow from it.
    if (!failed)
        reason = why;
    failed = true;
}

// The state is kept in members because a read can end inside a command: after a trailing IAC the
// next call begins in Scan::Command. The result is the index of the refused byte, so what came
// before it is still processed. For IAC SB 86 that is 2: the library gets the opening but not the
// option.
int Rfc2217Session::acceptable(const char *bytes, int size)
{
    for (int i = 0; i < size; ++i) {
        const auto byte = quint8(bytes[i]);
        switch (scan) {
        case Scan::Data:
            if (byte == Iac)
                scan = Scan::Command;
            break;
        case Scan::Command:
            if (byte == Sb)
                scan = Scan::SubOption;
            else if (byte >= Will && byte <= Dont)
                scan = Scan::Option;
            else
                scan = Scan::Data;
            break;
        case Scan::Option:
            scan = Scan::Data;
            // Counted over the whole session and never reset: the 100th command passes, the 101st
            // fails at its option byte.
            if (++negotiations > NegotiationLimit) {
                fail(tr("сервер ведёт согласование параметров без конца (больше %1 команд)")
                         .arg(NegotiationLimit));
                return i;
            }
            break;
        case Scan::SubOption:
            if (byte == Compress1 || byte == Compress2) {
                fail(tr(CompressionStarted));
                return i;
            }
            subnegotiationSize = 0;
            scan = Scan::SubData;
            break;
        case Scan::SubData:
            if (byte == Iac) {
                scan = Scan::SubCommand;
                break;
            }
            // 1024 bytes pass and the next one fails, even if they are spread over many reads. A
            // doubled IAC goes through SubCommand and is not counted.
            if (++subnegotiationSize > SubnegotiationLimit) {
                fail(tr("сервер прислал подсогласование длиннее %1 байт").arg(SubnegotiationLimit));
                return i;
            }
            break;
        case Scan::SubCommand:
            // A doubled IAC is data of the subnegotiation; anything else ends it.
            if (byte == Iac)
                scan = Scan::SubData;
            else if (byte == Se)
                scan = Scan::Data;
            else
                scan = byte == Sb ? Scan::SubOption
                                  : (byte >= Will && byte <= Dont ? Scan::Option : Scan::Data);
            break;
        }
    }
    return size;
}

void Rfc2217Session::received(const char *bytes, int size)
{
    if (failed)
        return;
    const int taken = acceptable(bytes, size);
    if (taken > 0)
        telnet_recv(telnet, bytes, size_t(taken));
}

void Rfc2217Session::sendData(const char *bytes, int size)
{
    telnet_send(telnet, bytes, size_t(size));
}

void Rfc2217Session::requestLine(qint32 baud)
{
    confirmed = NoConfirmation;
    // The command byte is followed by the speed in network byte order: 38400 gives 01 00 00 96 00.
    // The library adds the framing around it.
    char speed[5] = {char(SetBaudRate)};
    qToBigEndian<quint32>(quint32(baud), speed + 1);
    telnet_subnegotiation(telnet, ComPortOption, speed, sizeof speed);
    const unsigned char settings[][2] = {
        {SetDataSize, DataBits8},    {SetParity, ParityNone}, {SetStopSize, StopBits1},
        {SetControl, NoFlowControl}, {SetControl, DtrOn},     {SetControl, RtsOn},
    };
    for (const auto &setting : settings)
        telnet_subnegotiation(telnet, ComPortOption, reinterpret_cast<const char *>(setting), 2);
}

void Rfc2217Session::purge()
{
    const char command[2] = {char(PurgeData), char(PurgeBoth)};
    telnet_subnegotiation(telnet, ComPortOption, command, sizeof command);
}

QByteArray Rfc2217Session::takeOutgoing()
{
    // Swapping with an empty array clears the member, so each byte is handed out once.
    QByteArray taken;
    taken.swap(outgoing);
    return taken;
}

QByteArray Rfc2217Session::takeData()
{
    QByteArray taken;
    taken.swap(data);
    return taken;
}
