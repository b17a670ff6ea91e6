#include "LineLease.h"

#include "Commands.h"
#include "Port.h"
#include "PortWait.h"
#include "ShareProtocol.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QtEndian>
#include <chrono>

namespace {

// How often a waiting lease looks at the invoker's cancel flag (the monitor stopping).
constexpr auto CancelCheck = std::chrono::milliseconds(200);

QByteArray flag(bool ok)
{
    return QByteArray(1, ok ? char(1) : char(0));
}

} // namespace

LineLease::LineLease(QObject *parent)
    : Interfaces::Transaction(parent)
    , pending(std::make_shared<Requests>())
{ }

void LineLease::Requests::post(quint8 type, const QByteArray &payload)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        queue.push_back({type, payload});
    }
    wakeUp.notify_all();
}

void LineLease::Requests::abandon()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        abandoned = true;
    }
    wakeUp.notify_all();
}

void LineLease::run(Port *port, CancelFlag cancelled)
{
    Q_EMIT granted();
    bool released = false;
    QDeadlineTimer silence(ShareProtocol::LeaseSilenceMs);
    for (;;) {
        Requests::Request request;
        {
            Requests &r = *pending;
            std::unique_lock<std::mutex> lock(r.mutex);
            r.wakeUp.wait_for(lock, CancelCheck, [&r] { return r.abandoned || !r.queue.empty(); });
            if (r.abandoned || *cancelled)
                break;
            if (r.queue.empty()) {
                if (silence.hasExpired())
                    break;
                continue;
            }
            request = std::move(r.queue.front());
            r.queue.pop_front();
        }
        if (request.type == ShareProtocol::Release) {
            released = true;
            break;
        }
        const bool goOn = carryOut(port, request);
        silence = QDeadlineTimer(ShareProtocol::LeaseSilenceMs);
        if (!goOn)
            break;
    }
    // The monitor's polls talk at the application's speed, whatever the client left.
    const bool restored = port->configure(Port::LineMode::Application);
    port->discard(true);
    // The lease is over before the client hears its release answered: the request it sends next
    // (a read through the monitor) must find the line the monitor's again, and a terminal
    // server's line takes a round trip to set.
    Q_EMIT ended();
    if (released)
        Q_EMIT done(ShareProtocol::Done, flag(restored));
}

bool LineLease::carryOut(Port *port, const Requests::Request &request)
{
    switch (request.type) {
    case ShareProtocol::Configure:
        Q_EMIT done(
            ShareProtocol::Done,
            flag(port->configure(request.payload.at(0) == 1 ? Port::LineMode::BootLoader
                                                            : Port::LineMode::Application)));
        return true;
    case ShareProtocol::Write: {
        const bool written = port->write(request.payload) == request.payload.size()
            && port->waitForBytesWritten(LinkTiming::WriteTimeoutMs);
        Q_EMIT done(ShareProtocol::Done, flag(written));
        return true;
    }
    case ShareProtocol::Read: {
        const int asked = qFromBigEndian<quint16>(request.payload.constData());
        const QDeadlineTimer deadline(qMin(asked, ShareProtocol::MaxReadWaitMs));
        if (port->bytesAvailable() == 0 && !deadline.hasExpired())
            PortWait::forInput(port, int(deadline.remainingTime()));
        Q_EMIT done(ShareProtocol::Data, port->read(ShareProtocol::MaxPayload));
        return true;
    }
    case ShareProtocol::Discard:
        port->discard();
        Q_EMIT done(ShareProtocol::Done, flag(true));
        return true;
    default:
        return false;
    }
}
