#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

// A pseudo-terminal pair for tests: the program opens slavePath() with QSerialPort, the test
// plays the chassis on the master side.
class PseudoTerminal
{
public:
    PseudoTerminal();
    ~PseudoTerminal();

    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    bool isValid() const { return master >= 0; }
    QString slavePath() const { return path; }

    // Reads what the program sent until at least `count` bytes arrived or the time is up.
    QByteArray read(int count, int timeoutMs);
    // Reads whatever is there now without waiting.
    QByteArray readAvailable();
    bool write(const QByteArray &bytes);
    // The far end goes away, as when a cable is pulled.
    void closeMaster();

private:
    int master = -1;
    int slave = -1;
    QString path;
};
