#include "SignalShield.h"

#include "Console.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t arrived = 0;

extern "C" void remember(int)
{
    arrived = 1;
}

// The signals a user or the system sends to end a program; SIGKILL cannot be held off.
const int shielded[] = {
    SIGINT,
    SIGTERM,
#ifdef SIGHUP
    SIGHUP,
#endif
};

using Handler = void (*)(int);
Handler previous[sizeof shielded / sizeof shielded[0]];

// How soon the notice follows the signal.
constexpr int CheckIntervalMs = 100;

} // namespace

SignalShield::SignalShield(Console &console, QString message)
    : console(console)
    , message(std::move(message))
{
    arrived = 0;
    for (size_t i = 0; i < std::size(shielded); ++i)
        previous[i] = std::signal(shielded[i], remember);
    timer.setInterval(CheckIntervalMs);
    connect(&timer, &QTimer::timeout, this, &SignalShield::check);
    timer.start();
}

SignalShield::~SignalShield()
{
    for (size_t i = 0; i < std::size(shielded); ++i)
        std::signal(shielded[i], previous[i] == SIG_ERR ? SIG_DFL : previous[i]);
    check();
}

void SignalShield::check()
{
    if (arrived && !told) {
        told = true;
        console.error(message);
    }
}
