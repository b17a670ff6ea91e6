// tarselctl list over eight simulated chassis at line speed, against the window's device search
// going over the same ports one after another. The goal: the whole list within 1.2 identification
// windows (1000 ms each), however many ports.
//
//   build/bench/bench_ctl_list [runs]

#include "SearchDevice.h"
#include "SimulatedChassis.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QTextStream>
#include <QtSerialPort/QSerialPort>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr double IdentificationWindowMs = 1000.0;
constexpr int PortCount = 8;

struct Scenario
{
    const char *name;
    int silentEvery; // every n-th chassis does not answer (0: all answer)
};

std::vector<std::unique_ptr<Sim::SimulatedChassis>> startChassis(const Scenario &scenario)
{
    std::vector<std::unique_ptr<Sim::SimulatedChassis>> chassis;
    for (int i = 0; i < PortCount; ++i) {
        Sim::ChassisSetup setup
            = Sim::ChassisSetup::demo(i % 2 ? Sim::Model::Tarsel : Sim::Model::TarselX);
        setup.living = false;
        setup.pacing = Sim::Pacing::LineSpeed;
        setup.serialNumber = quint32(1000 + i);
        chassis.push_back(std::make_unique<Sim::SimulatedChassis>(setup));
        if (scenario.silentEvery && i % scenario.silentEvery == 0)
            chassis.back()->setSilent(true);
    }
    return chassis;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    QTextStream out(stdout);
    const Scenario scenarios[] = {{"eight chassis answer", 0}, {"four answer, four silent", 2}};

    for (const Scenario &scenario : scenarios) {
        const auto chassis = startChassis(scenario);
        QStringList arguments {QStringLiteral("--no-system-ports")};
        for (const auto &one : chassis)
            arguments << QStringLiteral("--port") << one->slavePath();
        arguments << QStringLiteral("list");
        const int answering
            = scenario.silentEvery ? PortCount - PortCount / scenario.silentEvery : PortCount;

        // The window's search: one port after another, as one search pass goes over them.
        std::vector<double> sequential;
        for (int run = 0; run < runs; ++run) {
            std::vector<std::unique_ptr<QSerialPort>> held;
            int found = 0;
            QElapsedTimer timer;
            timer.start();
            for (const auto &one : chassis) {
                auto port = std::make_unique<QSerialPort>();
                SearchDevice::DeviceType type = SearchDevice::Tarsel;
                PortProblems problems;
                if (SearchDevice::tryPort(port.get(), one->slavePath(), type, problems)) {
                    ++found;
                    held.push_back(std::move(port));
                }
            }
            sequential.push_back(double(timer.nsecsElapsed()) / 1e6);
            if (found != answering)
                out << "  search pass found " << found << " of " << answering << "\n";
        }

        // tarselctl list, the whole process as a script runs it.
        std::vector<double> listed;
        for (int run = 0; run < runs; ++run) {
            QProcess process;
            QElapsedTimer timer;
            timer.start();
            process.start(QStringLiteral(TARSELCTL_PATH), arguments);
            process.waitForFinished(30000);
            listed.push_back(double(timer.nsecsElapsed()) / 1e6);
            const int lines = QString::fromLocal8Bit(process.readAllStandardOutput())
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                  .size();
            if (process.exitCode() != 0 || lines != answering + 1)
                out << "  list failed: exit " << process.exitCode() << ", " << lines - 1
                    << " chassis of " << answering << "\n";
        }

        const double list = median(listed);
        out << scenario.name << ", " << runs << " runs at 19200 baud:\n";
        out << "  window's search, port after port: median " << qRound(median(sequential))
            << " ms\n";
        out << "  tarselctl list (process start to exit): median " << qRound(list) << " ms (min "
            << qRound(*std::min_element(listed.begin(), listed.end())) << ", max "
            << qRound(*std::max_element(listed.begin(), listed.end()))
            << ") = " << QString::number(list / IdentificationWindowMs, 'f', 2)
            << " identification windows (goal <= 1.2)\n";
        out.flush();
    }
    return 0;
}
