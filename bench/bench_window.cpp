// The whole program at work, measured. Three modes:
//   bench_window poll [seconds]   four simulated Tarsel-X chassis (in a separate tarsel-sim
//                                 process, so only the program is measured) polled for the given
//                                 time (default 60 s): CPU time as a share of one core, resident
//                                 memory (total, anonymous, OpenGL/Mesa libraries)
//   bench_window first-tab        one simulated chassis in a catalog of one port: time from the
//                                 start of the process to the first tab drawn
//   bench_window display [seconds] [runs]
//                                 both of the above on a real X server (Xvfb, started here) next
//                                 to offscreen, each in a fresh process: offscreen; xcb as the
//                                 program starts; xcb with Qt's GLX integration forced. The
//                                 first tab is timed from the launch of the process, `runs` times
//                                 (default 5); the X server's own CPU time is shown beside the
//                                 program's.
//   bench_window all-tabs [runs]  eight simulated chassis ports at line speed, four of them silent:
//                                 time from the window's start to all four tabs, and the time a
//                                 chassis that went silent and answers again takes back to its tab
//                                 (medians of `runs`, default 5)
// The first modes take the platform from QT_QPA_PLATFORM like any Qt program.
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
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

qint64 monotonicNs()
{
    // CLOCK_MONOTONIC: the same clock in every process, so a parent can hand its launch time over.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

const qint64 mainStartedNs = monotonicNs();

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// User plus system CPU seconds of a process or thread from its stat file (Linux).
double cpuSecondsOf(const QString &statPath)
{
    QFile stat(statPath);
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QString line = QString::fromLatin1(stat.readAll());
    const QStringList fields = line.mid(line.lastIndexOf(QLatin1Char(')')) + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// CPU seconds per thread name, from /proc (Linux): tells the GUI thread from the invokers' workers.
QMap<QString, double> cpuByThread()
{
    QMap<QString, double> byName;
    const QStringList tasks
        = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        const QString statPath = QStringLiteral("/proc/self/task/%1/stat").arg(task);
        QFile stat(statPath);
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString line = QString::fromLatin1(stat.readAll());
        const int open = line.indexOf(QLatin1Char('(')), close = line.lastIndexOf(QLatin1Char(')'));
        if (open < 0 || close < 0)
            continue;
        const QString name = task == QString::number(getpid())
            ? QStringLiteral("GUI thread")
            : line.mid(open + 1, close - open - 1);
        byName[name] += cpuSecondsOf(statPath);
    }
    return byName;
}

// A "VmRSS:  12345 kB" line of /proc/self/status, in MiB.
double statusMiB(const QByteArray &status, const char *key)
{
    const QRegularExpression line(QStringLiteral("^%1:\\s+(\\d+) kB").arg(QLatin1String(key)),
                                  QRegularExpression::MultilineOption);
    const auto match = line.match(QString::fromLatin1(status));
    return match.hasMatch() ? match.captured(1).toDouble() / 1024.0 : 0;
}

// Resident MiB of the OpenGL stack (Mesa drivers, LLVM, GL/EGL dispatch, DRM) in this process.
double openGlResidentMiB()
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return 0;
    const QRegularExpression glLibrary(
        QStringLiteral("/(libLLVM|libGL|libEGL|libgbm|libglapi|libdrm|libgallium|libxcb-glx|"
                       "libxshmfence|libsensors|libvulkan)[^/]*$|/dri/"));
    const QRegularExpression mapping(QStringLiteral("^[0-9a-f]+-[0-9a-f]+ "));
    bool inGl = false;
    double kiB = 0;
    // Read whole: a file under /proc reports size 0, so QFile::atEnd() would end a line loop early.
    const QList<QByteArray> lines = smaps.readAll().split('\n');
    for (const QByteArray &bytes : lines) {
        const QString line = QString::fromLatin1(bytes).trimmed();
        if (mapping.match(line).hasMatch())
            inGl = glLibrary.match(line).hasMatch();
        else if (inGl && line.startsWith(QLatin1String("Rss:")))
            kiB += line.mid(4).trimmed().section(QLatin1Char(' '), 0, 0).toDouble();
    }
    return kiB / 1024.0;
}

void printMemory()
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray status = file.readAll();
    std::printf("resident %.1f MiB (anonymous %.1f, files %.1f, shared memory %.1f; OpenGL stack "
                "%.1f); peak %.1f MiB\n",
                statusMiB(status, "VmRSS"), statusMiB(status, "RssAnon"),
                statusMiB(status, "RssFile"), statusMiB(status, "RssShmem"), openGlResidentMiB(),
                statusMiB(status, "VmHWM"));
}

