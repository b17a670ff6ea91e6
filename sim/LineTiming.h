#pragma once

#include <QtCore/QByteArray>
#include <chrono>
#include <deque>
#include <optional>

namespace Sim {

// The serial line as the chassis sees it: when each received byte has fully arrived, and when each
// reply byte may leave. A baud of 0 means no pacing: bytes arrive when written and leave when due.
class LineTiming
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    explicit LineTiming(TimePoint start);

    // Bytes the program wrote at `now`; with a baud they arrive one after another at that speed.
    void receive(const QByteArray &bytes, TimePoint now, int baud);
    // Reply bytes that may leave from `notBefore`; with a baud, at that speed after the bytes
    // before them.
    void send(const QByteArray &bytes, TimePoint notBefore, int baud);
    QByteArray takeDueOutput(TimePoint now);
    // The next moment output is due or awaited input is complete (TimePoint::max(): none).
    TimePoint nextWake() const;

    // The received bytes not taken yet.
    const QByteArray &input() const { return pending; }
    // When the first `count` received bytes have all arrived.
    std::optional<TimePoint> arrivalOf(int count) const;
    // Takes the first `count` received bytes; returns when the last of them arrived.
    TimePoint consume(int count);
    // A message is complete at `until`: wake then.
    void waitFor(TimePoint until) { inputWaitUntil = until; }
    void stopWaiting() { inputWaitUntil.reset(); }

    void clearInput();
    void clearOutput();

private:
    struct Chunk
    {
        QByteArray bytes;
        TimePoint notBefore;
        int baud = 0; // 0: not paced
        int sent = 0;
        std::optional<TimePoint> start;
    };

    QByteArray pending;
    std::deque<TimePoint> inputArrival;
    TimePoint inputLineFreeAt;
    std::optional<TimePoint> inputWaitUntil;

    std::deque<Chunk> output;
    TimePoint outputLineFreeAt;
};

} // namespace Sim
