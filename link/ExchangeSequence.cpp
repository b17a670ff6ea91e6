/*
 * Runs the exchanges of one transaction over a single link and folds each result and the cancel
 * flag into one continue-or-stop answer.
 */
#include "ExchangeSequence.h"

#include "Commands.h"

namespace {

constexpr SerialLink::Timeout ReplyTimeout(LinkTiming::ReplyTimeoutMs);

} // namespace

ExchangeSequence::ExchangeSequence(Port *port, Interfaces::Transaction::CancelFlag cancelled)
    : link(port)
    , cancelled(std::move(cancelled))
{ }

bool ExchangeSequence::read(quint8 command, void *reply, int length)
{
    return settle(link.exchange(command, reply, length, ReplyTimeout));
}

bool ExchangeSequence::status(quint8 command, quint8 &status, const void *request, int length)
{
    return settle(link.exchangeForStatus(command, status, request, length, ReplyTimeout));
}

bool ExchangeSequence::settle(bool exchanged)
{
    // The flag counts only after a successful exchange, so a failed one is recorded even when
    // cancellation was requested too.
    if (!exchanged) {
        hasFailed = true;
        return false;
    }
    return !*cancelled;
}
