#include "ChassisThread.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif
#include <termios.h>
#include <unistd.h>
#if defined(__APPLE__)
#include <util.h>
#else
#include <pty.h>
#endif

namespace Sim {

namespace {

using namespace std::chrono;

// The thread looks at its timers at least this often, whatever else happens.
constexpr auto LongestSleep = milliseconds(100);

void setNonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
}

// Sleeps until input, the wake pipe or the time is up; precise to well under a byte time at
// 38400 baud where the system allows it.
void waitFor(pollfd *fds, int count, nanoseconds timeout)
{
#if defined(__linux__)
    timespec ts {};
    ts.tv_sec = time_t(duration_cast<seconds>(timeout).count());
    ts.tv_nsec = long((timeout - seconds(ts.tv_sec)).count());
    ::ppoll(fds, nfds_t(count), &ts, nullptr);
#else
    ::poll(fds, nfds_t(count), int(ceil<milliseconds>(timeout).count()));
#endif
}

} // namespace

ChassisThread::ChassisThread(const ChassisSetup &setup)
    : engine(setup, ChassisEngine::Clock::now())
{
    valid = openTerminal();
    if (valid)
        thread = std::thread([this] { run(); });
}

ChassisThread::~ChassisThread()
{
    stopping = true;
    if (thread.joinable()) {
        wake();
        thread.join();
    }
    closeTerminal();
    if (wakeRead >= 0)
        ::close(wakeRead);
    if (wakeWrite >= 0)
        ::close(wakeWrite);
}

bool ChassisThread::openTerminal()
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        error = QStringLiteral("cannot create a pipe: %1")
                    .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    wakeRead = pipeFds[0];
    wakeWrite = pipeFds[1];
    setNonBlocking(wakeRead);
    setNonBlocking(wakeWrite);

    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        error = QStringLiteral("cannot open a pseudo-terminal: %1")
                    .arg(QString::fromLocal8Bit(std::strerror(errno)));
        master = slave = -1;
        return false;
    }
    // The slave stays open here as well, so the master never sees a hang-up while the program
    // has the port closed; raw from the start, so nothing is echoed or translated.
    termios attributes {};
    ::tcgetattr(slave, &attributes);
    ::cfmakeraw(&attributes);
    ::tcsetattr(slave, TCSANOW, &attributes);
    setNonBlocking(master);
    ::fcntl(slave, F_SETFD, ::fcntl(slave, F_GETFD) | FD_CLOEXEC);
    path = QString::fromLocal8Bit(name);
    return true;
}

void ChassisThread::closeTerminal()
{
    if (master >= 0)
        ::close(master);
    if (slave >= 0)
        ::close(slave);
    master = slave = -1;
}

void ChassisThread::unplugTerminal()
{
    // Only the master goes: its slave stays open until the chassis is destroyed, so the
    // terminal's number is not handed to the next terminal opened on the machine while a program
    // may still be scanning the old path.
    if (master >= 0)
        ::close(master);
    master = -1;
}

void ChassisThread::wake()
{
    if (wakeWrite < 0)
        return;
    const char byte = 1;
    // A full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t n = ::write(wakeWrite, &byte, 1);
}

void ChassisThread::unplug()
{
    std::unique_lock<std::mutex> lock(mutex);
    if (master < 0)
        return;
    if (!thread.joinable()) {
        engine.unplug();
        unplugTerminal();
        return;
    }
    unplugRequested = true;
    wake();
    unplugDone.wait(lock, [this] { return master < 0; });
}

SimulatedChassis::LineTimes ChassisThread::lineTimes()
{
    std::lock_guard<std::mutex> lock(mutex);
    return times;
}

void ChassisThread::serviceLine(ChassisEngine::TimePoint now)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        times.lastInput = now;
        engine.receive(QByteArray(buffer, int(n)), now);
    }
    engine.advance(now);
    pendingWrite.append(engine.takeDueOutput(now));
    while (!pendingWrite.isEmpty()) {
        // Taken before the write: the reader can wake and run before write() returns here.
        const auto handedOver = ChassisEngine::Clock::now();
        const ssize_t n = ::write(master, pendingWrite.constData(), size_t(pendingWrite.size()));
        if (n <= 0)
            break; // the program does not read; the rest waits for room
        times.lastOutput = handedOver;
        pendingWrite.remove(0, int(n));
    }
}

void ChassisThread::run()
{
#if defined(__linux__)
    // Paced bytes leave on timed wake-ups. The default slack lets the kernel wake this thread up to
    // 50 us late to batch timers, which the chassis would add to every reply it paces.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
    while (!stopping) {
        auto now = ChassisEngine::Clock::now();
        ChassisEngine::TimePoint next;
        bool wantWrite = false;
        int fd = -1;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (unplugRequested) {
                unplugRequested = false;
                engine.unplug();
                pendingWrite.clear();
                unplugTerminal();
                unplugDone.notify_all();
            }
            if (master >= 0) {
                serviceLine(now);
                now = ChassisEngine::Clock::now();
            }
            next = engine.nextWake();
            wantWrite = !pendingWrite.isEmpty();
            fd = master;
        }
        pollfd fds[2] = {{wakeRead, POLLIN, 0}, {fd, short(POLLIN | (wantWrite ? POLLOUT : 0)), 0}};
        const auto timeout
            = next <= now ? nanoseconds(0) : std::min<nanoseconds>(next - now, LongestSleep);
        waitFor(fds, fd >= 0 ? 2 : 1, timeout);
        char drain[64];
        while (::read(wakeRead, drain, sizeof drain) > 0) { }
    }
}

} // namespace Sim
