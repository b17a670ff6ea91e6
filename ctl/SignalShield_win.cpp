#include "SignalShield.h"

#include <atomic>

#define NOMINMAX
#include <windows.h>

namespace {

std::atomic<bool> signalArrived {false};
std::atomic<bool> holding {false};

// On a thread of the system's. Handlers run newest first, so this one answers before the
// termination handler of the program, which never hears of the event.
BOOL WINAPI holdConsoleEvent(DWORD event)
{
    if (!holding)
        return FALSE;
    signalArrived = true;
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT)
        return TRUE;
    // A console closed or a session ending cannot be refused: the system ends the process a few
    // seconds after asking, whatever the answer. The update is given those seconds.
    while (holding)
        Sleep(100);
    return TRUE;
}

} // namespace

void SignalShield::holdOff()
{
    signalArrived = false;
    holding = true;
    SetConsoleCtrlHandler(holdConsoleEvent, TRUE);
}

void SignalShield::letThrough()
{
    holding = false;
    SetConsoleCtrlHandler(holdConsoleEvent, FALSE);
}

bool SignalShield::arrived()
{
    return signalArrived;
}
