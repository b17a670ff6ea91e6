#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <functional>
#include <memory>

class MonitoredChassis;
class QLocalServer;

// The monitor's local endpoint (MonitorEndpoint): the window and tarselctl reach the chassis the
// monitor holds through it, each client's requests run on the chassis' invoker between the
// monitor's polls (ShareClient). A local socket only, open to the monitor's user and group; it
// listens on no network address.
class ShareServer : public QObject
{
    Q_OBJECT
public:
    using ChassisList = std::function<QList<MonitoredChassis *>()>;

    // At most this many clients at once; more are turned away.
    static constexpr int MaxClients = 32;

    explicit ShareServer(ChassisList chassis, QObject *parent = nullptr);
    ~ShareServer() override;

    // Listens on `path`; false with errorString() when another monitor answers there or the
    // socket cannot be made. A socket left behind by a monitor that died is replaced.
    bool listen(const QString &path);
    QString errorString() const { return error; }
    QString path() const;

private:
    void onConnection();

    ChassisList chassis;
    std::unique_ptr<QLocalServer> server;
    QString error;
    int clients = 0;
};
