// tarselctl monitor over 32 simulated chassis: the monitor process' CPU share of one core and its
// resident memory, per chassis; then the time from a slot's fault in the simulator to the firing
// alert in Prometheus (Debian's, on loopback, with the shipped rules). With --dark-tarsel D, D of
// the chassis are Tarsel whose four Vomar modules receive nothing (level 0, diagnostics on), and
// the growth of the monitor's logs (daily event logs and standard error, the journal's share) is
// measured over the same window.
//
//   bench_monitor [--chassis N] [--dark-tarsel D] [--seconds S] [--interval-ms MS] [--faults K]

#include "MonitorProcess.h"
#include "ProcessUsage.h"
#include "PrometheusServer.h"
#include "SimulatedChassis.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

using Sim::ChassisSetup;
using Sim::SimulatedChassis;
using Sim::SlotSetup;

namespace {

// User plus system CPU seconds of a process.
bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (condition())
            return true;
        QThread::msleep(20);
    }
    return false;
}

// CPU share and memory of a monitor of `count` chassis over `seconds` once all are found, and
// what its logs grew by meanwhile.
struct Load
{
    double cpuShare = 0; // of one core
    double rssMiB = 0;
    qint64 darkLogBytes = 0; // event logs of the dark Tarsel chassis
    qint64 otherLogBytes = 0; // event logs of the other chassis
    qint64 errorBytes = 0; // standard error (what journald keeps)
    double seconds = 0;
};

// Bytes of the event logs of the Tarsel chassis (serial numbers without "PSN") or of the others.
qint64 logBytes(const QString &directory, bool tarselOnly)
{
    qint64 bytes = 0;
    const QFileInfoList files = QDir(QDir(directory).filePath(QStringLiteral("logs")))
                                    .entryInfoList({QStringLiteral("*.log")}, QDir::Files);
    for (const QFileInfo &file : files) {
        const bool tarsel = !file.fileName().startsWith(QLatin1String("PSN"));
        if (tarsel == tarselOnly)
            bytes += file.size();
    }
    return bytes;
}

qint64 errorBytes(const QString &directory)
{
    return QFileInfo(QDir(directory).filePath(QStringLiteral("monitor-events.txt"))).size();
}

