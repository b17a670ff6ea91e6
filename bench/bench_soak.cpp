// The program left running: four simulated chassis in one window, polled back to back until the
// chassis have received the given number of requests, with noise bytes before about one reply in
// a hundred. Reports what a control room would notice after weeks:
//   - tabs lost (a chassis dropped although it answered),
//   - resident memory after warm-up and at the end,
//   - event log lines against the real changes of module status (a module's status after a poll
//     differs from its status before it), per chassis.
// Exit status 0 only when no tab was lost, every change line stands for a real change and every
// real change has its line, and (unless --no-memory-check) memory stayed flat.
//
//   bench_soak [--exchanges N] [--noise-percent P] [--no-memory-check]
//
// The chassis: two living Tarsel-X and one living Tarsel (demo population, levels drifting, radio
// indications coming and going, Tarsel-X levels dipping under their thresholds now and then), and a
// Tarsel at rest with a monitored slot without signal (level 0). The simulator is unpaced and the
// pages poll with no pause between polls (the 800 ms pause would make 10^5 exchanges take hours),
// so an hour of exchanges passes in seconds.
#include "Commands.h"
#include "EventLog.h"
#include "MainWindow.h"
#include "Module.h"
#include "PortCatalog.h"
#include "SettingsView.h"
#include "SimulatedChassis.h"
#include "StartUp.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTabWidget>
#include <array>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr int ChassisCount = 4;
// The sim keeps a record of every request; it is emptied this often to keep its memory flat.
constexpr int RecordLimit = 500;
constexpr int PollIntervalMs = LinkTiming::PollIntervalMs;

long residentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

// One simulated chassis and what the bench learnt about it.
struct Watched
{
    std::unique_ptr<Sim::SimulatedChassis> chassis;
    QString serialText;
    qint64 requests = 0; // requests the chassis received, summed over record clearings
    int seenInRecord = 0;
    qint64 noisyReplies = 0;
    qint64 polls = 0;
    qint64 realChanges = 0;
};

class Soak : public QObject
{
public:
    Soak(qint64 target, double noiseShare);
    // Runs to the target; false when the chassis were not all found.
    bool run();
    int report(bool checkMemory);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void adoptNewPages();
    Watched *watchedFor(const SettingsView *page);
    void countRequests(Watched &watched);
    // Samples memory now and then; ends the run at the target.
    void progress();
    qint64 totalRequests() const;

    const qint64 target;
    const double noiseShare;
    QTemporaryDir scratch;
    std::vector<Watched> chassis;
    std::unique_ptr<MainWindow> window;
    QSet<const SettingsView *> adopted;
    int tabsLost = 0;
    QRandomGenerator random {20240305};
    QElapsedTimer clock;
    QEventLoop running;
    qint64 warmUp = 0;
    qint64 startRequests = 0;
    qint64 nextSample = 0;
    long warmRss = -1;
    qint64 warmAt = 0;
    long endRss = -1;
    long peakRss = 0;
    QStringList samples;
};

Soak::Soak(qint64 target, double noiseShare)
    : target(target)
    , noiseShare(noiseShare)
{
    QDir::setCurrent(scratch.path());
    EventLog::setDefaultBaseDirectory(scratch.path());
    const Sim::Model models[ChassisCount]
        = {Sim::Model::TarselX, Sim::Model::TarselX, Sim::Model::Tarsel, Sim::Model::Tarsel};
    for (int i = 0; i < ChassisCount; ++i) {
        Sim::ChassisSetup setup = Sim::ChassisSetup::demo(models[i]);
        setup.serialNumber = quint32(101 + i);
        setup.seed = quint32(i + 1);
        setup.pacing = Sim::Pacing::Off;
        if (i == ChassisCount - 1) {
            // At rest: nothing changes, so nothing may be written after the start block.
            setup.living = false;
            setup.slots[3] = Sim::SlotSetup::vomar(93250, 0);
        }
        Watched watched;
        watched.chassis = std::make_unique<Sim::SimulatedChassis>(setup);
        watched.serialText = models[i] == Sim::Model::TarselX
            ? QStringLiteral("PSN%1").arg(setup.serialNumber, 9, 10, QLatin1Char('0'))
            : QStringLiteral("%1").arg(setup.serialNumber, 5, 10, QLatin1Char('0'));
        chassis.push_back(std::move(watched));
    }
}

