// Round-trip time of an identification exchange between the program's link and a simulated
// chassis over a pseudo-terminal: without pacing (software overhead of link plus simulator) and
// with pacing at 19200 baud (against the wire time of the same bytes).
//
//   build/bench/bench_simexchange [exchanges-unpaced] [exchanges-paced]

#include "Commands.h"
#include "DeviceInfo.h"
#include "SerialLink.h"
#include "SimulatedChassis.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTextStream>
#include <QtSerialPort/QSerialPort>
#include <algorithm>
#include <vector>

using namespace std::chrono_literals;

namespace {

struct Figures
{
    double medianUs = 0;
    double p99Us = 0;
    double meanUs = 0;
    int failures = 0;
};

double percentile(std::vector<qint64> sorted, double p)
{
    const size_t index = std::min(sorted.size() - 1, size_t(p * double(sorted.size() - 1) + 0.5));
    return double(sorted[index]) / 1000.0;
}

Figures measure(Sim::Model model, Sim::Pacing pacing, int exchanges)
{
    Sim::ChassisSetup setup = Sim::ChassisSetup::demo(model);
    setup.living = false;
    setup.pacing = pacing;
    Sim::SimulatedChassis chassis(setup);
    QSerialPort port;
    port.setPortName(chassis.slavePath());
    Figures figures;
    if (!port.open(QIODevice::ReadWrite) || !SerialLink(&port).setupPort()) {
        figures.failures = exchanges;
        return figures;
    }
    SerialLink link(&port);
    const int replyLength = model == Sim::Model::TarselX ? int(sizeof(DeviceInfo)) : 2;
    char reply[sizeof(DeviceInfo)] = {};
    // Warm up the thread and the terminal before counting.
    for (int i = 0; i < 20; ++i)
        link.exchange(CmdIdentify, reply, replyLength, 2000ms);
    std::vector<qint64> times;
    times.reserve(size_t(exchanges));
    QElapsedTimer timer;
    for (int i = 0; i < exchanges; ++i) {
        timer.start();
        const bool ok = link.exchange(CmdIdentify, reply, replyLength, 2000ms);
        const qint64 ns = timer.nsecsElapsed();
        if (!ok) {
            ++figures.failures;
            continue;
        }
        times.push_back(ns);
    }
    if (times.empty())
        return figures;
    std::sort(times.begin(), times.end());
    figures.medianUs = percentile(times, 0.5);
    figures.p99Us = percentile(times, 0.99);
    double sum = 0;
    for (const qint64 t : times)
        sum += double(t);
    figures.meanUs = sum / double(times.size()) / 1000.0;
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int unpaced = args.size() > 1 ? args.at(1).toInt() : 2000;
    const int paced = args.size() > 2 ? args.at(2).toInt() : 200;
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

        const Figures off = measure(model, Sim::Pacing::Off, unpaced);
        out << name << " identification, pacing off, " << unpaced << " exchanges: median "
            << off.medianUs << " us, 99th percentile " << off.p99Us << " us, mean " << off.meanUs
            << " us, failures " << off.failures << "\n";

        const Figures on = measure(model, Sim::Pacing::LineSpeed, paced);
        out << name << " identification, pacing 19200 baud, " << paced << " exchanges: median "
            << on.medianUs << " us, 99th percentile " << on.p99Us << " us; wire time of "
            << lineBytes << " bytes " << wireUs << " us; median / wire time "
            << qSetRealNumberPrecision(3) << on.medianUs / wireUs << qSetRealNumberPrecision(1)
            << ", failures " << on.failures << "\n";
        out.flush();
    }
    return 0;
}
