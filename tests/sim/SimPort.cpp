/*
 * Blocking serial access for the tests: write() returns once the bytes are out or 500 ms have
 * passed without success, and ask() reads a reply only after a successful write.
 */
#include "SimPort.h"

#include <QtCore/QDeadlineTimer>

SimPort::SimPort(const QString &path)
{
    port.setPortName(path);
    if (port.open(QIODevice::ReadWrite))
        port.setBaudRate(19200);
}

bool SimPort::write(const QByteArray &bytes)
{
    return port.write(bytes) == bytes.size() && port.waitForBytesWritten(500);
}

QByteArray SimPort::read(int count, int timeoutMs)
{
    QByteArray received;
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        received += port.read(count - received.size());
        if (received.size() >= count || deadline.hasExpired())
            break;
        if (port.error() == QSerialPort::ReadError || port.error() == QSerialPort::ResourceError)
            break;
        // At least 1 ms, since remainingTime() is 0 on expiry and -1 for a deadline without end.
        port.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    return received;
}

QByteArray SimPort::ask(const QByteArray &request, int count, int timeoutMs)
{
    if (!write(request))
        return {};
    return read(count, timeoutMs);
}
