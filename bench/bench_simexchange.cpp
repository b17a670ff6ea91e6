// Round-trip time of an identification exchange between the program's link and a simulated
// chassis over a pseudo-terminal: without pacing (software overhead of link plus simulator) and
// with pacing at 19200 baud (against the wire time of the same bytes).
//
//   build/bench/bench_simexchange [exchanges-unpaced] [exchanges-paced]
//
// Paced, each exchange is split by timestamps on both sides of the line (one steady clock):
//   to chassis    from the call to the moment the chassis thread read the request (the program's
//                 write, the terminal's hand-over, the chassis thread's wake-up)
//   chassis late  how much later than the wire time after that read the chassis wrote the last
//                 reply byte (its own pacing: the wake-ups of its thread)
//   to program    from that write to the return of the call (the terminal's hand-over, the
//                 program's wake-up in PortWait/QSerialPort, reading the frame)
// with the time each thread spent runnable but not running (Linux schedstat) and the hypervisor's
// steal time. The ratio "with a punctual chassis" leaves the chassis' lateness out: what the
// program and the terminal take on top of the wire time. A bare pseudo-terminal hand-over (two
// plain threads, poll and read) shows what the machine alone costs for "to chassis" and "to
// program".

#include "Commands.h"
#include "DeviceInfo.h"
#include "Port.h"
#include "SerialLink.h"
#include "SimulatedChassis.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTextStream>
#include <QtSerialPort/QSerialPort>
#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

double microsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::micro>(to - from).count();
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

double mean(const std::vector<double> &values)
{
    double sum = 0;
    for (const double v : values)
        sum += v;
    return values.empty() ? 0 : sum / double(values.size());
}

// Nanoseconds a thread has spent runnable but waiting for a core (second field of schedstat).
qint64 runDelayNs(const QString &task)
{
    QFile file(QStringLiteral("/proc/self/task/%1/schedstat").arg(task));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = file.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() : 0;
}

struct RunDelays
{
    qint64 ownNs = 0; // the thread calling the link
    qint64 othersNs = 0; // every other thread of the process: the chassis thread
};

RunDelays runDelays()
{
    const QString own = QString::number(::gettid());
    RunDelays delays;
    const QStringList tasks
        = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks)
        (task == own ? delays.ownNs : delays.othersNs) += runDelayNs(task);
    return delays;
}

