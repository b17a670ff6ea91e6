#pragma once

#include "PortAddress.h"
#include "PortTransport.h"

#include <QtCore/QByteArray>
#include <memory>

class QTcpSocket;

// A port of a serial device server in raw TCP mode ("socket://HOST:PORT"): the server forwards the
// bytes both ways and keeps the line settings it was configured with, so the application speed
// is the server's business and the boot loader's speed is out of reach. Uses the socket's blocking
// calls on the worker thread: the host name is looked up and the connection made there, never on
// the GUI thread.
//
// Nothing a server sends or fails to take grows without a bound: at most InputLimit bytes wait to
// be read (the socket reads no further ahead), and a server that sends more than that unread or
// leaves more than PendingLimit bytes unsent is dropped, with a PortProblem::Hostile naming why.
class TcpTransport : public PortTransport
{
public:
    // Many times what a chassis sends between two reads: its frames are short, and the link reads
    // what came before asking for more.
    static constexpr int InputLimit = 64 * 1024;
    // Many times a firmware block, the longest thing the program writes in one go.
    static constexpr int PendingLimit = 256 * 1024;

    TcpTransport();
    ~TcpTransport() override;

    bool open(const QString &name, PortProblem &problem) override;
    void close() override;
    bool configure(LineMode mode) override;
    bool canSwitchSpeed() const override { return false; }
    qint64 bytesAvailable() const override;
    qint64 read(char *data, qint64 maxSize) override;
    qint64 write(const char *data, qint64 size) override;
    qint64 bytesToWrite() const override;
    bool waitForBytesWritten(int msecs) override;
    bool waitForReadyRead(int msecs) override;
    bool isGone() const override;
    void discard(bool output) override;
    QString errorString() const override;
    bool lostProblem(PortProblem &problem) const override;

protected:
    // Turns what the server sent into line bytes (appended to `input`); raw TCP takes them as
    // they are.
    virtual void decode(const QByteArray &received);
    // Turns line bytes into what goes to the server.
    virtual QByteArray encode(const char *data, qint64 size);
    // Called once connected, before the port counts as open.
    virtual bool start(PortProblem &problem);
    // Reads what the socket holds into `input`. False when the connection is gone.
    bool pump();
    void sendToServer(const QByteArray &bytes);
    // Waits up to msecs for anything from the server; false when the time is up or it is gone.
    bool waitForServer(int msecs);
    void appendInput(const char *data, qint64 size);
    // Ends the connection for good, for `reason`: the port's problem is PortProblem::Hostile.
    void dropServer(const QString &reason);

    std::unique_ptr<QTcpSocket> socket;
    PortAddress address;
    QByteArray input; // line bytes received and not read yet
    QByteArray greeting; // the first line bytes of the connection, for the reason it ends
    // Why the line could not be set as asked; errorString() tells it before the socket's words.
    QString failure;
    // Why the server was dropped; empty while it is not.
    QString dropped;
};
