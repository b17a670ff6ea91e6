#include "ShareServer.h"

#include "ShareClient.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

namespace {

// How long a monitor that already listens has to take a connection.
constexpr int AliveCheckMs = 500;

} // namespace

ShareServer::ShareServer(ChassisList chassis, QObject *parent)
    : QObject(parent)
    , chassis(std::move(chassis))
    , server(std::make_unique<QLocalServer>())
{
    connect(server.get(), &QLocalServer::newConnection, this, &ShareServer::onConnection);
}

ShareServer::~ShareServer()
{
    server->close();
}

bool ShareServer::listen(const QString &path)
{
    {
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(AliveCheckMs)) {
            error = tr("Другой монитор уже принимает программы на %1").arg(path);
            return false;
        }
    }
#ifndef Q_OS_WIN
    QDir().mkpath(QFileInfo(path).absolutePath());
#endif
    // Only the monitor's user and the members of its group may connect: they are the ones the
    // serial ports are open to as well.
    server->setSocketOptions(QLocalServer::UserAccessOption | QLocalServer::GroupAccessOption);
    QLocalServer::removeServer(path);
    if (!server->listen(path)) {
        error
            = tr("Не удалось открыть %1 для других программ: %2").arg(path, server->errorString());
        return false;
    }
    return true;
}

QString ShareServer::path() const
{
    return server->fullServerName();
}

void ShareServer::onConnection()
{
    while (QLocalSocket *socket = server->nextPendingConnection()) {
        if (clients >= MaxClients) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++clients;
        auto *client = new ShareClient(socket, chassis, this);
        connect(client, &ShareClient::finished, this, [this] { --clients; });
    }
}
