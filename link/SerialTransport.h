/*
 * Forwards the PortTransport calls to a single QSerialPort that is reused across open() and
 * close(). Call configure() after a successful open(), because the modem lines cannot be set on a
 * closed port.
 */
#pragma once

#include "PortTransport.h"

#include <memory>

class QSerialPort;

// A serial device of this computer (COM3, /dev/ttyUSB0, a pseudo-terminal), through Qt Serial Port.
class SerialTransport : public PortTransport
{
public:
    SerialTransport();
    // Defined in the source file, where QSerialPort is complete, as unique_ptr needs to delete it.
    ~SerialTransport() override;

    bool open(const QString &name, PortProblem &problem) override;
    void close() override;
    bool configure(LineMode mode) override;
    qint64 bytesAvailable() const override;
    qint64 read(char *data, qint64 maxSize) override;
    qint64 write(const char *data, qint64 size) override;
    qint64 bytesToWrite() const override;
    bool waitForBytesWritten(int msecs) override;
    bool waitForReadyRead(int msecs) override;
    bool isGone() const override;
    void discard(bool output) override;
    QString errorString() const override;
    void chassisFound() override;

    QSerialPort *serialPort() const { return port.get(); }

private:
    std::unique_ptr<QSerialPort> port;
};
