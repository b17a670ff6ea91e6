// Durations of the Tarsel-X exchanges against the simulated chassis.
//
// Paced at 19200 baud, a GetAllDeviceInfo and an UpdateDeviceInfo are compared with the wire-time
// limit of exactly the bytes they exchange (10 bits per byte): the time the line alone needs.
// Unpaced, the CPU time the program's thread spends per UpdateDeviceInfo run shows the software
// overhead of the link and the exchange.
#include "Commands.h"
#include "Port.h"
#include "SerialLink.h"
#include "SimulatedChassis.h"
#include "interfaces/GetAllDeviceInfo.h"
#include "interfaces/UpdateDeviceInfo.h"
#include "tarselx/TransactionFabric.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTextStream>
#include <QtSerialPort/QSerialPort>
#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int PacedRuns = 30;
constexpr int UnpacedRuns = 2000;
constexpr double BitsPerByte = 10;
constexpr double Baud = 19200;

// Reply data bytes per command of the Tarsel-X.
int replyLength(quint8 command)
{
    // These lengths are not measured: the wire limit rests on them, so they must match what the
    // simulated chassis replies. A command not named here counts as one byte.
    switch (command) {
    case CmdIdentify:
        return 10;
    case CmdReadConfig:
        return 81;
    case CmdReadErrors:
        return 12;
    case CmdReadThresholds:
    case CmdReadSignalLevels:
        return 16;
    case CmdReadRadioStatus:
        return 8;
    default:
        return 1;
    }
}

// Bytes on the line in both directions for what the chassis received since the last clear.
int bytesExchanged(const Sim::SimulatedChassis &chassis)
{
    int total = 0;
    const auto received = chassis.received();
    // Each direction adds 4 bytes to its data. A CmdIdentify with an empty payload counts 0 + 4 +
    // 10 + 4 = 18 bytes.
    for (const Sim::ReceivedMessage &message : received)
        total += message.payload.size() + 4 + replyLength(message.command) + 4;
    return total;
}

// Counts the calling thread alone, so work done on other threads stays out of the figure.
double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// For an even count this is the upper middle value: of 30 runs, the 16th smallest. The list must
// not be empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Both the paced and the unpaced measurements use this same equipment, so that only the pacing
// differs between them.
Sim::ChassisSetup benchSetup(Sim::Pacing pacing)
{
    auto setup = Sim::ChassisSetup::blank(Sim::Model::TarselX);
    setup.slots[0] = Sim::SlotSetup::vomarX(175250, 72, 60);
    setup.slots[3] = Sim::SlotSetup::vomarR(101700, 10, 66, 49);
    setup.slots[8] = Sim::SlotSetup::vomar(59250, 4);
    setup.pacing = pacing;
    return setup;
}

// A simulated chassis and the port opened on it. The chassis is declared first because the port
// needs its path, and it is destroyed last, after the port. Callers must check `opened` before
// run().
struct Line
{
    explicit Line(Sim::Pacing pacing)
        : chassis(benchSetup(pacing))
    {
        port.setPortName(chassis.slavePath());
        opened
            = chassis.isValid() && port.open(QIODevice::ReadWrite) && SerialLink(&port).setupPort();
    }

    // Runs one transaction; false when it did not succeed.
    bool run(Interfaces::Transaction *transaction)
    {
        bool succeeded = false;
        const auto done = [&succeeded] { succeeded = true; };
        // The success signal belongs to each concrete type, so both are tried. A transaction of
        // any other type would run but be reported as failed.
        if (auto *read = qobject_cast<Interfaces::GetAllDeviceInfo *>(transaction))
            QObject::connect(read, &Interfaces::GetAllDeviceInfo::success, done);
        if (auto *poll = qobject_cast<Interfaces::UpdateDeviceInfo *>(transaction))
            QObject::connect(poll, &Interfaces::UpdateDeviceInfo::success, done);
        // The result is read as soon as run() returns, so success has to be signalled during the
        // call. Run each transaction object only once: its connection refers to the local
        // `succeeded` and lasts as long as the object.
        transaction->run(&port, cancelled);
        return succeeded;
    }