bool waitFor(const std::function<bool()> &condition, int msecs)
{
    const QDeadlineTimer deadline(msecs);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return condition();
}

QTabWidget *tabsOf(const MainWindow &window)
{
    return window.findChild<QTabWidget *>(QStringLiteral("tabs"));
}

int tabCount(const MainWindow &window)
{
    return tabsOf(window)->count();
}

int poll(int seconds, qint64 xServerPid)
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
    const QString xServerStat = QStringLiteral("/proc/%1/stat").arg(xServerPid);
    const double cpuBefore = cpuSeconds();
    const double xServerBefore = xServerPid > 0 ? cpuSecondsOf(xServerStat) : 0;
    const QMap<QString, double> threadsBefore = cpuByThread();
    QElapsedTimer wall;
    wall.start();
    // A plain event loop, as the program runs: nothing here may spin.
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double cpu = cpuSeconds() - cpuBefore;
    const double elapsed = wall.elapsed() / 1000.0;
    std::printf("polling 4 chassis for %.1f s: CPU %.3f s = %.2f%% of one core; tabs still shown: "
                "%d\n",
                elapsed, cpu, 100.0 * cpu / elapsed, tabCount(window));
    if (xServerPid > 0) {
        const double xServer = cpuSecondsOf(xServerStat) - xServerBefore;
        std::printf("  X server         %.3f s = %.2f%% of one core\n", xServer,
                    100.0 * xServer / elapsed);
    }
    const QMap<QString, double> threadsAfter = cpuByThread();
    for (auto it = threadsAfter.cbegin(); it != threadsAfter.cend(); ++it)
        std::printf("  %-16s %.3f s\n", qPrintable(it.key()),
                    it.value() - threadsBefore.value(it.key()));
    printMemory();
    simulator.write("quit\n");
    simulator.waitForFinished(2000);
    return 0;
}

// Notes the moment the tab widget, hidden until the first chassis is found, is first drawn.
class FirstPaint : public QObject
{
public:
    qint64 atNs = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && atNs == 0)
            atNs = monotonicNs();
        return QObject::eventFilter(watched, event);
    }
};