Load measure(int count, int seconds, std::vector<std::unique_ptr<SimulatedChassis>> &chassis,
             const QString &directory, quint16 port)
{
    MonitorProcess monitor(directory);
    QStringList arguments {QStringLiteral("--metrics-listen"),
                           QStringLiteral("127.0.0.1:%1").arg(port)};
    for (int i = 0; i < count; ++i)
        arguments << QStringLiteral("--port") << chassis[size_t(i)]->slavePath();
    QElapsedTimer found;
    found.start();
    monitor.start(arguments);
    if (!waitFor([&] { return monitor.countEvents(QStringLiteral("Найдено устройство")) == count; },
                 120000))
        std::fprintf(stderr, "only %d of %d chassis found:\n%s\n",
                     monitor.countEvents(QStringLiteral("Найдено устройство")), count,
                     qPrintable(monitor.events().join(QLatin1Char('\n'))));
    std::printf("  %d chassis found in %.1f s\n", count, found.elapsed() / 1000.0);
    QThread::sleep(2); // the first full reads are over
    const double cpuBefore = ProcessUsage::cpuSeconds(monitor.processId());
    const qint64 darkBefore = logBytes(directory, true);
    const qint64 otherBefore = logBytes(directory, false);
    const qint64 errorBefore = errorBytes(directory);
    QElapsedTimer wall;
    wall.start();
    QThread::sleep(unsigned(seconds));
    Load load;
    load.seconds = wall.elapsed() / 1000.0;
    load.cpuShare = (ProcessUsage::cpuSeconds(monitor.processId()) - cpuBefore) / load.seconds;
    load.rssMiB = ProcessUsage::residentMiB(monitor.processId());
    load.darkLogBytes = logBytes(directory, true) - darkBefore;
    load.otherLogBytes = logBytes(directory, false) - otherBefore;
    load.errorBytes = errorBytes(directory) - errorBefore;
    monitor.terminate();
    return load;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption chassisOption(QStringLiteral("chassis"), QString(),
                                           QStringLiteral("n"), QStringLiteral("32"));
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QString(),
                                           QStringLiteral("s"), QStringLiteral("60"));
    const QCommandLineOption intervalOption(QStringLiteral("interval-ms"), QString(),
                                            QStringLiteral("ms"), QStringLiteral("1000"));
    const QCommandLineOption faultsOption(QStringLiteral("faults"), QString(), QStringLiteral("k"),
                                          QStringLiteral("5"));
    const QCommandLineOption darkOption(QStringLiteral("dark-tarsel"), QString(),
                                        QStringLiteral("d"), QStringLiteral("0"));
    parser.addOptions({chassisOption, darkOption, secondsOption, intervalOption, faultsOption});
    parser.process(app);
    const int count = parser.value(chassisOption).toInt();
    const int dark = qBound(0, parser.value(darkOption).toInt(), count);
    const int seconds = parser.value(secondsOption).toInt();
    const int intervalMs = parser.value(intervalOption).toInt();
    const int faults = parser.value(faultsOption).toInt();

    std::vector<std::unique_ptr<SimulatedChassis>> chassis;
    for (int i = 0; i < count; ++i) {
        ChassisSetup setup = ChassisSetup::demo(Sim::Model::TarselX);
        setup.serialNumber = quint32(50000 + i);
        setup.slots[4] = SlotSetup::vomarR(101700);
        if (i >= count - dark) {
            // Dark slots: modules present, diagnostics on, nothing received; nothing else moves.
            setup = ChassisSetup::blank(Sim::Model::Tarsel);
            setup.serialNumber = quint32(2000 + i);
            for (int slot = 0; slot < 4; ++slot)
                setup.slots[size_t(slot)] = SlotSetup::vomar(175250 + 8000 * quint32(slot), 0);
            setup.living = false;
        }
        chassis.push_back(std::make_unique<SimulatedChassis>(setup));
    }
    QTemporaryDir directory;

    std::printf("Monitor without chassis, then with %d simulated chassis (%d Tarsel-X with demo "
                "slots, living; %d Tarsel with dark slots), %d s each:\n",
                count, count - dark, dark, seconds);
    const Load idle = measure(0, seconds, chassis, directory.path(), freeLoopbackPort());
    const Load loaded = measure(count, seconds, chassis, directory.path(), freeLoopbackPort());
    std::printf("  no chassis: %.3f %% of a core, %.1f MiB resident\n", idle.cpuShare * 100,
                idle.rssMiB);
    std::printf("  %d chassis: %.3f %% of a core, %.1f MiB resident\n", count,
                loaded.cpuShare * 100, loaded.rssMiB);
    std::printf("  per chassis: %.3f %% of a core, %.3f MiB (above the monitor without chassis)\n",
                (loaded.cpuShare - idle.cpuShare) * 100 / count,
                (loaded.rssMiB - idle.rssMiB) / count);
    const auto perDay = [&](qint64 bytes) { return bytes * 86400.0 / loaded.seconds / 1e6; };
    std::printf(
        "  log growth over %.0f s with %d dark Tarsel of %d chassis: event logs of the dark "
        "Tarsel %lld bytes (%.2f MB a day), of the other chassis %lld bytes (%.2f MB a "
        "day), standard error %lld bytes (%.2f MB a day)\n",
        loaded.seconds, dark, count, static_cast<long long>(loaded.darkLogBytes),
        perDay(loaded.darkLogBytes), static_cast<long long>(loaded.otherLogBytes),
        perDay(loaded.otherLogBytes), static_cast<long long>(loaded.errorBytes),
        perDay(loaded.errorBytes));

    // Fault to firing alert.
    MonitorProcess monitor(directory.path());
    const QString listen = QStringLiteral("127.0.0.1:%1").arg(freeLoopbackPort());
    QStringList arguments {QStringLiteral("--metrics-listen"), listen};
    for (const auto &c : chassis)
        arguments << QStringLiteral("--port") << c->slavePath();
    monitor.start(arguments);
    waitFor([&] { return monitor.countEvents(QStringLiteral("Найдено устройство")) == count; },
            120000);
    PrometheusServer prometheus;
    if (!prometheus.start({listen}, QStringLiteral(TARSEL_ALERT_RULES), intervalMs)) {
        std::fprintf(stderr, "%s\n", qPrintable(prometheus.errorString()));
        return 1;
    }
    waitFor([&] { return !prometheus.query(QStringLiteral("tarsel_chassis_up == 1")).isEmpty(); },
            60000);
    std::printf("Fault to firing alert, scrape and evaluation interval %d ms each (bound: one "
                "scrape plus one evaluation, %d ms, plus the poll of 800 ms and its exchange):\n",
                intervalMs, 2 * intervalMs);
    std::vector<qint64> times;
    SimulatedChassis &target = *chassis[size_t(count / 2)];
    const QMap<QString, QString> labels {{QStringLiteral("slot"), QStringLiteral("4")}};
    for (int i = 0; i < faults; ++i) {
        QElapsedTimer timer;
        timer.start();
        target.setNotResponding(4, true);
        if (!waitFor(
                [&] {
                    return prometheus.isFiring(QStringLiteral("TarselSlotNotResponding"), labels);
                },
                60000)) {
            std::fprintf(stderr, "the alert did not fire\n");
            return 1;
        }
        times.push_back(timer.elapsed());
        std::printf("  fault %d: firing after %lld ms\n", i + 1,
                    static_cast<long long>(times.back()));
        target.setNotResponding(4, false);
        waitFor([&] { return !prometheus.isFiring(QStringLiteral("TarselSlotNotResponding"), {}); },
                60000);
    }
    std::sort(times.begin(), times.end());
    std::printf("  median %lld ms, longest %lld ms\n",
                static_cast<long long>(times[times.size() / 2]),
                static_cast<long long>(times.back()));
    monitor.terminate();
    return 0;
}