// Steal time of all cores in milliseconds (time the hypervisor ran something else).
double stealMs()
{
    QFile file(QStringLiteral("/proc/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = file.readLine().simplified().split(' ');
    return fields.size() > 8 ? fields.at(8).toDouble() * 1000.0 / double(sysconf(_SC_CLK_TCK)) : 0;
}

struct Exchange
{
    double totalUs = 0;
    double toChassisUs = 0;
    double chassisLateUs = 0;
    double toProgramUs = 0;
    double ownWaitUs = 0;
    double chassisWaitUs = 0;
};

struct Figures
{
    std::vector<Exchange> exchanges;
    int failures = 0;
    double stealMs = 0;
};

std::vector<double> column(const std::vector<Exchange> &exchanges, double Exchange::*field)
{
    std::vector<double> values;
    values.reserve(exchanges.size());
    for (const Exchange &e : exchanges)
        values.push_back(e.*field);
    return values;
}

Figures measure(Sim::Model model, Sim::Pacing pacing, int count, double wireUs)
{
    Sim::ChassisSetup setup = Sim::ChassisSetup::demo(model);
    setup.living = false;
    setup.pacing = pacing;
    Sim::SimulatedChassis chassis(setup);
    Port port;
    port.setPortName(chassis.slavePath());
    Figures figures;
    if (!port.open(QIODevice::ReadWrite) || !SerialLink(&port).setupPort()) {
        figures.failures = count;
        return figures;
    }
    SerialLink link(&port);
    const int replyLength = model == Sim::Model::TarselX ? int(sizeof(DeviceInfo)) : 2;
    char reply[sizeof(DeviceInfo)] = {};
    // Warm up the thread and the terminal before counting.
    for (int i = 0; i < 20; ++i)
        link.exchange(CmdIdentify, reply, replyLength, 2000ms);
    figures.exchanges.reserve(size_t(count));
    const double stealBefore = stealMs();
    for (int i = 0; i < count; ++i) {
        const RunDelays before = runDelays();
        const Clock::time_point start = Clock::now();
        const bool ok = link.exchange(CmdIdentify, reply, replyLength, 2000ms);
        const Clock::time_point end = Clock::now();
        const RunDelays after = runDelays();
        if (!ok) {
            ++figures.failures;
            continue;
        }
        const Sim::SimulatedChassis::LineTimes line = chassis.lineTimes();
        Exchange e;
        e.totalUs = microsBetween(start, end);
        e.toChassisUs = microsBetween(start, line.lastInput);
        e.chassisLateUs = microsBetween(line.lastInput, line.lastOutput) - wireUs;
        e.toProgramUs = microsBetween(line.lastOutput, end);
        e.ownWaitUs = double(after.ownNs - before.ownNs) / 1000.0;
        e.chassisWaitUs = double(after.othersNs - before.othersNs) / 1000.0;
        figures.exchanges.push_back(e);
    }
    figures.stealMs = stealMs() - stealBefore;
    return figures;
}

// One byte through a bare pseudo-terminal, from just before write() on the master to the return
// of read() on the slave in another thread that waits in poll(): the machine's own hand-over.
std::vector<double> bareHandOver(int count)
{
    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return {};
    termios attributes {};
    ::tcgetattr(slave, &attributes);
    ::cfmakeraw(&attributes);
    ::tcsetattr(slave, TCSANOW, &attributes);
    std::vector<Clock::time_point> written(static_cast<size_t>(count));
    std::vector<Clock::time_point> arrived(static_cast<size_t>(count));
    std::thread reader([&] {
        for (int i = 0; i < count; ++i) {
            pollfd fd {slave, POLLIN, 0};
            if (::poll(&fd, 1, 1000) <= 0)
                return;
            char byte = 0;
            if (::read(slave, &byte, 1) != 1)
                return;
            arrived[size_t(i)] = Clock::now();
        }
    });
    // One byte time apart at 19200 baud, as the chassis sends.
    Clock::time_point next = Clock::now() + 10ms;
    for (int i = 0; i < count; ++i) {
        std::this_thread::sleep_until(next);
        next += 521us;
        written[size_t(i)] = Clock::now();
        const char byte = char(i);
        [[maybe_unused]] const ssize_t n = ::write(master, &byte, 1);
    }
    reader.join();
    ::close(master);
    ::close(slave);
    std::vector<double> latencies;
    for (int i = 0; i < count; ++i)
        if (arrived[size_t(i)] > written[size_t(i)])
            latencies.push_back(microsBetween(written[size_t(i)], arrived[size_t(i)]));
    return latencies;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int unpaced = args.size() > 1 ? args.at(1).toInt() : 2000;
    const int paced = args.size() > 2 ? args.at(2).toInt() : 1000;
    QTextStream out(stdout);
    out.setRealNumberNotation(QTextStream::FixedNotation);
    out.setRealNumberPrecision(1);

    for (const Sim::Model model : {Sim::Model::TarselX, Sim::Model::Tarsel}) {
        const QString name
            = model == Sim::Model::TarselX ? QStringLiteral("Tarsel-X") : QStringLiteral("Tarsel");
        const int replyBytes = model == Sim::Model::TarselX ? 14 : 6;
        const int lineBytes = 4 + replyBytes;
        // Ten bits per byte at 19200 baud.
        const double wireUs = lineBytes * 10 * 1e6 / LinkTiming::ApplicationBaud;

        const Figures off = measure(model, Sim::Pacing::Off, unpaced, 0);
        const auto offTotal = column(off.exchanges, &Exchange::totalUs);
        out << name << " identification, pacing off, " << unpaced << " exchanges: median "
            << percentile(offTotal, 0.5) << " us, 99th percentile " << percentile(offTotal, 0.99)
            << " us, mean " << mean(offTotal) << " us, failures " << off.failures << "\n";

        const Figures on = measure(model, Sim::Pacing::LineSpeed, paced, wireUs);
        const auto total = column(on.exchanges, &Exchange::totalUs);
        const double median = percentile(total, 0.5), p99 = percentile(total, 0.99);
        out << name << " identification, pacing 19200 baud, " << paced << " exchanges: median "
            << median << " us, 99th percentile " << p99 << " us; wire time of " << lineBytes
            << " bytes " << wireUs << " us; median / wire time " << qSetRealNumberPrecision(3)
            << median / wireUs << ", p99 / wire time " << p99 / wireUs << qSetRealNumberPrecision(1)
            << ", failures " << on.failures << ", steal " << on.stealMs << " ms\n";

        // Where the time beyond the wire time goes: typical exchanges against the slowest 1 %.
        std::vector<Exchange> slowest, typical;
        for (const Exchange &e : on.exchanges)
            (e.totalUs >= p99 ? slowest : typical).push_back(e);
        out << "  us beyond wire time    to chassis  chassis late  to program  "
               "(runnable, waiting: program thread  chassis thread)\n";
        const auto row = [&](const char *label, const std::vector<Exchange> &set,
                             double (*pick)(const std::vector<double> &)) {
            out << "  " << qSetFieldWidth(20) << Qt::left << label << qSetFieldWidth(12)
                << Qt::right << pick(column(set, &Exchange::toChassisUs))
                << pick(column(set, &Exchange::chassisLateUs))
                << pick(column(set, &Exchange::toProgramUs)) << qSetFieldWidth(0)
                << "              " << qSetFieldWidth(12) << pick(column(set, &Exchange::ownWaitUs))
                << pick(column(set, &Exchange::chassisWaitUs)) << qSetFieldWidth(0) << "\n";
        };
        const auto medianOf = [](const std::vector<double> &v) { return percentile(v, 0.5); };
        const auto p99Of = [](const std::vector<double> &v) { return percentile(v, 0.99); };
        row("median", on.exchanges, medianOf);
        row("99th percentile", on.exchanges, p99Of);
        row("mean, slowest 1 %", slowest, mean);
        row("mean, the rest", typical, mean);
        // The same exchanges had the chassis sent its last byte on time: the program's side and
        // the terminal's hand-overs alone.
        std::vector<double> punctual;
        for (const Exchange &e : on.exchanges)
            punctual.push_back(e.totalUs - e.chassisLateUs);
        out << "  with a punctual chassis: median / wire time " << qSetRealNumberPrecision(3)
            << percentile(punctual, 0.5) / wireUs << ", p99 / wire time "
            << percentile(punctual, 0.99) / wireUs << qSetRealNumberPrecision(1) << "\n";
        out.flush();
    }

    const std::vector<double> bare = bareHandOver(2000);
    out << "bare pseudo-terminal hand-over, one byte, 2000 times: median " << percentile(bare, 0.5)
        << " us, 99th percentile " << percentile(bare, 0.99) << " us, max " << percentile(bare, 1.0)
        << " us\n";
    return 0;
}
