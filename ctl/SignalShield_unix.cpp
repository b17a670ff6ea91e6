#include "SignalShield.h"

#include <csignal>
#include <iterator>

namespace {

volatile std::sig_atomic_t signalArrived = 0;

extern "C" void remember(int)
{
    signalArrived = 1;
}

// The signals a user or the system sends to end a program; SIGKILL cannot be held off.
const int shielded[] = {SIGINT, SIGTERM, SIGHUP};

using Handler = void (*)(int);
Handler previous[std::size(shielded)];

} // namespace

void SignalShield::holdOff()
{
    signalArrived = 0;
    for (size_t i = 0; i < std::size(shielded); ++i)
        previous[i] = std::signal(shielded[i], remember);
}

void SignalShield::letThrough()
{
    for (size_t i = 0; i < std::size(shielded); ++i)
        std::signal(shielded[i], previous[i] == SIG_ERR ? SIG_DFL : previous[i]);
}

bool SignalShield::arrived()
{
    return signalArrived;
}
