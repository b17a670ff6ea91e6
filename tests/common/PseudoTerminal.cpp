/*
 * Opens a pseudo-terminal pair and keeps both descriptors, so that a test can talk through the
 * master to a program that opens the slave by its path. The master is non-blocking: waiting is
 * left to poll, and reads then drain what has arrived. A master of -1, after a failed open or
 * closeMaster, makes reads return nothing and ends writes at once.
 */
#include "PseudoTerminal.h"

#include <QtCore/QElapsedTimer>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PseudoTerminal::PseudoTerminal()
{
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        master = slave = -1;
        return;
    }
    // Raw on both sides from the start: no echo, no line discipline.
    termios attributes {};
    ::tcgetattr(slave, &attributes);
    ::cfmakeraw(&attributes);
    ::tcsetattr(slave, TCSANOW, &attributes);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    path = QString::fromLocal8Bit(name);
}

PseudoTerminal::~PseudoTerminal()
{
    closeMaster();
    if (slave >= 0)
        ::close(slave);
}

QByteArray PseudoTerminal::read(int count, int timeoutMs)
{
    QByteArray received;
    QElapsedTimer timer;
    timer.start();
    // Each round waits only for the time still left. The last chunk is taken whole, so the result
    // can be longer than count.
    while (master >= 0 && received.size() < count) {
        const int left = timeoutMs - int(timer.elapsed());
        if (left <= 0)
            break;
        pollfd fd {master, POLLIN, 0};
        if (::poll(&fd, 1, left) <= 0)
            break;
        received += readAvailable();
    }
    return received;
}

QByteArray PseudoTerminal::readAvailable()
{
    QByteArray received;
    char buffer[4096];
    for (;;) {
        const ssize_t n = master >= 0 ? ::read(master, buffer, sizeof buffer) : -1;
        if (n <= 0)
            break;
        received.append(buffer, int(n));
    }
    return received;
}

bool PseudoTerminal::write(const QByteArray &bytes)
{
    int done = 0;
    while (master >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            // EAGAIN means the terminal's buffer is full: wait for room, then send the rest from
            // done.
            if (errno != EAGAIN)
                return false;
            pollfd fd {master, POLLOUT, 0};
            ::poll(&fd, 1, 100);
            continue;
        }
        done += int(n);
    }
    return done == bytes.size();
}

void PseudoTerminal::closeMaster()
{
    if (master >= 0)
        ::close(master);
    // Lets the destructor call this again without closing a descriptor twice.
    master = -1;
}
