/*
 * Sends a client's request and passes the raw reply back. run() gathers bytes in one buffer and
 * uses holdsWholeFrame() only to decide when to stop, so stray bytes around the frame reach the
 * client too. changesSettings() judges a request by its command byte alone, without the port.
 */
#include "ClientExchange.h"

#include "Commands.h"
#include "Port.h"
#include "PortWait.h"
#include "ShareProtocol.h"
#include "WholeFrameReader.h"

#include <QtCore/QBuffer>
#include <QtCore/QDeadlineTimer>

ClientExchange::ClientExchange(QByteArray request, QObject *parent)
    : Interfaces::Transaction(parent)
    , request(std::move(request))
{ }

bool ClientExchange::changesSettings(const QByteArray &request)
{
    if (request.size() < Frame::Overhead)
        return false;
    switch (quint8(request.at(2))) {
    case CmdSaveConfig:
    case CmdSetModuleConfig:
    case CmdSetControlModule:
    case CmdSetThresholds:
        return true;
    default:
        return false;
    }
}

bool ClientExchange::holdsWholeFrame(const QByteArray &received)
{
    // Parsing consumes the buffer, so it works on a copy and starts from the first byte on every
    // call; the caller's bytes stay complete for the reply.
    QByteArray copy = received;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    for (;;) {
        quint8 command = 0;
        QByteArray data;
        switch (WholeFrameReader::take(&buffer, Frame::Overhead, command, data)) {
        case WholeFrameReader::NeedMore:
            return false;
        case WholeFrameReader::Rejected:
            // A rejected frame does not end the search: a valid one may follow it in the same
            // bytes.
            continue;
        case WholeFrameReader::Taken:
            return true;
        }
    }
}

void ClientExchange::run(Port *port, CancelFlag cancelled)
{
    // What came after the last exchange gave up is nobody's answer to this request.
    port->discard();
    if (port->write(request) != request.size()
        || !port->waitForBytesWritten(LinkTiming::WriteTimeoutMs)) {
        Q_EMIT failure();
        return;
    }
    QByteArray received;
    const QDeadlineTimer deadline(LinkTiming::ReplyTimeoutMs, Qt::CoarseTimer);
    while (!holdsWholeFrame(received) && !deadline.hasExpired()) {
        if (!PortWait::forInput(port, int(deadline.remainingTime()))) {
            Q_EMIT failure();
            return;
        }
        // The client takes no more than a frame can carry.
        received += port->read(ShareProtocol::MaxPayload - received.size());
        // With the buffer full, the next read would ask for zero bytes.
        if (received.size() >= ShareProtocol::MaxPayload)
            break;
    }
    // A cancelled exchange emits neither answered() nor failure().
    if (*cancelled)
        return;
    Q_EMIT answered(received);
}
