/*
 * Carries a port's bytes to and from a monitor as ShareProtocol frames over a local socket.
 * attach() connects and asks for the port. From then on write() only fills `output`;
 * waitForBytesWritten() sends it, as one Exchange or, under a lease, as confirmed Write frames.
 * waitForReadyRead() fetches answers into `input`, where read() finds them. Once breakOff() has
 * marked an attached transport broken it sends nothing more and open() refuses, so the port needs
 * a new transport.
 */
#include "MonitorTransport.h"

#include "Commands.h"
#include "MonitorEndpoint.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QtEndian>
#include <QtNetwork/QLocalSocket>
#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// How long the monitor has to accept a connection and say whether it serves a port.
constexpr int AttachTimeoutMs = 1000;
// How long a lease may wait for the line: a poll or another client's exchange in progress.
constexpr int LeaseWaitMs = 10000;
// What a leased request may take beyond its own wait: the monitor's answer on a local socket.
constexpr int LeasedMarginMs = 2000;

// Never negative, since the socket's wait functions take -1 as a wait without end.
int remaining(const QDeadlineTimer &deadline)
{
    return int(std::clamp<qint64>(deadline.remainingTime(), 0, INT_MAX));
}

} // namespace

MonitorTransport::MonitorTransport() = default;

MonitorTransport::~MonitorTransport()
{
    close();
}

std::unique_ptr<MonitorTransport> MonitorTransport::attach(const QString &name)
{
    if (MonitorEndpoint::isDisabled())
        return nullptr;
    for (const QString &path : MonitorEndpoint::candidates()) {
#ifndef Q_OS_WIN
        if (!QFileInfo::exists(path))
            continue;
#endif
        // A fresh transport for each candidate, so that nothing left by a failed attempt, such as
        // half a frame in the reader, reaches the next one.
        auto transport = std::make_unique<MonitorTransport>();
        if (transport->connectFor(path, name))
            return transport;
    }
    return nullptr;
}

bool MonitorTransport::connectFor(const QString &socketPath, const QString &name)
{
    socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(socketPath);
    if (!socket->waitForConnected(AttachTimeoutMs)) {
        socket.reset();
        return false;
    }
    quint8 type = 0;
    QByteArray payload;
    if (!send(ShareProtocol::Attach, name.toUtf8()) || !receive(type, payload, AttachTimeoutMs)
        || type != ShareProtocol::Attached || payload.at(0) != 1) {
        socket.reset();
        broken = false;
        return false;
    }
    // The first byte of Attached told whether the port is served; the second becomes the answer of
    // canSwitchSpeed().
    switchable = payload.at(1) == 1;
    return true;
}

bool MonitorTransport::open(const QString &, PortProblem &problem)
{
    // attach() opened it; a transport that lost its monitor is not opened again.
    if (socket && !broken)
        return true;
    problem.kind = PortProblem::OtherError;
    problem.errorText = errorString();
    return false;
}

void MonitorTransport::close()
{
    if (!socket)
        return;
    // Hands the line back while the socket still works. This waits for the monitor's Done, so
    // closing under a lease can take up to LineConfirmationMs plus the margin for the answer.
    if (lease && !broken)
        ownLine(false);
    // Closing is the end of every lease and exchange this client had with the monitor.
    socket->abort();
    socket.reset();
}

bool MonitorTransport::send(ShareProtocol::Type type, const QByteArray &payload)
{
    if (!socket || broken)
        return false;
    const QByteArray bytes = ShareProtocol::frame(type, payload);
    if (bytes.isEmpty() || socket->write(bytes) != bytes.size()) {
        breakOff(tr("Монитор не принял запрос"));
        return false;
    }
    // A local socket takes a frame at once unless the monitor stopped reading.
    while (socket->bytesToWrite() > 0)
        if (!socket->waitForBytesWritten(LinkTiming::WriteTimeoutMs)) {
            // Part of the frame may already be out, so no later frame could begin at a frame
            // boundary; the connection is given up.
            breakOff(socket->errorString());
            return false;
        }
    return true;
}

