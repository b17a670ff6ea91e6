#pragma once

#include "PortProblem.h"

#include <QtCore/QString>

// What carries the bytes of one port: a local serial device, a raw TCP connection to a serial
// device server, or a telnet connection with the COM-PORT-OPTION. Port chooses one by the port's
// name and reads and writes through it; the link above never knows which. Every call blocks and is
// made only on the thread that owns the port (the invoker's worker).
class PortTransport
{
public:
    // The line settings of the chassis' application protocol, or of its boot loader.
    enum class LineMode { Application, BootLoader };

    virtual ~PortTransport() = default;

    // Opens the port for reading and writing (a network port connects, at most about one
    // identification window). False with `problem` telling why.
    virtual bool open(const QString &name, PortProblem &problem) = 0;
    virtual void close() = 0;
    // 19200 or 38400 baud, 8 data bits, no parity, no flow control, RTS and DTR asserted.
    virtual bool configure(LineMode mode) = 0;
    // False when the line speed cannot be chosen from here (a raw TCP port: the server keeps its
    // own settings), so the boot loader's speed is out of reach.
    virtual bool canSwitchSpeed() const { return true; }

    virtual qint64 bytesAvailable() const = 0;
    virtual qint64 read(char *data, qint64 maxSize) = 0;
    virtual qint64 write(const char *data, qint64 size) = 0;
    virtual qint64 bytesToWrite() const = 0;
    virtual bool waitForBytesWritten(int msecs) = 0;
    // Returns when input arrived, the time is up or the port is gone.
    virtual bool waitForReadyRead(int msecs) = 0;
    // The device or the connection went away (an adapter pulled, a server restarted): waiting
    // on would only spin until the deadlines expire.
    virtual bool isGone() const = 0;
    // Drops what was received and not read yet (and, with `output`, what was not sent yet).
    virtual void discard(bool output) = 0;
    virtual QString errorString() const = 0;
    // Takes the line for a sequence that nothing else may interrupt (a firmware update, a store),
    // or gives it back. A port of its own is always the program's: only a shared port (a monitor's)
    // has anything to take.
    virtual bool ownLine(bool own)
    {
        Q_UNUSED(own)
        return true;
    }
    // The port is a monitor's, reached through it.
    virtual bool isThroughMonitor() const { return false; }
    // Called once a chassis answered on the port.
    virtual void chassisFound() { }
    // Why a port that opened stopped working, when the transport can tell (a server that closed
    // the connection because another client holds the port). False when it cannot.
    virtual bool lostProblem(PortProblem &problem) const
    {
        Q_UNUSED(problem)
        return false;
    }
};
