#include "ShareClient.h"

#include "ClientExchange.h"
#include "MonitorEndpoint.h"
#include "MonitoredChassis.h"
#include "PortAddress.h"

#include <QtNetwork/QLocalSocket>

namespace {

constexpr qint64 MaxUnreadAnswers = 4 * (ShareProtocol::HeaderSize + ShareProtocol::MaxPayload);

} // namespace

ShareClient::ShareClient(QLocalSocket *socket, ChassisList chassis, QObject *parent)
    : QObject(parent)
    , socket(socket)
    , chassisList(std::move(chassis))
{
    socket->setParent(this);
    // Qt stops reading from the system once a frame's worth waits: a flood stays in the client.
    socket->setReadBufferSize(ShareProtocol::HeaderSize + ShareProtocol::MaxPayload);
    connect(socket, &QLocalSocket::readyRead, this, &ShareClient::readFrames);
    connect(socket, &QLocalSocket::bytesWritten, this, &ShareClient::readFrames);
    connect(socket, &QLocalSocket::disconnected, this, &ShareClient::closeClient);
}

ShareClient::~ShareClient()
{
    // A client gone mid-update leaves the line at once, not after the lease's silence.
    if (leased)
        leased->abandon();
}

void ShareClient::readFrames()
{
    // A client that asks and never reads its answers is not answered further until it does: the
    // answers would otherwise pile up in the monitor.
    while (!waiting && !closing && socket->bytesToWrite() <= MaxUnreadAnswers) {
        quint8 type = 0;
        QByteArray payload;
        const auto result = reader.next(type, payload);
        if (result == ShareProtocol::Reader::Malformed) {
            closeClient();
            return;
        }
        if (result == ShareProtocol::Reader::NeedMore) {
            if (socket->bytesAvailable() == 0)
                return;
            // No more than the frame being read is taken from the socket.
            const int wanted
                = ShareProtocol::HeaderSize + ShareProtocol::MaxPayload - reader.buffered();
            reader.append(socket->read(qMax(1, wanted)));
            continue;
        }
        if (!handle(type, payload)) {
            closeClient();
            return;
        }
    }
}

bool ShareClient::handle(quint8 type, const QByteArray &payload)
{
    switch (type) {
    case ShareProtocol::Ports: {
        QByteArray lines;
        for (MonitoredChassis *served : chassisList())
            if (served->wasReadWhole())
                lines += (served->port() + QLatin1Char('\t')
                          + MonitorEndpoint::locationOf(served->port()) + QLatin1Char('\n'))
                             .toUtf8();
        answer(ShareProtocol::PortList, lines.left(ShareProtocol::MaxPayload));
        return true;
    }
    case ShareProtocol::Attach:
        if (chassis)
            return false;
        attach(QString::fromUtf8(payload));
        return true;
    case ShareProtocol::Exchange:
        if (!chassis || leased)
            return false;
        exchange(payload);
        return true;
    case ShareProtocol::Lease:
        if (!chassis || leased)
            return false;
        lease();
        return true;
    default:
        // Configure, Write, Read, Discard, Release: only on a line the client owns.
        if (!leased || !leaseGranted)
            return false;
        waiting = true;
        leased->post(type, payload);
        return true;
    }
}

void ShareClient::attach(const QString &name)
{
    const QString location = MonitorEndpoint::locationOf(name);
    for (MonitoredChassis *served : chassisList()) {
        if (!served->wasReadWhole() || MonitorEndpoint::locationOf(served->port()) != location)
            continue;
        chassis = served;
        // A chassis the monitor lets go (lost) ends its clients as a pulled cable would.
        connect(served, &QObject::destroyed, this, &ShareClient::closeClient);
        connect(served, &MonitoredChassis::lost, this, &ShareClient::closeClient);
        const bool switchable = PortAddress::parse(served->port()).kind != PortAddress::RawTcp;
        QByteArray attached(2, 0);
        attached[0] = 1;
        attached[1] = switchable ? 1 : 0;
        answer(ShareProtocol::Attached, attached);
        return;
    }
    answer(ShareProtocol::Attached, QByteArray(2, 0));
}

void ShareClient::exchange(const QByteArray &request)
{
    waiting = true;
    auto *run = new ClientExchange(request);
    const bool setting = ClientExchange::changesSettings(request);
    connect(run, &ClientExchange::answered, this, [this, setting](const QByteArray &reply) {
        waiting = false;
        if (setting && chassis)
            chassis->settingsChanged();
        answer(ShareProtocol::Reply, reply);
        readFrames();
    });
    connect(run, &Interfaces::Transaction::failure, this, &ShareClient::closeClient);
    chassis->enqueueForClient(run);
}

void ShareClient::lease()
{
    waiting = true;
    auto *run = new LineLease;
    leased = run->requests();
    QPointer<MonitoredChassis> owner = chassis;
    connect(run, &LineLease::granted, this, [this] {
        leaseGranted = true;
        waiting = false;
        if (chassis)
            chassis->holdPolls(true);
        answer(ShareProtocol::Leased);
        readFrames();
    });
    connect(run, &LineLease::done, this, [this](quint8 type, const QByteArray &payload) {
        waiting = false;
        answer(ShareProtocol::Type(type), payload);
        readFrames();
    });
    // To the chassis, not the client: a client that vanished mid-update still gives the line back.
    connect(run, &LineLease::ended, chassis, [owner] {
        if (owner)
            owner->holdPolls(false);
    });
    connect(run, &LineLease::ended, this, [this] {
        leased.reset();
        leaseGranted = false;
    });
    chassis->enqueueForClient(run);
}

void ShareClient::answer(ShareProtocol::Type type, const QByteArray &payload)
{
    if (!closing)
        socket->write(ShareProtocol::frame(type, payload));
}

void ShareClient::closeClient()
{
    if (closing)
        return;
    closing = true;
    socket->abort();
    Q_EMIT finished();
    deleteLater();
}
