// A chassis the monitor holds, reached through the monitor's endpoint: the time of one exchange
// (the identification) through the monitor against the same exchange on the line, and the gaps
// between the monitor's polls while a client exchanges back to back. The chassis answers at the
// line's pace (19200 baud).
//
//   bench_monitorshare [--exchanges N] [--seconds S]

#include "Commands.h"
#include "DeviceInfo.h"
#include "MonitorEndpoint.h"
#include "MonitorProcess.h"
#include "Port.h"
#include "SerialLink.h"
#include "SimulatedChassis.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

using Sim::SimulatedChassis;

namespace {

double percentile(std::vector<double> values, double p)
{
    // Without this, size() - 1 would wrap around for an empty vector; an empty series is reported
    // as 0.
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

// Milliseconds of each of `count` identification exchanges on an open port; empty on a failure.
std::vector<double> exchanges(Port &port, int count)
{
    SerialLink link(&port);
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        DeviceInfo info;
        QElapsedTimer timer;
        timer.start();
        // One failed exchange discards the whole series, so a result is either complete or empty.
        if (!link.exchange(CmdIdentify, &info, sizeof info, SerialLink::Timeout(2000)))
            return {};
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return times;
}

void printTimes(const char *what, const std::vector<double> &times)
{
    std::printf("%-22s median %6.1f ms  p95 %6.1f ms  max %6.1f ms  (%zu exchanges)\n", what,
                percentile(times, 0.5), percentile(times, 0.95), percentile(times, 1.0),
                times.size());
}

// Gaps between the starts of the monitor's polls (each starts with the error flags' read) among
// the frames the chassis received after `fromMs`.
std::vector<double> pollGaps(const SimulatedChassis &chassis, qint64 fromMs, qint64 toMs)
{
    // Gaps run from poll start to poll start, so n polls in the window give n - 1 gaps: polls at
    // 1000, 1830 and 2670 ms give 830 and 840. Fewer than two polls give none.
    std::vector<double> gaps;
    qint64 last = -1;
    for (const Sim::ReceivedMessage &message : chassis.received()) {
        if (message.kind != Sim::ReceivedMessage::Frame || message.command != CmdReadErrors
            || message.msecs < fromMs || message.msecs > toMs)
            continue;
        // -1 marks that no poll has been seen yet; the first one in the window only sets the
        // starting point.
        if (last >= 0)
            gaps.push_back(double(message.msecs - last));
        last = message.msecs;
    }
    return gaps;
}

bool waitUntilServed(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (!MonitorEndpoint::servedLocations().isEmpty())
            return true;
        QThread::msleep(50);
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("exchanges"), QStringLiteral("Exchanges per way."),
                      QStringLiteral("N"), QStringLiteral("200")});
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("Seconds of each poll-gap run."),
                      QStringLiteral("S"), QStringLiteral("20")});
    parser.process(app);
    const int count = parser.value(QStringLiteral("exchanges")).toInt();
    const int seconds = parser.value(QStringLiteral("seconds")).toInt();

    QTemporaryDir work;
    SimulatedChassis chassis(Sim::Model::TarselX);
    if (!chassis.isValid())
        return 1;
    chassis.setLiving(false);
    // Both ways are measured at the same line pace, so their ratio shows what the monitor adds.
    chassis.setPacing(Sim::Pacing::LineSpeed);
    // The direct port, the monitor and the client all use this one path.
    const QString link = work.filePath(QStringLiteral("rack1"));
    QFile::link(chassis.slavePath(), link);

    // On the line: the program's own port.
    std::vector<double> onLine;
    {
        // The port lives only in this block, so it is gone before the monitor is started on the
        // same line.
        Port port;
        port.setPortName(link);
        if (!port.open(QIODevice::ReadWrite) || !SerialLink(&port).setupPort())
            return 1;
        onLine = exchanges(port, count);
    }

    MonitorProcess monitor(work.path());
    monitor.start({QStringLiteral("--port"), link, QStringLiteral("--no-metrics-listen")});
    // Has to be set before waitUntilServed(), this process' first look for an endpoint.
    qputenv("TARSEL_MONITOR_SOCKET", QFile::encodeName(monitor.socketPath()));
    if (!waitUntilServed(20000)) {
        std::fprintf(stderr, "the monitor does not serve the chassis\n");
        return 1;
    }

    // Idle: the monitor alone.
    const qint64 idleFrom = chassis.received().isEmpty() ? 0 : chassis.received().last().msecs;
    QThread::sleep(ulong(seconds));
    // Both ends of the window are the chassis' own time stamps, the clock pollGaps() compares them
    // with.
    const qint64 idleTo = chassis.received().last().msecs;

    // Through the monitor, back to back, between its polls.
    std::vector<double> through;
    qint64 busyFrom = 0;
    qint64 busyTo = 0;
    {
        Port port;
        port.setPortName(link);
        // Without the second check, a port opened directly on the line would be timed as if it
        // went through the monitor.
        if (!port.open(QIODevice::ReadWrite) || !port.isThroughMonitor()) {
            std::fprintf(stderr, "the port did not open through the monitor\n");
            return 1;
        }
        SerialLink(&port).setupPort();
        through = exchanges(port, count);
        // The busy window opens after the first `count` exchanges: these count for the exchange
        // times but not for the poll gaps.
        busyFrom = chassis.received().last().msecs;
        QElapsedTimer busy;
        busy.start();
        std::vector<double> more;
        while (busy.elapsed() < qint64(seconds) * 1000) {
            // One exchange per call lets the loop look at the clock in between, so it overruns by
            // one exchange at most.
            const std::vector<double> one = exchanges(port, 1);
            if (one.empty())
                return 1;
            more.push_back(one.front());
        }
        busyTo = chassis.received().last().msecs;
        through.insert(through.end(), more.begin(), more.end());
    }
    monitor.terminate();

    printTimes("on the line", onLine);
    printTimes("through the monitor", through);
    const std::vector<double> idleGaps = pollGaps(chassis, idleFrom, idleTo);
    const std::vector<double> busyGaps = pollGaps(chassis, busyFrom, busyTo);
    std::printf("poll gaps, monitor alone:  median %6.1f ms  max %6.1f ms  (%zu)\n",
                percentile(idleGaps, 0.5), percentile(idleGaps, 1.0), idleGaps.size());
    std::printf("poll gaps, busy client:    median %6.1f ms  max %6.1f ms  (%zu)\n",
                percentile(busyGaps, 0.5), percentile(busyGaps, 1.0), busyGaps.size());
    const double medianRatio = percentile(through, 0.5) / percentile(onLine, 0.5);
    // The difference of the two maxima, not of paired exchanges.
    const double worstExtra = percentile(through, 1.0) - percentile(onLine, 1.0);
    // An idle gap is the pause plus the poll itself, so a median gap of 830 ms with an interval of
    // 800 ms leaves 30 ms for the poll.
    const double pollTime = percentile(idleGaps, 0.5) - LinkTiming::PollIntervalMs;
    std::printf("median ratio %.3f (goal <= 1.10); worst extra %.1f ms against one poll of "
                "%.1f ms\n",
                medianRatio, worstExtra, pollTime);
    std::printf("largest busy gap %.1f ms against the goal %.1f ms (800 ms + a poll + the "
                "longest client exchange)\n",
                percentile(busyGaps, 1.0),
                LinkTiming::PollIntervalMs + pollTime + percentile(through, 1.0));
    // The goals are only printed; missing one does not change the exit code.
    return 0;
}
