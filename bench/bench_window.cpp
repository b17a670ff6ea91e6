// The whole program at work, measured. Two modes:
//   bench_window poll [seconds]   four simulated Tarsel-X chassis (in a separate tarsel-sim
//                                 process, so only the program is measured) polled for the given
//                                 time (default 60 s): CPU time as a share of one core, peak RSS
//   bench_window first-tab        one simulated chassis in a catalog of one port: time from the
//                                 start of the process to the first tab shown
#include "EventLog.h"
#include "MainWindow.h"
#include "PortCatalog.h"
#include "SimulatedChassis.h"
#include "StartUp.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QMap>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTabWidget>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QElapsedTimer sinceStart;

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long peakRssKiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// CPU seconds per thread name, from /proc (Linux): tells the GUI thread from the invokers' workers.
QMap<QString, double> cpuByThread()
{
    QMap<QString, double> byName;
    const double tick = double(sysconf(_SC_CLK_TCK));
    const QStringList tasks
        = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(task));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString line = QString::fromLatin1(stat.readAll());
        const int open = line.indexOf(QLatin1Char('(')), close = line.lastIndexOf(QLatin1Char(')'));
        const QStringList fields = line.mid(close + 2).split(QLatin1Char(' '));
        if (open < 0 || close < 0 || fields.size() < 13)
            continue;
        const QString name = task == QString::number(getpid())
            ? QStringLiteral("GUI thread")
            : line.mid(open + 1, close - open - 1);
        byName[name] += (fields.at(11).toDouble() + fields.at(12).toDouble()) / tick;
    }
    return byName;
}

bool waitFor(const std::function<bool()> &condition, int msecs)
{
    const QDeadlineTimer deadline(msecs);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return condition();
}

int tabCount(const MainWindow &window)
{
    return window.findChild<QTabWidget *>(QStringLiteral("tabs"))->count();
}

int poll(int seconds)
{
    QProcess simulator;
    simulator.setProgram(QCoreApplication::applicationDirPath()
                         + QStringLiteral("/../sim/tarsel-sim"));
    simulator.setArguments({QStringLiteral("--chassis"),
                            QStringLiteral("tarselx,tarselx,tarselx,tarselx"),
                            QStringLiteral("--living"), QStringLiteral("on")});
    simulator.start();
    QStringList paths;
    const QRegularExpression onPath(QStringLiteral(" on (\\S+),"));
    while (paths.size() < 4 && simulator.waitForReadyRead(5000)) {
        while (simulator.canReadLine()) {
            const auto match = onPath.match(QString::fromLocal8Bit(simulator.readLine()));
            if (match.hasMatch())
                paths << match.captured(1);
        }
    }
    if (paths.size() < 4) {
        std::fprintf(stderr, "tarsel-sim did not start four chassis\n");
        return 1;
    }

    MainWindow window(PortCatalog::fixed(paths));
    window.show();
    if (!waitFor([&window] { return tabCount(window) == 4; }, 20000)) {
        std::fprintf(stderr, "the four chassis were not found\n");
        return 1;
    }
    const double cpuBefore = cpuSeconds();
    const QMap<QString, double> threadsBefore = cpuByThread();
    QElapsedTimer wall;
    wall.start();
    // A plain event loop, as the program runs: nothing here may spin.
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double cpu = cpuSeconds() - cpuBefore;
    const double elapsed = wall.elapsed() / 1000.0;
    std::printf("polling 4 chassis for %.1f s: CPU %.3f s = %.2f%% of one core; peak RSS %.1f MiB; "
                "tabs still shown: %d\n",
                elapsed, cpu, 100.0 * cpu / elapsed, peakRssKiB() / 1024.0, tabCount(window));
    const QMap<QString, double> threadsAfter = cpuByThread();
    for (auto it = threadsAfter.cbegin(); it != threadsAfter.cend(); ++it)
        std::printf("  %-16s %.3f s\n", qPrintable(it.key()),
                    it.value() - threadsBefore.value(it.key()));
    simulator.write("quit\n");
    simulator.waitForFinished(2000);
    return 0;
}

int firstTab()
{
    Sim::SimulatedChassis chassis(Sim::Model::TarselX);
    MainWindow window(PortCatalog::fixed({chassis.slavePath()}));
    window.show();
    if (!waitFor([&window] { return tabCount(window) == 1; }, 10000)) {
        std::fprintf(stderr, "the chassis was not found\n");
        return 1;
    }
    std::printf("first tab shown %lld ms after the process started\n",
                static_cast<long long>(sinceStart.elapsed()));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    sinceStart.start();
    StartUp::beforeApplication();
    QApplication app(argc, argv);
    StartUp::setIdentity();
    // Names and logs of the run go to a scratch directory.
    QTemporaryDir scratch;
    QDir::setCurrent(scratch.path());
    EventLog::setDefaultBaseDirectory(scratch.path());

    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("poll");
    if (mode == QLatin1String("first-tab"))
        return firstTab();
    return poll(argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 60);
}