bool MonitorTransport::receive(quint8 &type, QByteArray &payload, int msecs)
{
    const QDeadlineTimer deadline(msecs);
    // Frames already buffered are taken before any wait, so an answer that arrived together with
    // an earlier one is returned even when `msecs` is 0.
    for (;;) {
        switch (reader.next(type, payload)) {
        case ShareProtocol::Reader::Taken:
            return true;
        case ShareProtocol::Reader::Malformed:
            breakOff(tr("Монитор прислал непонятный ответ"));
            return false;
        case ShareProtocol::Reader::NeedMore:
            break;
        }
        if (!socket || broken)
            return false;
        // Bytes that came before the monitor closed are still read; the loss is told only when
        // none are left.
        if (socket->bytesAvailable() == 0) {
            if (socket->state() != QLocalSocket::ConnectedState) {
                breakOff(tr("Связь с монитором потеряна"));
                return false;
            }
            if (deadline.hasExpired() || !socket->waitForReadyRead(remaining(deadline))) {
                // A mere timeout returns false without breaking off, so the caller may wait again.
                if (socket->state() != QLocalSocket::ConnectedState)
                    breakOff(tr("Связь с монитором потеряна"));
                return false;
            }
        }
        reader.append(socket->readAll());
    }
}

bool MonitorTransport::leased(ShareProtocol::Type type, const QByteArray &payload,
                              ShareProtocol::Type answer, QByteArray &reply, int msecs)
{
    quint8 received = 0;
    if (!send(type, payload) || !receive(received, reply, msecs))
        return false;
    if (received == answer)
        return true;
    breakOff(tr("Монитор прислал непонятный ответ"));
    return false;
}

// Boot loader mode outside a lease takes the line first and then calls configure() once more, now
// leased; that lease lasts until ownLine(false) or close(). The monitor is sent 1 for the boot
// loader and 0 otherwise, and the change counts only when its Done carries 1.
bool MonitorTransport::configure(LineMode mode)
{
    // Outside a lease the monitor's line keeps the application settings it always has.
    if (!lease)
        return mode == LineMode::Application ? !broken : ownLine(true) && configure(mode);
    QByteArray done;
    return leased(ShareProtocol::Configure, QByteArray(1, char(mode == LineMode::BootLoader)),
                  ShareProtocol::Done, done, LinkTiming::LineConfirmationMs + LeasedMarginMs)
        && done.at(0) == 1;
}

bool MonitorTransport::ownLine(bool own)
{
    // Leases do not nest: asking again for the present state sends nothing, and a single release
    // ends the lease however often it was asked for.
    if (own == lease)
        return !broken;
    QByteArray reply;
    if (own) {
        if (!leased(ShareProtocol::Lease, QByteArray(), ShareProtocol::Leased, reply, LeaseWaitMs))
            return false;
        // Whatever answers were still on their way belong to the time before.
        input.clear();
        awaitingReplies = 0;
        lease = true;
        return true;
    }
    // Cleared before the request goes out, so this side counts the lease as over even when the
    // release fails.
    lease = false;
    return leased(ShareProtocol::Release, QByteArray(), ShareProtocol::Done, reply,
                  LinkTiming::LineConfirmationMs + LeasedMarginMs);
}

qint64 MonitorTransport::bytesAvailable() const
{
    return input.size();
}

qint64 MonitorTransport::read(char *data, qint64 maxSize)
{
    // Bytes received before the break are still handed out; -1 comes only after the last of them.
    if (input.isEmpty() && broken)
        return -1;
    const qint64 size = std::min<qint64>(maxSize, input.size());
    if (size <= 0)
        return 0; // QIODevice asks with a null buffer too
    std::memcpy(data, input.constData(), size_t(size));
    input.remove(0, int(size));
    return size;
}

