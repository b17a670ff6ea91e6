#pragma once

#include "PortProblem.h"
#include "PortTransport.h"

#include <QtCore/QIODevice>
#include <memory>

class QSerialPort;

// The port the link talks through: a sequential device over the transport that the port's name
// chooses ("socket://HOST:PORT" raw TCP, "rfc2217://HOST:PORT" telnet with the COM-PORT-OPTION,
// anything else a local serial device). Lives on the invoker's worker thread and is used only
// there; every wait blocks.
class Port : public QIODevice
{
    Q_OBJECT
public:
    using LineMode = PortTransport::LineMode;

    explicit Port(QObject *parent = nullptr);
    ~Port() override;

    void setPortName(const QString &name) { name_ = name; }
    // As the system names it (a serial device path "/dev/ttyUSB0" is "ttyUSB0").
    QString portName() const;

    // Opens the named port (only for reading and writing). On failure openProblem() says why.
    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return true; }
    PortProblem openProblem() const { return problem; }

    bool configure(LineMode mode);
    bool canSwitchSpeed() const;

    qint64 bytesAvailable() const override;
    qint64 bytesToWrite() const override;
    bool waitForReadyRead(int msecs) override;
    bool waitForBytesWritten(int msecs) override;
    bool isGone() const;
    // Drops the unread input; with `output` also what was not sent yet.
    void discard(bool output = false);
    void chassisFound();
    // Takes the line for a sequence nothing may interrupt, or gives it back (PortTransport).
    bool ownLine(bool own);
    // The port is a running monitor's, reached through it.
    bool isThroughMonitor() const;
    // Why the open port stopped working, when its transport can tell.
    bool lostProblem(PortProblem &problem) const;

    // The local serial device under the port, or null for a network port.
    QSerialPort *serialPort() const;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    QString name_;
    PortProblem problem;
    std::unique_ptr<PortTransport> transport;
};
