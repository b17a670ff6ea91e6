#include "SerialTransport.h"

#include "Commands.h"
#include "LowLatency.h"

#include <QtSerialPort/QSerialPort>

namespace {

// A pseudo-terminal has no modem lines, so the line-signal setters report UnsupportedOperationError
// there. That alone does not make the port unusable.
bool lineSignalApplied(QSerialPort *port, bool result)
{
    if (result)
        return true;
    if (port->error() != QSerialPort::UnsupportedOperationError)
        return false;
    port->clearError();
    return true;
}

} // namespace

SerialTransport::SerialTransport()
    : port(std::make_unique<QSerialPort>())
{ }

SerialTransport::~SerialTransport() = default;

bool SerialTransport::open(const QString &name, PortProblem &problem)
{
    port->setPortName(name);
    if (!port->open(QIODevice::ReadWrite)) {
        problem = PortProblem::fromFailedOpen(name, *port);
        port->clearError();
        return false;
    }
    return true;
}

void SerialTransport::close()
{
    port->close();
    port->clearError();
}

bool SerialTransport::configure(LineMode mode)
{
    const qint32 baudRate
        = mode == LineMode::BootLoader ? LinkTiming::BootLoaderBaud : LinkTiming::ApplicationBaud;
    return port->setBaudRate(baudRate, QSerialPort::AllDirections)
        && port->setDataBits(QSerialPort::Data8) && port->setFlowControl(QSerialPort::NoFlowControl)
        && port->setParity(QSerialPort::NoParity)
        && lineSignalApplied(port.get(), port->setRequestToSend(true))
        && lineSignalApplied(port.get(), port->setDataTerminalReady(true));
}

qint64 SerialTransport::bytesAvailable() const
{
    return port->bytesAvailable();
}

qint64 SerialTransport::read(char *data, qint64 maxSize)
{
    return port->read(data, maxSize);
}

qint64 SerialTransport::write(const char *data, qint64 size)
{
    return port->write(data, size);
}

qint64 SerialTransport::bytesToWrite() const
{
    return port->bytesToWrite();
}

bool SerialTransport::waitForBytesWritten(int msecs)
{
    return port->waitForBytesWritten(msecs);
}

bool SerialTransport::waitForReadyRead(int msecs)
{
    return port->waitForReadyRead(msecs);
}

bool SerialTransport::isGone() const
{
    // When a USB adapter is pulled or the far end of a pseudo-terminal closes, the port reports a
    // read or resource error and waitForReadyRead returns at once on every later call.
    const auto error = port->error();
    return error == QSerialPort::ReadError || error == QSerialPort::ResourceError;
}

void SerialTransport::discard(bool output)
{
    port->clear(output ? QSerialPort::AllDirections : QSerialPort::Input);
}

QString SerialTransport::errorString() const
{
    return port->errorString();
}

void SerialTransport::chassisFound()
{
    // Only a chassis' port: the flag outlives the connection in the driver.
    LowLatency::request(port.get());
}
