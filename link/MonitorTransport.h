#pragma once

#include "PortTransport.h"
#include "ShareProtocol.h"

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <memory>

class QLocalSocket;

// A port that a running monitor holds, reached through the monitor's local endpoint: each request
// the link writes goes to the monitor whole and comes back with the chassis' answer, one exchange
// at a time on the monitor's line between its own polls. A sequence that must own the line (a
// firmware update, a store) takes it with ownLine() and then reaches the port byte for byte. Uses
// the socket's blocking calls on the worker thread.
class MonitorTransport : public PortTransport
{
    Q_DECLARE_TR_FUNCTIONS(MonitorTransport)
public:
    MonitorTransport();
    ~MonitorTransport() override;

    // The transport for `name` when a running monitor serves that port, otherwise null (the port
    // is then opened as usual).
    static std::unique_ptr<MonitorTransport> attach(const QString &name);

    bool open(const QString &name, PortProblem &problem) override;
    void close() override;
    bool configure(LineMode mode) override;
    bool canSwitchSpeed() const override { return switchable; }
    qint64 bytesAvailable() const override;
    qint64 read(char *data, qint64 maxSize) override;
    qint64 write(const char *data, qint64 size) override;
    qint64 bytesToWrite() const override;
    bool waitForBytesWritten(int msecs) override;
    bool waitForReadyRead(int msecs) override;
    bool isGone() const override;
    void discard(bool output) override;
    QString errorString() const override;
    bool ownLine(bool own) override;
    bool isThroughMonitor() const override { return true; }

private:
    // Connects and asks for the port: true when the monitor serves it.
    bool connectFor(const QString &socketPath, const QString &name);
    bool send(ShareProtocol::Type type, const QByteArray &payload = QByteArray());
    // Waits up to msecs for the next frame; false when none came (or the monitor is gone).
    bool receive(quint8 &type, QByteArray &payload, int msecs);
    // A leased request and its answer of type `answer`.
    bool leased(ShareProtocol::Type type, const QByteArray &payload, ShareProtocol::Type answer,
                QByteArray &reply, int msecs);
    void breakOff(const QString &why);

    std::unique_ptr<QLocalSocket> socket;
    ShareProtocol::Reader reader {ShareProtocol::Reader::From::Monitor};
    QByteArray input; // the chassis' bytes not read yet
    QByteArray output; // written and not sent yet
    int awaitingReplies = 0; // Exchanges sent and not answered yet
    bool lease = false;
    bool switchable = false;
    bool broken = false;
    QString problemText;
};
