#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QIODevice>

// A sequential device whose input arrives when the target feeds it, as a serial port's does: the
// readers see bytesAvailable grow piece by piece and read through QIODevice's own buffer.
// Writes are accepted and dropped.
class InMemoryDevice : public QIODevice
{
public:
    InMemoryDevice();

    void feed(const QByteArray &bytes);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    QByteArray pending;
};