bool Soak::run()
{
    QStringList paths;
    for (const Watched &watched : chassis)
        paths << watched.chassis->slavePath();
    window = std::make_unique<MainWindow>(PortCatalog::fixed(paths));
    window->show();

    QTimer adopt;
    QObject::connect(&adopt, &QTimer::timeout, this, [this] { adoptNewPages(); });
    adopt.start(50);
    {
        QEventLoop finding;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &finding, [this, &finding] {
            if (adopted.size() == ChassisCount)
                finding.quit();
        });
        check.start(50);
        QTimer::singleShot(30000, &finding, &QEventLoop::quit);
        finding.exec();
    }
    if (adopted.size() < ChassisCount) {
        std::fprintf(stderr, "only %d of %d chassis were found\n", int(adopted.size()),
                     ChassisCount);
        return false;
    }

    warmUp = qMax<qint64>(target / 10, 1000);
    nextSample = warmUp;
    startRequests = totalRequests();
    clock.start();
    // The outcomes of the polls drive the rest (eventFilter); a run that stalls ends after an hour.
    QTimer::singleShot(3600 * 1000, &running, &QEventLoop::quit);
    if (totalRequests() < target)
        running.exec();
    endRss = residentKiB();
    peakRss = qMax(peakRss, endRss);
    adopt.stop();
    // Closing the window closes the logs; the names are written.
    window.reset();
    return totalRequests() >= target;
}

void Soak::progress()
{
    if (warmUp == 0) // still finding the chassis
        return;
    const qint64 done = totalRequests();
    if (done >= nextSample) {
        const long rss = residentKiB();
        peakRss = qMax(peakRss, rss);
        if (warmRss < 0) {
            warmRss = rss;
            warmAt = done;
        }
        samples << QStringLiteral("%1k:%2").arg(done / 1000).arg(rss / 1024.0, 0, 'f', 1);
        nextSample += qMax<qint64>(target / 10, 1);
    }
    if (done >= target)
        running.quit();
}

void Soak::adoptNewPages()
{
    auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("tabs"));
    for (int i = 0; i < tabs->count(); ++i) {
        auto *page = qobject_cast<SettingsView *>(tabs->widget(i));
        if (!page || adopted.contains(page))
            continue;
        adopted.insert(page);
        QObject::connect(page, &SettingsView::disconnected, this, [this] { ++tabsLost; });
        QObject::connect(page, &QObject::destroyed, this, [this, page] { adopted.remove(page); });
        // The page's only direct QTimer child is its poll timer: no pause between polls.
        const QList<QTimer *> timers
            = page->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
        if (timers.size() != 1 || timers.front()->interval() != PollIntervalMs) {
            std::fprintf(stderr, "the page's poll timer was not recognised\n");
            std::exit(2);
        }
        timers.front()->setInterval(0);
        page->installEventFilter(this);
    }
}

Watched *Soak::watchedFor(const SettingsView *page)
{
    for (Watched &watched : chassis) {
        if (watched.serialText == page->device.serialNumberText())
            return &watched;
    }
    return nullptr;
}

void Soak::countRequests(Watched &watched)
{
    // Called between polls of this chassis: no request of it is under way.
    const int seen = watched.chassis->receivedCount();
    const int fresh = seen - watched.seenInRecord;
    watched.requests += fresh;
    watched.seenInRecord = seen;
    if (seen > RecordLimit) {
        watched.chassis->clearReceived();
        watched.seenInRecord = 0;
    }
    // Each fresh reply had a chance of noise; arm it for the next reply.
    bool noisy = false;
    for (int i = 0; i < fresh && !noisy; ++i)
        noisy = random.generateDouble() < noiseShare;
    if (!noisy)
        return;
    QByteArray noise;
    const int length = 1 + random.bounded(6);
    for (int i = 0; i < length; ++i)
        noise.append(char(random.bounded(256)));
    watched.chassis->setNoise(noise, 1);
    ++watched.noisyReplies;
}

qint64 Soak::totalRequests() const
{
    qint64 total = 0;
    for (const Watched &watched : chassis)
        total += watched.requests;
    return total;
}