int firstTab(qint64 launchedNs)
{
    Sim::SimulatedChassis chassis(Sim::Model::TarselX);
    MainWindow window(PortCatalog::fixed({chassis.slavePath()}));
    FirstPaint firstPaint;
    tabsOf(window)->installEventFilter(&firstPaint);
    window.show();
    if (!waitFor([&firstPaint] { return firstPaint.atNs != 0; }, 10000)) {
        std::fprintf(stderr, "the chassis was not found\n");
        return 1;
    }
    if (launchedNs > 0)
        std::printf("first tab drawn %.1f ms after the process was launched\n",
                    double(firstPaint.atNs - launchedNs) / 1e6);
    else
        std::printf("first tab drawn %.1f ms after main() started\n",
                    double(firstPaint.atNs - mainStartedNs) / 1e6);
    printMemory();
    return 0;
}

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int allTabs(int runs)
{
    std::vector<double> toAllTabs, backOnItsTab;
    for (int run = 0; run < runs; ++run) {
        std::vector<std::unique_ptr<Sim::SimulatedChassis>> chassis;
        QStringList paths;
        for (int i = 0; i < 8; ++i) {
            Sim::ChassisSetup setup
                = Sim::ChassisSetup::demo(i % 4 < 2 ? Sim::Model::TarselX : Sim::Model::Tarsel);
            setup.pacing = Sim::Pacing::LineSpeed;
            setup.serialNumber = quint32(2000 + i);
            chassis.push_back(std::make_unique<Sim::SimulatedChassis>(setup));
            // The silent ones come first, so the last chassis waits for them in a search pass.
            chassis.back()->setSilent(i % 2 == 0);
            paths << chassis.back()->slavePath();
        }
        QElapsedTimer timer;
        timer.start();
        MainWindow window(PortCatalog::fixed(paths));
        window.show();
        if (!waitFor([&window] { return tabCount(window) == 4; }, 20000)) {
            std::fprintf(stderr, "the four chassis did not get their tabs\n");
            return 1;
        }
        toAllTabs.push_back(double(timer.nsecsElapsed()) / 1e6);

        // The last chassis goes silent until its tab is gone, then answers again.
        chassis.back()->setSilent(true);
        if (!waitFor([&window] { return tabCount(window) == 3; }, 20000)) {
            std::fprintf(stderr, "the silent chassis kept its tab\n");
            return 1;
        }
        timer.restart();
        chassis.back()->setSilent(false);
        if (!waitFor([&window] { return tabCount(window) == 4; }, 20000)) {
            std::fprintf(stderr, "the chassis did not come back\n");
            return 1;
        }
        backOnItsTab.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("eight ports, four silent, %d runs at 19200 baud:\n", runs);
    std::printf("  window start to all four tabs: median %.0f ms = %.2f identification windows "
                "(min %.0f, max %.0f; goal <= 1.2)\n",
                medianOf(toAllTabs), medianOf(toAllTabs) / 1000.0,
                *std::min_element(toAllTabs.begin(), toAllTabs.end()),
                *std::max_element(toAllTabs.begin(), toAllTabs.end()));
    std::printf("  a chassis answering again, back on its tab: median %.0f ms (min %.0f, max %.0f; "
                "one pass and its pause: about 2000 ms)\n",
                medianOf(backOnItsTab), *std::min_element(backOnItsTab.begin(), backOnItsTab.end()),
                *std::max_element(backOnItsTab.begin(), backOnItsTab.end()));
    return 0;
}

// Runs this benchmark again in another mode and environment; returns its standard output.
QString runChild(const QProcessEnvironment &environment, const QStringList &arguments,
                 int timeoutMs)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setProgram(QCoreApplication::applicationFilePath());
    QStringList withLaunch = arguments;
    if (arguments.first() == QLatin1String("first-tab"))
        withLaunch << QString::number(monotonicNs());
    child.setArguments(withLaunch);
    child.start();
    if (!child.waitForFinished(timeoutMs)) {
        child.kill();
        child.waitForFinished(2000);
        return QString();
    }
    return QString::fromLocal8Bit(child.readAllStandardOutput());
}