qint64 MonitorTransport::write(const char *data, qint64 size)
{
    if (broken || !socket)
        return -1;
    output.append(data, int(size));
    return size;
}

qint64 MonitorTransport::bytesToWrite() const
{
    return output.size();
}

// The caller's timeout is not used: the waits below are bounded by the link's own write timeout.
bool MonitorTransport::waitForBytesWritten(int)
{
    if (output.isEmpty())
        return !broken;
    const QByteArray bytes = output;
    // Emptied before sending, so a failed request is not sent a second time by the next call.
    output.clear();
    if (lease) {
        // Longer data goes in pieces, each confirmed with a 1 before the next is sent: were
        // MaxPayload 1000, 2500 bytes would go as 1000, 1000 and 500.
        for (int at = 0; at < bytes.size(); at += ShareProtocol::MaxPayload) {
            QByteArray done;
            if (!leased(ShareProtocol::Write, bytes.mid(at, ShareProtocol::MaxPayload),
                        ShareProtocol::Done, done, LinkTiming::WriteTimeoutMs + LeasedMarginMs)
                || done.at(0) != 1)
                return false;
        }
        return true;
    }
    // One request of the chassis' protocol, answered whole by the monitor.
    if (!ShareProtocol::lengthFits(ShareProtocol::Exchange, bytes.size())) {
        breakOff(tr("Запрос не помещается в обмен через монитор"));
        return false;
    }
    if (!send(ShareProtocol::Exchange, bytes))
        return false;
    // Counted only once sent; waitForReadyRead() accepts a Reply only against this count.
    ++awaitingReplies;
    return true;
}

bool MonitorTransport::waitForReadyRead(int msecs)
{
    if (broken || !socket)
        return false;
    // A negative wait, endless in Qt's terms, is cut to the longest read the protocol allows.
    const int wait = msecs < 0 ? ShareProtocol::MaxReadWaitMs : msecs;
    if (lease) {
        QByteArray data;
        const int asked = std::min(wait, ShareProtocol::MaxReadWaitMs);
        QByteArray field(2, 0);
        // The wait travels as 16 bits, most significant byte first: 300 ms goes as 0x01 0x2C.
        qToBigEndian<quint16>(quint16(std::min(asked, 0xFFFF)), field.data());
        // Waits longer here than the monitor was asked to, so that its empty Data, meaning nothing
        // came, can still arrive.
        if (!leased(ShareProtocol::Read, field, ShareProtocol::Data, data, asked + LeasedMarginMs))
            return false;
        input.append(data);
        return !data.isEmpty();
    }
    quint8 type = 0;
    QByteArray payload;
    // Nothing asked: the wait still notices a monitor that went away.
    if (!receive(type, payload, wait))
        return false;
    if (type != ShareProtocol::Reply || awaitingReplies == 0) {
        breakOff(tr("Монитор прислал непонятный ответ"));
        return false;
    }
    // An empty Reply settles its exchange as well, though the caller sees false, as after a
    // timeout.
    --awaitingReplies;
    input.append(payload);
    return !payload.isEmpty();
}

bool MonitorTransport::isGone() const
{
    return broken || !socket;
}

void MonitorTransport::discard(bool out)
{
    // awaitingReplies keeps its value: a Reply still on its way would otherwise count as
    // unexpected and break the connection off.
    input.clear();
    if (out)
        output.clear();
    if (lease) {
        QByteArray done;
        leased(ShareProtocol::Discard, QByteArray(), ShareProtocol::Done, done,
               LinkTiming::LineConfirmationMs + LeasedMarginMs);
    }
}

QString MonitorTransport::errorString() const
{
    return problemText;
}

void MonitorTransport::breakOff(const QString &why)
{
    // The first reason is kept, as later failures merely follow from it.
    if (broken)
        return;
    broken = true;
    problemText = why;
}