// The outcome of an exchange reaches a page as a queued call. It is delivered here, between a
// look at every module's status before and after, so a status that changes and changes back within
// one poll is no change.
bool Soak::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() != QEvent::MetaCall)
        return false;
    QPointer<SettingsView> page = static_cast<SettingsView *>(object);
    Watched *watched = watchedFor(page);
    if (!watched) // the first full read: the device is not identified yet
        return false;
    std::array<ModuleStatus, 16> before {};
    for (int slot = 0; slot < 16; ++slot)
        before[size_t(slot)] = page->device.module(slot)->status();
    static_cast<QObject *>(page.data())->event(event);
    if (!page)
        return true;
    ++watched->polls;
    for (int slot = 0; slot < 16; ++slot) {
        if (page->device.module(slot)->status() != before[size_t(slot)])
            ++watched->realChanges;
    }
    countRequests(*watched);
    progress();
    return true;
}

int Soak::report(bool checkMemory)
{
    const double seconds = clock.elapsed() / 1000.0;
    const qint64 total = totalRequests();
    qint64 noisy = 0;
    for (const Watched &watched : chassis)
        noisy += watched.noisyReplies;
    std::printf(
        "%lld exchanges (%.0f per second while polling), noise before %lld replies (%.2f %%)\n",
        static_cast<long long>(total), double(total - startRequests) / seconds,
        static_cast<long long>(noisy), 100.0 * double(noisy) / double(qMax<qint64>(1, total)));
    std::printf("tabs lost: %d\n", tabsLost);
    const long growth = endRss - warmRss;
    std::printf("resident memory: %.1f MiB after warm-up (%lld exchanges), %.1f MiB at the end, "
                "peak %.1f MiB, growth %+.1f MiB\n",
                warmRss / 1024.0, static_cast<long long>(warmAt), endRss / 1024.0, peakRss / 1024.0,
                growth / 1024.0);
    std::printf("  samples (exchanges:MiB): %s\n", qPrintable(samples.join(QLatin1Char(' '))));

    bool logsTrue = true;
    for (const Watched &watched : chassis) {
        QStringList changeLines;
        int starts = 0;
        const QDir logs(scratch.filePath(QStringLiteral("logs")));
        const QStringList files
            = logs.entryList({watched.serialText + QStringLiteral("_*.log")}, QDir::Files);
        for (const QString &name : files) {
            QFile file(logs.filePath(name));
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            QTextStream stream(&file);
            while (!stream.atEnd()) {
                const QString line = stream.readLine();
                if (line.contains(QStringLiteral("изменилось")))
                    changeLines << line;
                else if (line.contains(QStringLiteral("Начало работы с устройством")))
                    ++starts;
            }
        }
        const bool matches = changeLines.size() == watched.realChanges && starts == 1;
        logsTrue = logsTrue && matches;
        std::printf("  %s: %lld polls, %lld exchanges, %lld real changes, %d change lines, %d "
                    "start blocks%s\n",
                    qPrintable(watched.serialText), static_cast<long long>(watched.polls),
                    static_cast<long long>(watched.requests),
                    static_cast<long long>(watched.realChanges), int(changeLines.size()), starts,
                    matches ? "" : "  <- the log does not match");
    }

    bool memoryFlat = true;
    if (checkMemory) {
        // Flat: no more than allocator noise after warm-up.
        memoryFlat = growth <= qMax<long>(2048, warmRss / 20);
        std::printf("memory %s\n", memoryFlat ? "flat" : "GREW");
    }
    const bool passed = tabsLost == 0 && logsTrue && memoryFlat;
    std::printf("%s\n", passed ? "PASS" : "FAIL");
    return passed ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    StartUp::beforeApplication();
    QApplication app(argc, argv);
    StartUp::setIdentity();

    qint64 exchanges = 100000;
    double noisePercent = 1.0;
    bool checkMemory = true;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--exchanges") && i + 1 < args.size())
            exchanges = args.at(++i).toLongLong();
        else if (arg == QLatin1String("--noise-percent") && i + 1 < args.size())
            noisePercent = args.at(++i).toDouble();
        else if (arg == QLatin1String("--no-memory-check"))
            checkMemory = false;
        else {
            std::fprintf(
                stderr,
                "usage: bench_soak [--exchanges N] [--noise-percent P] [--no-memory-check]\n");
            return 2;
        }
    }

    Soak soak(exchanges, noisePercent / 100.0);
    if (!soak.run())
        return 1;
    return soak.report(checkMemory);
}
