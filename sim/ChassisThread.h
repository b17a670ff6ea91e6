#pragma once

#include "ChassisEngine.h"

#include <QtCore/QString>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Sim {

// Runs a ChassisEngine on its own thread against the master side of a pseudo-terminal. The
// engine is reached only under the mutex, from this thread and from the control calls.
class ChassisThread
{
public:
    explicit ChassisThread(const ChassisSetup &setup);
    ~ChassisThread();

    ChassisThread(const ChassisThread &) = delete;
    ChassisThread &operator=(const ChassisThread &) = delete;

    bool isValid() const { return valid; }
    QString errorString() const { return error; }
    QString slavePath() const { return path; }

    // Runs `f` on the engine under the lock, then lets the thread look at the new state.
    template<class F>
    auto with(F f)
    {
        struct Wake
        {
            ChassisThread *self;
            ~Wake() { self->wake(); }
        } wakeAfter {this};
        std::lock_guard<std::mutex> lock(mutex);
        return f(engine);
    }

    // Closes the pseudo-terminal; returns once it is closed.
    void unplug();

    // Read without waking the thread, so that looking does not disturb the timing it shows.
    SimulatedChassis::LineTimes lineTimes();

private:
    bool openTerminal();
    void run();
    void wake();
    void serviceLine(ChassisEngine::TimePoint now);
    void closeTerminal();
    void unplugTerminal();

    std::mutex mutex;
    ChassisEngine engine;
    int master = -1;
    int slave = -1;
    int wakeRead = -1;
    int wakeWrite = -1;
    bool valid = false;
    QString error;
    QString path;
    QByteArray pendingWrite;
    SimulatedChassis::LineTimes times;
    bool unplugRequested = false;
    std::condition_variable unplugDone;
    std::atomic_bool stopping {false};
    std::thread thread;
};

} // namespace Sim
