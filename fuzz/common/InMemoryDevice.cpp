/*
 * Queues fed bytes until QIODevice's read buffer pulls them in.
 */
#include "InMemoryDevice.h"

#include <cstring>

InMemoryDevice::InMemoryDevice()
{
    open(QIODevice::ReadWrite);
}

void InMemoryDevice::feed(const QByteArray &bytes)
{
    pending += bytes;
}

qint64 InMemoryDevice::bytesAvailable() const
{
    // Bytes already moved into QIODevice's buffer have left `pending`, so both parts must be
    // counted.
    return pending.size() + QIODevice::bytesAvailable();
}

qint64 InMemoryDevice::readData(char *data, qint64 maxSize)
{
    const int count = int(qMin<qint64>(maxSize, pending.size()));
    // Zero tells QIODevice that nothing is there yet; -1 would report an end or an error.
    if (count == 0)
        return 0;
    std::memcpy(data, pending.constData(), size_t(count));
    pending.remove(0, count);
    return count;
}

qint64 InMemoryDevice::writeData(const char *, qint64 size)
{
    return size;
}
