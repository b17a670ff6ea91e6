/*
 * Turns the flag that a held-off signal sets into one message, looked for by a timer on the event
 * loop.
 */
#include "SignalShield.h"

#include "Console.h"

namespace {

// How soon the notice follows the signal.
constexpr int CheckIntervalMs = 100;

} // namespace

SignalShield::SignalShield(Console &console, QString message)
    : console(console)
    , message(std::move(message))
{
    holdOff();
    timer.setInterval(CheckIntervalMs);
    connect(&timer, &QTimer::timeout, this, &SignalShield::check);
    timer.start();
}

SignalShield::~SignalShield()
{
    // This last check reports a signal that came after the timer's final tick.
    letThrough();
    check();
}

void SignalShield::check()
{
    if (arrived() && !told) {
        told = true;
        console.error(message);
    }
}
