/*
 * Keeps two queues that turn bytes into moments on a serial line. Received bytes wait in
 * `pending`, each with its arrival time at the same index of inputArrival, so both must grow and
 * shrink together. Replies wait as chunks that leave strictly in order, a paced one byte by byte.
 * Nothing here reads a clock or sleeps: the caller passes `now` and uses nextWake to learn when to
 * call again.
 */
#include "LineTiming.h"

#include "Wire.h"

#include <algorithm>

namespace Sim {

namespace {

using namespace std::chrono;

LineTiming::TimePoint byteTimeAfter(LineTiming::TimePoint t, qint64 bytes, int baud)
{
    return t + microseconds(Wire::wireTimeUs(bytes, baud));
}

} // namespace

LineTiming::LineTiming(TimePoint start)
    : inputLineFreeAt(start)
    , outputLineFreeAt(start)
{ }

void LineTiming::receive(const QByteArray &bytes, TimePoint now, int baud)
{
    const bool paced = baud > 0;
    // Bytes written while earlier ones are still on the line queue up behind them.
    const TimePoint t = paced ? std::max(now, inputLineFreeAt) : now;
    for (int i = 0; i < bytes.size(); ++i)
        inputArrival.push_back(paced ? byteTimeAfter(t, i + 1, baud) : now);
    if (paced && !bytes.isEmpty())
        inputLineFreeAt = inputArrival.back();
    pending.append(bytes);
}

void LineTiming::send(const QByteArray &bytes, TimePoint notBefore, int baud)
{
    Chunk chunk;
    chunk.bytes = bytes;
    chunk.notBefore = notBefore;
    chunk.baud = baud;
    output.push_back(chunk);
}

QByteArray LineTiming::takeDueOutput(TimePoint now)
{
    QByteArray out;
    while (!output.empty()) {
        Chunk &chunk = output.front();
        if (now < chunk.notBefore)
            break;
        if (chunk.baud == 0) {
            out.append(chunk.bytes);
            output.pop_front();
            continue;
        }
        // The start is fixed once and not taken from `now`, so a late call catches up instead of
        // slowing the line.
        if (!chunk.start)
            chunk.start = std::max(chunk.notBefore, outputLineFreeAt);
        // A byte may leave once its ten bits would have been on the line.
        const qint64 elapsedUs = duration_cast<microseconds>(now - *chunk.start).count();
        // At 9600 baud, 3000 microseconds give 3000 * 9600 / 10000000 = 2.88, so two bytes are
        // due. Before the start the result is not positive and nothing leaves.
        const int due
            = int(std::min<qint64>(chunk.bytes.size(), elapsedUs * chunk.baud / 10'000'000));
        if (due > chunk.sent) {
            out.append(chunk.bytes.mid(chunk.sent, due - chunk.sent));
            chunk.sent = due;
        }
        if (chunk.sent < chunk.bytes.size())
            break;
        outputLineFreeAt = byteTimeAfter(*chunk.start, chunk.bytes.size(), chunk.baud);
        output.pop_front();
    }
    return out;
}

LineTiming::TimePoint LineTiming::nextWake() const
{
    TimePoint next = TimePoint::max();
    if (!output.empty()) {
        const Chunk &chunk = output.front();
        // An unstarted paced chunk needs a call at its start; its first byte follows one byte time
        // later.
        if (chunk.baud == 0 || !chunk.start)
            next = std::max(chunk.notBefore, chunk.baud == 0 ? chunk.notBefore : outputLineFreeAt);
        else
            next = byteTimeAfter(*chunk.start, chunk.sent + 1, chunk.baud);
    }
    if (inputWaitUntil)
        next = std::min(next, *inputWaitUntil);
    return next;
}

std::optional<LineTiming::TimePoint> LineTiming::arrivalOf(int count) const
{
    // No value means that fewer than `count` bytes have been received, or that `count` is not
    // positive.
    if (count <= 0 || count > int(inputArrival.size()))
        return std::nullopt;
    return inputArrival[size_t(count - 1)];
}

// `count` must not exceed the number of bytes held. For 0 the result is the clock's epoch.
LineTiming::TimePoint LineTiming::consume(int count)
{
    const auto end = inputArrival.begin() + count;
    const TimePoint last = count > 0 ? *std::max_element(inputArrival.begin(), end) : TimePoint {};
    pending.remove(0, count);
    inputArrival.erase(inputArrival.begin(), end);
    return last;
}

// inputLineFreeAt is kept, so new paced bytes still arrive after the time the dropped ones take on
// the line.
void LineTiming::clearInput()
{
    pending.clear();
    inputArrival.clear();
}

void LineTiming::clearOutput()
{
    output.clear();
}

} // namespace Sim