int display(int seconds, int runs)
{
    QProcess xServer;
    xServer.setProgram(QStringLiteral("Xvfb"));
    // -displayfd 1: the server picks a free display and writes its number to standard output.
    xServer.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"),
                          QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                          QStringLiteral("-screen"), QStringLiteral("0"),
                          QStringLiteral("1280x1024x24")});
    xServer.start();
    if (!xServer.waitForStarted(5000)) {
        std::fprintf(stderr, "cannot start Xvfb (Debian package xvfb)\n");
        return 1;
    }
    QString displayNumber;
    while (displayNumber.isEmpty() && xServer.waitForReadyRead(10000))
        displayNumber = QString::fromLatin1(xServer.readAllStandardOutput()).trimmed();
    if (displayNumber.isEmpty()) {
        std::fprintf(stderr, "Xvfb did not report its display\n");
        return 1;
    }
    std::printf("Xvfb on :%s\n", qPrintable(displayNumber));

    struct Variant
    {
        const char *name;
        QProcessEnvironment environment;
        bool onXServer;
    };
    QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    // A desktop session has a private runtime directory; without one Qt warns on every start.
    QTemporaryDir runtimeDir;
    if (!base.contains(QStringLiteral("XDG_RUNTIME_DIR")))
        base.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.path());
    base.remove(QStringLiteral("QT_XCB_GL_INTEGRATION"));
    base.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QProcessEnvironment offscreen = base;
    offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcessEnvironment xcb = base;
    xcb.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    xcb.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + displayNumber);
    // Qt's own choice on xcb, which the program declines unless the user asks for it.
    QProcessEnvironment xcbWithGl = xcb;
    xcbWithGl.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("xcb_glx"));
    const Variant variants[] = {
        {"offscreen", offscreen, false},
        {"xcb, as the program starts (no OpenGL integration)", xcb, true},
        {"xcb, QT_XCB_GL_INTEGRATION=xcb_glx (Qt's default integration)", xcbWithGl, true},
    };

    const QRegularExpression drawnAfter(QStringLiteral("first tab drawn ([0-9.]+) ms"));
    const QRegularExpression resident(QStringLiteral("^resident .*$"),
                                      QRegularExpression::MultilineOption);
    for (const Variant &variant : variants) {
        std::printf("\n== %s\n", variant.name);
        std::vector<double> firstTabMs;
        QString firstTabMemory;
        for (int i = 0; i < runs; ++i) {
            const QString out = runChild(variant.environment, {QStringLiteral("first-tab")}, 20000);
            const auto match = drawnAfter.match(out);
            if (match.hasMatch())
                firstTabMs.push_back(match.captured(1).toDouble());
            firstTabMemory = resident.match(out).captured(0);
        }
        if (firstTabMs.empty()) {
            std::printf("first tab: the runs failed\n");
        } else {
            std::sort(firstTabMs.begin(), firstTabMs.end());
            std::printf("process launch to first tab drawn, %d runs: %.0f-%.0f ms (median %.0f)\n",
                        int(firstTabMs.size()), firstTabMs.front(), firstTabMs.back(),
                        firstTabMs[firstTabMs.size() / 2]);
            std::printf("  at the first tab: %s\n", qPrintable(firstTabMemory));
        }
        const QString out = runChild(variant.environment,
                                     {QStringLiteral("poll"), QString::number(seconds),
                                      QString::number(variant.onXServer ? xServer.processId() : 0)},
                                     (seconds + 60) * 1000);
        std::printf("%s", out.isEmpty() ? "polling: the run failed\n" : qPrintable(out));
        std::fflush(stdout);
    }
    xServer.terminate();
    xServer.waitForFinished(5000);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("poll");
    const auto argument = [&](int i, qint64 otherwise) {
        return argc > i ? QString::fromLocal8Bit(argv[i]).toLongLong() : otherwise;
    };
    if (mode == QLatin1String("display")) {
        // The runs themselves are children on the platform of their variant.
        QCoreApplication app(argc, argv);
        return display(int(argument(2, 60)), int(argument(3, 5)));
    }

    // As the program starts: without Qt's OpenGL integration on xcb unless the environment names
    // one.
    StartUp::avoidUnusedOpenGl(argc, argv);
    StartUp::beforeApplication();
    QApplication app(argc, argv);
    StartUp::setIdentity();
    // Names and logs of the run go to a scratch directory.
    QTemporaryDir scratch;
    QDir::setCurrent(scratch.path());
    EventLog::setDefaultBaseDirectory(scratch.path());

    if (mode == QLatin1String("first-tab"))
        return firstTab(argument(2, 0));
    if (mode == QLatin1String("all-tabs"))
        return allTabs(int(std::max<qint64>(1, argument(2, 5))));
    return poll(int(argument(2, 60)), argument(3, 0));
}