    Sim::SimulatedChassis chassis;
    Port port;
    bool opened = false;
    // Handed to each run and never set here, so no exchange is cancelled.
    Interfaces::Transaction::CancelFlag cancelled = std::make_shared<std::atomic_bool>(false);
};

// `create` returns a new transaction that the caller owns; one is made per run, before the timer
// starts. A single failed run abandons the measurement.
template<typename Create>
bool measurePaced(QTextStream &out, const char *name, Create create)
{
    Line line(Sim::Pacing::LineSpeed);
    if (!line.opened)
        return false;
    std::vector<double> durations;
    int bytes = 0;
    for (int i = 0; i < PacedRuns; ++i) {
        std::unique_ptr<Interfaces::Transaction> transaction(create());
        // Without this the byte count would add up over the runs, while the limit is that of one
        // exchange.
        line.chassis.clearReceived();
        QElapsedTimer timer;
        timer.start();
        if (!line.run(transaction.get()))
            return false;
        durations.push_back(timer.nsecsElapsed() / 1e6);
        // The last run's count stands for all of them, which assumes that every run exchanges the
        // same number of bytes.
        bytes = bytesExchanged(line.chassis);
    }
    // For example, 96 bytes are 960 bits, which take 50 ms at 19200 baud. A ratio of 1 would mean
    // that the exchange cost nothing beyond the line.
    const double limit = bytes * BitsPerByte / Baud * 1e3;
    const double typical = median(durations);
    out << QString("  %1 %2 bytes  wire limit %3 ms  median %4 ms  ratio %5  (max %6 ms)\n")
               .arg(name, -18)
               .arg(bytes, 4)
               .arg(limit, 6, 'f', 2)
               .arg(typical, 6, 'f', 2)
               .arg(typical / limit, 5, 'f', 3)
               .arg(*std::max_element(durations.begin(), durations.end()), 6, 'f', 2);
    return true;
}

bool measureUnpaced(QTextStream &out)
{
    Line line(Sim::Pacing::Off);
    if (!line.opened)
        return false;
    const TarselX::TransactionFabric fabric;
    QElapsedTimer wall;
    wall.start();
    // Two processor clocks cover the same loop: this one sees only the program's thread, while
    // std::clock() counts the whole process, the simulator included. Opening the line is over by
    // now and is not measured.
    const double cpuStart = threadCpuMs();
    const std::clock_t processStart = std::clock();
    for (int i = 0; i < UnpacedRuns; ++i) {
        std::unique_ptr<Interfaces::Transaction> poll(fabric.createUpdateDeviceInfo());
        if (!line.run(poll.get()))
            return false;
    }
    const double cpu = threadCpuMs() - cpuStart;
    const double process = double(std::clock() - processStart) * 1e3 / CLOCKS_PER_SEC;
    const double elapsed = wall.nsecsElapsed() / 1e6;
    // Turns total milliseconds into microseconds per run: 500 ms over 2000 runs gives 250.0.
    const auto perRun = [](double ms) { return QString::number(ms * 1e3 / UnpacedRuns, 'f', 1); };
    out << "  UpdateDeviceInfo   CPU time of the program's thread " << perRun(cpu)
        << " us per run; with the simulator " << perRun(process) << " us; wall time "
        << perRun(elapsed) << " us\n";
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const TarselX::TransactionFabric fabric;

    out << "Tarsel-X exchanges against the simulated chassis\n";
    out << "Paced at 19200 baud, 10 bits per byte, " << PacedRuns << " runs each:\n";
    out.flush();
    // The measurements run in this order, and the first failure skips the rest.
    if (!measurePaced(out, "GetAllDeviceInfo",
                      [&fabric] { return fabric.createGetAllDeviceInfo(); })
        || !measurePaced(out, "UpdateDeviceInfo",
                         [&fabric] { return fabric.createUpdateDeviceInfo(); })) {
        out << "an exchange failed\n";
        return 1;
    }
    out << "Unpaced, " << UnpacedRuns << " runs:\n";
    // Shows the heading before the long measurement begins.
    out.flush();
    if (!measureUnpaced(out)) {
        out << "an exchange failed\n";
        return 1;
    }
    return 0;
}
