/*
 * Puts the telnet session between the TCP connection and the port's reader: received bytes go
 * through decode(), written ones through encode(). The session only queues its output, so each
 * step that makes it produce something must be followed by flush() or takeOutgoing().
 */
#include "Rfc2217Transport.h"

#include "Commands.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtNetwork/QTcpSocket>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Rfc2217Transport", text);
}

} // namespace

bool Rfc2217Transport::start(PortProblem &)
{
    session.start();
    flush();
    return true;
}

void Rfc2217Transport::flush()
{
    sendToServer(session.takeOutgoing());
}

// Line bytes are delivered before the failure check, so those that preceded the fault still reach
// the reader.
void Rfc2217Transport::decode(const QByteArray &received)
{
    session.received(received.constData(), received.size());
    const QByteArray line = session.takeData();
    appendInput(line.constData(), line.size());
    if (session.hasFailed()) {
        dropServer(session.failureReason());
        return;
    }
    // Negotiation answers go out at once.
    flush();
}

// The result also carries anything still queued in the session, ahead of the new data and in its
// original order.
QByteArray Rfc2217Transport::encode(const char *data, qint64 size)
{
    session.sendData(data, int(size));
    return session.takeOutgoing();
}

bool Rfc2217Transport::configure(LineMode mode)
{
    const qint32 baud
        = mode == LineMode::BootLoader ? LinkTiming::BootLoaderBaud : LinkTiming::ApplicationBaud;
    const QDeadlineTimer deadline(LinkTiming::LineConfirmationMs, Qt::CoarseTimer);
    failure.clear();
    lineNotSet = false;
    // Asked for at once, right behind the offer of the option, without waiting for the server's
    // agreement: one round trip to the confirmation instead of two, so a far server is not
    // confirmed a window too late.
    session.requestLine(baud);
    flush();
    for (;;) {
        pump();
        if (session.hasFailed() || isGone())
            return false;
        // A different speed ends the wait at once: 19200 confirmed for a requested 38400 is a
        // refusal, not a reason to keep waiting.
        if (session.confirmedBaud() != Rfc2217Session::NoConfirmation) {
            if (session.confirmedBaud() == baud)
                return true;
            lineNotSet = true;
            failure
                = tr("сервер установил %1 бод вместо %2").arg(session.confirmedBaud()).arg(baud);
            return false;
        }
        // When input arrives just as the time runs out, the loop still pumps once more, so a
        // last-moment confirmation counts.
        if (deadline.hasExpired() || !waitForServer(int(deadline.remainingTime()))) {
            if (isGone())
                return false;
            if (deadline.hasExpired()) {
                lineNotSet = true;
                failure = session.comPortAccepted()
                    ? tr("сервер не подтвердил скорость %1 бод").arg(baud)
                    : tr("сервер не поддерживает RFC 2217 (COM-PORT-OPTION)");
                return false;
            }
        }
    }
}

void Rfc2217Transport::discard(bool output)
{
    TcpTransport::discard(output);
    // The purge covers both directions, so it is sent only when output may be dropped too.
    if (output && session.comPortAccepted()) {
        session.purge();
        flush();
    }
}

bool Rfc2217Transport::lostProblem(PortProblem &problem) const
{
    if (TcpTransport::lostProblem(problem))
        return true;
    if (failure.isEmpty())
        return false;
    problem
        = {address.name, lineNotSet ? PortProblem::LineNotSet : PortProblem::OtherError, failure};
    return true;
}
