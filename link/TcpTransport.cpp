#include "TcpTransport.h"

#include "Commands.h"
#include "HostLookup.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtNetwork/QTcpSocket>

namespace {

// Enough for a server's refusal text ("Port already in use").
constexpr int GreetingBytes = 256;

QString tr(const char *text)
{
    return QCoreApplication::translate("TcpTransport", text);
}

} // namespace

TcpTransport::TcpTransport() = default;

TcpTransport::~TcpTransport() = default;

bool TcpTransport::open(const QString &name, PortProblem &problem)
{
    problem = {name, PortProblem::OtherError, QString()};
    address = PortAddress::parse(name);
    if (!address.valid) {
        problem.errorText
            = tr("неверное имя порта: ожидается socket://УЗЕЛ:ПОРТ или rfc2217://УЗЕЛ:ПОРТ");
        return false;
    }
    socket = std::make_unique<QTcpSocket>();
    input.clear();
    greeting.clear();
    failure.clear();
    dropped.clear();
    // The name's lookup and the connection together cost at most one identification window: a
    // slow name server no more than a host that does not answer, a refusal nothing. The socket's
    // own lookup would wait as long as the name server takes.
    const QDeadlineTimer deadline(LinkTiming::IdentificationWindowMs);
    QHostAddress host(address.host);
    if (host.isNull()) {
        const HostLookup::Result found
            = HostLookup::resolve(address.host, LinkTiming::HostLookupMs);
        if (found.addresses.isEmpty()) {
            problem.kind = PortProblem::Unresolved;
            problem.errorText = found.errorText;
            socket.reset();
            return false;
        }
        host = found.addresses.constFirst();
    }
    socket->connectToHost(host, address.tcpPort);
    if (!socket->waitForConnected(int(qMax<qint64>(1, deadline.remainingTime())))) {
        const auto error = socket->error();
        problem.kind = error == QAbstractSocket::HostNotFoundError ? PortProblem::Unresolved
                                                                   : PortProblem::Unreachable;
        problem.errorText = socket->errorString();
        socket.reset();
        return false;
    }
    // Frames are written whole and waited for: nothing gains from holding small segments back.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // What the socket holds counts against the bound too: past it, the kernel holds the server
    // back.
    socket->setReadBufferSize(InputLimit);
    if (!start(problem)) {
        close();
        return false;
    }
    return true;
}

bool TcpTransport::start(PortProblem &)
{
    return true;
}

void TcpTransport::close()
{
    if (socket) {
        socket->abort();
        socket.reset();
    }
    input.clear();
}

bool TcpTransport::configure(LineMode mode)
{
    // The server keeps the line settings it was given; only the application protocol's speed can
    // be what it was given.
    failure.clear();
    if (!socket)
        return false;
    if (mode == LineMode::Application)
        return true;
    failure = tr("сервер в режиме TCP (socket://) держит свою скорость линии: скорость загрузчика "
                 "(%1 бод) недоступна")
                  .arg(LinkTiming::BootLoaderBaud);
    return false;
}

void TcpTransport::decode(const QByteArray &received)
{
    appendInput(received.constData(), received.size());
}

QByteArray TcpTransport::encode(const char *data, qint64 size)
{
    return QByteArray(data, int(size));
}

void TcpTransport::appendInput(const char *data, qint64 size)
{
    if (!dropped.isEmpty())
        return;
    if (input.size() + size > InputLimit) {
        dropServer(tr("сервер прислал больше %1 КБ, не дожидаясь ответа").arg(InputLimit / 1024));
        return;
    }
    input.append(data, int(size));
    if (greeting.size() < GreetingBytes)
        greeting.append(data, int(qMin<qint64>(size, GreetingBytes - greeting.size())));
}

bool TcpTransport::pump()
{
    if (!socket)
        return false;
    if (socket->bytesAvailable() > 0)
        decode(socket->readAll());
    return socket->state() == QAbstractSocket::ConnectedState;
}

void TcpTransport::sendToServer(const QByteArray &bytes)
{
    if (!socket || bytes.isEmpty() || !dropped.isEmpty())
        return;
    if (socket->bytesToWrite() + bytes.size() > PendingLimit) {
        dropServer(tr("сервер не принимает отправленное (больше %1 КБ ждут отправки)")
                       .arg(PendingLimit / 1024));
        return;
    }
    socket->write(bytes);
}

void TcpTransport::dropServer(const QString &reason)
{
    if (dropped.isEmpty())
        dropped = reason;
    input.clear();
    if (socket)
        socket->abort();
}

bool TcpTransport::waitForServer(int msecs)
{
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return false;
    const bool arrived = socket->waitForReadyRead(msecs);
    pump();
    return arrived;
}

qint64 TcpTransport::bytesAvailable() const
{
    // Bytes may have reached the socket while a write was waited for.
    const_cast<TcpTransport *>(this)->pump();
    return input.size();
}

qint64 TcpTransport::read(char *data, qint64 maxSize)
{
    pump();
    const qint64 count = qMin<qint64>(maxSize, input.size());
    std::copy(input.constBegin(), input.constBegin() + count, data);
    input.remove(0, int(count));
    return count;
}

qint64 TcpTransport::write(const char *data, qint64 size)
{
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return -1;
    sendToServer(encode(data, size));
    return size;
}

qint64 TcpTransport::bytesToWrite() const
{
    return socket ? socket->bytesToWrite() : 0;
}

bool TcpTransport::waitForBytesWritten(int msecs)
{
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return false;
    const QDeadlineTimer deadline(msecs);
    while (socket->bytesToWrite() > 0) {
        if (!socket->waitForBytesWritten(int(deadline.remainingTime())))
            return false;
    }
    pump();
    return true;
}

bool TcpTransport::waitForReadyRead(int msecs)
{
    const QDeadlineTimer deadline(msecs);
    const int before = input.size();
    while (input.size() == before) {
        if (!socket || socket->state() != QAbstractSocket::ConnectedState)
            return false;
        // A deadline without limit has no remaining time (-1): the wait has none either.
        const qint64 remaining = deadline.remainingTime();
        if (remaining == 0 || !waitForServer(deadline.isForever() ? -1 : int(remaining)))
            return input.size() != before;
    }
    return true;
}

bool TcpTransport::isGone() const
{
    return !socket || socket->state() != QAbstractSocket::ConnectedState;
}

void TcpTransport::discard(bool)
{
    // What the server already sent is dropped; what it holds for the line cannot be taken back.
    pump();
    input.clear();
}

QString TcpTransport::errorString() const
{
    if (!dropped.isEmpty())
        return dropped;
    if (!failure.isEmpty())
        return failure;
    return socket ? socket->errorString() : QString();
}

bool TcpTransport::lostProblem(PortProblem &problem) const
{
    if (!isGone())
        return false;
    problem.port = address.name;
    if (!dropped.isEmpty()) {
        problem.kind = PortProblem::Hostile;
        problem.errorText = dropped;
        return true;
    }
    const QString said = QString::fromLatin1(greeting).simplified();
    // A server that serves another client already says so and closes the connection (one
    // connection per port); the program never takes the port from that client.
    if (said.contains(QLatin1String("in use"), Qt::CaseInsensitive)) {
        problem.kind = PortProblem::Busy;
        problem.errorText = said;
        return true;
    }
    problem.kind = PortProblem::OtherError;
    problem.errorText = said.isEmpty() ? tr("сервер закрыл соединение")
                                       : tr("сервер закрыл соединение: %1").arg(said);
    return true;
}
