#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtSerialPort/QSerialPort>

// The program's end of a simulated chassis' line for the simulator's own tests: a real
// QSerialPort on the slave path, with raw byte reads and writes (no link code involved).
class SimPort
{
public:
    explicit SimPort(const QString &path);

    bool isOpen() const { return port.isOpen(); }
    QSerialPort &serial() { return port; }

    bool write(const QByteArray &bytes);
    // Reads until `count` bytes arrived or `timeoutMs` passed; returns what arrived.
    QByteArray read(int count, int timeoutMs = 2000);
    // Writes `request` and reads a reply of `count` bytes.
    QByteArray ask(const QByteArray &request, int count, int timeoutMs = 2000);

private:
    QSerialPort port;
};
