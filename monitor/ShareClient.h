#pragma once

#include "LineLease.h"
#include "ShareProtocol.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <functional>
#include <memory>

class MonitoredChassis;
class QLocalSocket;

// One program connected to the monitor's endpoint. Its frames are taken one at a time: the next
// is read only once the last one is answered, so a client that floods the endpoint waits on its
// own socket and holds no more than a frame of the monitor's memory. A malformed frame, a request
// out of turn or a chassis that goes away ends this client's connection, and only that.
class ShareClient : public QObject
{
    Q_OBJECT
public:
    using ChassisList = std::function<QList<MonitoredChassis *>()>;

    ShareClient(QLocalSocket *socket, ChassisList chassis, QObject *parent = nullptr);
    ~ShareClient() override;

Q_SIGNALS:
    void finished();

private:
    void readFrames();
    // False when the client must be closed.
    bool handle(quint8 type, const QByteArray &payload);
    void attach(const QString &name);
    void exchange(const QByteArray &request);
    void lease();
    void answer(ShareProtocol::Type type, const QByteArray &payload = QByteArray());
    void closeClient();

    QLocalSocket *socket; // owned (child)
    ChassisList chassisList;
    ShareProtocol::Reader reader {ShareProtocol::Reader::From::Client};
    QPointer<MonitoredChassis> chassis;
    std::shared_ptr<LineLease::Requests> leased; // while the client holds or waits for a lease
    bool leaseGranted = false;
    bool waiting = false; // a request runs on the line; the next frame waits
    bool closing = false;
};
