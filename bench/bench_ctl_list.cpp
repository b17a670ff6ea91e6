// tarselctl list over eight simulated chassis at line speed, and the window's device search over
// the same ports (all at once, as both programs search), from its start to the last chassis handed
// over. The goal: both within 1.2 identification windows (1000 ms each), however many ports.
//
//   build/bench/bench_ctl_list [runs]

#include "DeviceSearch.h"
#include "PortCatalog.h"
#include "SimulatedChassis.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QProcess>
#include <QtCore/QTextStream>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Only scales the printed results: 1200 ms is shown as 1.20 windows.
constexpr double IdentificationWindowMs = 1000.0;
constexpr int PortCount = 8;

struct Scenario
{
    const char *name;
    int silentEvery; // every n-th chassis does not answer (0: all answer)
};

// Even positions get a Tarsel-X and odd ones a Tarsel, with serial numbers 1000 to 1007.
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
        // With silentEvery at 2, positions 0, 2, 4 and 6 fall silent, which are the Tarsel-X ones.
        // Zero is tested first because i % 0 is undefined.
        if (scenario.silentEvery && i % scenario.silentEvery == 0)
            chassis.back()->setSilent(true);
    }
    return chassis;
}

// Sorts its own copy, so the caller's list keeps its order. An even count gives the upper of the
// two middle values: the third of four. The list must not be empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Text that is no number converts to 0 and is raised to 1, so each median has at least one
    // value.
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    QTextStream out(stdout);
    const Scenario scenarios[] = {{"eight chassis answer", 0}, {"four answer, four silent", 2}};

    for (const Scenario &scenario : scenarios) {
        // These chassis serve both measurements of the scenario, first the search and then
        // tarselctl, on the same ports.
        const auto chassis = startChassis(scenario);
        QStringList arguments {QStringLiteral("--no-system-ports")};
        for (const auto &one : chassis)
            arguments << QStringLiteral("--port") << one->slavePath();
        arguments << QStringLiteral("list");
        // 8 - 8 / 2 leaves 4. This agrees with startChassis() as long as silentEvery divides
        // PortCount: with 3 it would silence positions 0, 3 and 6, while 8 / 3 gives only 2.
        const int answering
            = scenario.silentEvery ? PortCount - PortCount / scenario.silentEvery : PortCount;

        // The window's search, as the window runs it: from its start to the last chassis handed
        // over, each with its port open in an invoker of its own.
        QStringList paths;
        for (const auto &one : chassis)
            paths << one->slavePath();
        std::vector<double> searched;
        for (int run = 0; run < runs; ++run) {
            // Declared before the search and so destroyed after it. What was found is kept to the
            // end of the run and released before the next run searches the same ports.
            std::vector<FoundPort> held;
            DeviceSearch search(PortCatalog::fixed(paths));
            QEventLoop loop;
            QElapsedTimer timer;
            QObject::connect(&search, &DeviceSearch::found, &loop, [&](const FoundPort &found) {
                held.push_back(found);
                // The clock stops at the last expected chassis; whatever the pass still does with
                // silent ports is not counted.
                if (int(held.size()) == answering) {
                    searched.push_back(double(timer.nsecsElapsed()) / 1e6);
                    loop.quit();
                }
            });
            // Ends a run whose pass fell short, which would otherwise go on waiting for the
            // missing chassis. Its time is recorded all the same, so `searched` gets a value.
            QObject::connect(&search, &DeviceSearch::passFinished, &loop, [&] {
                if (int(held.size()) != answering) {
                    out << "  search pass found " << held.size() << " of " << answering << "\n";
                    searched.push_back(double(timer.nsecsElapsed()) / 1e6);
                    loop.quit();
                }
            });
            // Started before the search, because both handlers read it.
            timer.start();
            search.start();
            loop.exec();
        }

        // tarselctl list, the whole process as a script runs it.
        std::vector<double> listed;
        for (int run = 0; run < runs; ++run) {
            QProcess process;
            QElapsedTimer timer;
            // Started before the process is launched, so the figure includes its start-up and
            // exit. The output is parsed only after the time is taken.
            timer.start();
            process.start(QStringLiteral(TARSELCTL_PATH), arguments);
            process.waitForFinished(30000);
            listed.push_back(double(timer.nsecsElapsed()) / 1e6);
            const int lines = QString::fromLocal8Bit(process.readAllStandardOutput())
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                  .size();
            // The list has one line more than there are chassis: five lines for four that answer.
            // A failed run is reported, yet its time stays in the median.
            if (process.exitCode() != 0 || lines != answering + 1)
                out << "  list failed: exit " << process.exitCode() << ", " << lines - 1
                    << " chassis of " << answering << "\n";
        }

        const double list = median(listed);
        out << scenario.name << ", " << runs << " runs at 19200 baud:\n";
        const double search = median(searched);
        out << "  window's search, all ports at once, start to last chassis handed over: median "
            << qRound(search)
            << " ms = " << QString::number(search / IdentificationWindowMs, 'f', 2)
            << " identification windows\n";
        out << "  tarselctl list (process start to exit): median " << qRound(list) << " ms (min "
            << qRound(*std::min_element(listed.begin(), listed.end())) << ", max "
            << qRound(*std::max_element(listed.begin(), listed.end()))
            << ") = " << QString::number(list / IdentificationWindowMs, 'f', 2)
            << " identification windows (goal <= 1.2)\n";
        out.flush();
    }
    return 0;
}
