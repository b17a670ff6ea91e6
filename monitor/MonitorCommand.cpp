#include "MonitorCommand.h"

#include "ChassisMetrics.h"
#include "CommandLine.h"
#include "Console.h"
#include "DeviceSearch.h"
#include "EventLog.h"
#include "KnownChassis.h"
#include "MetricsHttpServer.h"
#include "MetricsTextfile.h"
#include "MonitorEndpoint.h"
#include "MonitoredChassis.h"
#include "PortCatalog.h"
#include "PortDiagnostics.h"
#include "ShareServer.h"
#include "SnmpSubagent.h"
#include "TerminationSignal.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLockFile>

namespace {

// node_exporter reads the file at its own scrape; once a second keeps it as fresh as the polls.
constexpr int TextfileIntervalMs = 1000;
// How soon a running monitor follows an operator's edit of its file of known chassis.
constexpr int KnownFileIntervalMs = 2000;
// How old the file's times of the last answers may be after a crash (kill -9, a power cut): the
// next monitor counts a chassis' age from there.
constexpr int KnownRefreshIntervalMs = 60000;

} // namespace

MonitorCommand::FileStamp MonitorCommand::fileStamp(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return {true, info.lastModified().toMSecsSinceEpoch(), info.size()};
}

MonitorCommand::MonitorCommand(Console &console, std::shared_ptr<const PortCatalog> catalog,
                               PortExclusion exclusion)
    : console(console)
    , catalog(std::move(catalog))
    , exclusion(std::move(exclusion))
    , metrics(std::make_unique<ChassisMetrics>())
{
    textfileTimer.setInterval(TextfileIntervalMs);
    connect(&textfileTimer, &QTimer::timeout, this, &MonitorCommand::writeTextfile);
    knownTimer.setInterval(KnownFileIntervalMs);
    connect(&knownTimer, &QTimer::timeout, this, &MonitorCommand::followKnownFile);
    knownRefreshTimer.setInterval(KnownRefreshIntervalMs);
    connect(&knownRefreshTimer, &QTimer::timeout, this, &MonitorCommand::refreshKnown);
}

MonitorCommand::~MonitorCommand()
{
    // Nothing may scrape a half-dismantled monitor; then the workers end with their chassis.
    httpServer.reset();
    share.reset();
    snmp.reset();
    search.reset();
    qDeleteAll(chassis);
    chassis.clear();
}

ExitCode MonitorCommand::run(Console &console, const Invocation &invocation,
                             std::shared_ptr<const PortCatalog> catalog,
                             const PortExclusion &exclusion)
{
    MonitorCommand monitor(console, std::move(catalog), exclusion);
    return monitor.exec(invocation);
}

ExitCode MonitorCommand::exec(const Invocation &invocation)
{
    // Before the metrics' server starts its threads.
    if (invocation.snmp)
        SnmpSubagent::prepareProcess();
    // Beside the logs' folder unless the service manager gives a state directory.
    const QString logBase = invocation.logDirectory.isEmpty()
        ? EventLog::baseDirectoryFor(QCoreApplication::applicationDirPath())
        : QDir(invocation.logDirectory).absolutePath();
    knownPath = QDir(KnownChassis::directory(logBase))
                    .filePath(QString::fromLatin1(KnownChassis::fileName()));
    if (!invocation.forgetSerials.isEmpty())
        return forget(invocation.forgetSerials);
    if (!invocation.logDirectory.isEmpty()) {
        if (!QDir().mkpath(invocation.logDirectory)) {
            console.error(tr("Не удалось создать папку %1").arg(invocation.logDirectory));
            return ExitCode::FileRejected;
        }
        EventLog::setDefaultBaseDirectory(QDir(invocation.logDirectory).absolutePath());
    }
    // Two monitors on one state would take each other's writes of the known chassis for an
    // operator's deletions and drop each other's down chassis: the second is refused.
    const QString stateDirectory = QFileInfo(knownPath).absolutePath();
    stateLock = std::make_unique<QLockFile>(knownPath + QStringLiteral(".lock"));
    if (!stateLock->tryLock(0)) {
        if (stateLock->error() == QLockFile::LockFailedError) {
            qint64 pid = 0;
            QString host;
            QString application;
            stateLock->getLockInfo(&pid, &host, &application);
            console.error(tr("Папку состояния %1 уже занимает другой монитор (процесс %2): два "
                             "монитора с одной папкой забывали бы шасси друг друга. Остановите "
                             "его или дайте этому монитору другую папку (--log-dir)")
                              .arg(QDir::toNativeSeparators(stateDirectory))
                              .arg(pid));
            return ExitCode::StateBusy;
        }
        // A folder that cannot be written: the list of known chassis says so when it is written.
        stateLock.reset();
    }
    // Unattended, a log that cannot be written would go unnoticed: refused at the start.
    const QString logProblem = EventLog::unwritableReason(EventLog::newLogsDirectory());
    if (!logProblem.isEmpty()) {
        console.error(logProblem);
        return ExitCode::FileRejected;
    }
    // The chassis known from the last run are down from the first scrape and the first file on: a
    // scrape before them would resolve their alert.
    loadKnown();
    if (!invocation.metricsListen.isEmpty()) {
        httpServer = std::make_unique<MetricsHttpServer>(*metrics);
        if (!httpServer->start(invocation.metricsListen, invocation.metricsAllow)) {
            console.error(httpServer->errorString());
            return ExitCode::Failure;
        }
        event(tr("Метрики: http://%1/metrics").arg(invocation.metricsListen));
    }
    if (!invocation.metricsTextfile.isEmpty()) {
        textfile = std::make_unique<MetricsTextfile>(*metrics, invocation.metricsTextfile);
        if (!textfile->write()) {
            console.error(tr("Не удалось записать файл метрик %1: %2")
                              .arg(invocation.metricsTextfile, textfile->errorString()));
            return ExitCode::FileRejected;
        }
        textfileTimer.start();
    }
    if (invocation.snmp) {
        snmp = std::make_unique<SnmpSubagent>(*metrics, invocation.snmpAgentx,
                                              [this](const QString &line) { event(line); });
        // Beside the known chassis: an alarm that outlives a restart keeps its index and time.
        snmp->setAlarmFile(QDir(stateDirectory).filePath(QStringLiteral("snmp-alarms.txt")));
        if (!snmp->start()) {
            console.error(snmp->errorString());
            return ExitCode::Failure;
        }
    }
    startSharing();
    TerminationSignal termination;
    connect(&termination, &TerminationSignal::received, this, &MonitorCommand::stop);
    event(tr("Мониторинг запущен"));
    knownTimer.start();
    knownRefreshTimer.start();
    search = std::make_unique<DeviceSearch>(catalog, exclusion);
    // A chassis known from before a restart is looked for as often as one seen in this run.
    for (const ChassisMetrics::Known &known : metrics->known())
        search->expectChassisOn(known.reading.port);
    // Directly: the chassis takes the invoker over while the signal is delivered.
    connect(search.get(), &DeviceSearch::found, this, &MonitorCommand::onFound,
            Qt::DirectConnection);
    connect(search.get(), &DeviceSearch::passFinished, this, &MonitorCommand::reportPortProblems);
    search->start();
    const ExitCode code = ExitCode(loop.exec());
    saveKnown();
    if (textfile)
        writeTextfile();
    return code;
}

ExitCode MonitorCommand::forget(const QStringList &serials)
{
    KnownChassis::List list;
    QString error;
    if (!KnownChassis::load(knownPath, list, &error)) {
        console.error(
            tr("Не удалось прочитать список известных шасси %1: %2").arg(knownPath, error));
        return ExitCode::FileRejected;
    }
    // All or nothing: a serial number the file does not hold leaves the file as it was.
    ExitCode code = ExitCode::Success;
    QStringList forgotten;
    for (const QString &serial : serials) {
        bool found = false;
        for (auto it = list.begin(); it != list.end();) {
            if (!KnownChassis::matches(it->reading, serial)) {
                ++it;
                continue;
            }
            found = true;
            forgotten << tr("Шасси %1 %2 забыто").arg(it->reading.model, it->reading.serial);
            it = list.erase(it);
        }
        if (!found) {
            console.error(tr("Шасси %1 нет в списке известных шасси %2").arg(serial, knownPath));
            code = ExitCode::NotFound;
        }
    }
    if (code != ExitCode::Success)
        return code;
    if (!KnownChassis::save(knownPath, list, &error)) {
        console.error(
            tr("Не удалось записать список известных шасси %1: %2").arg(knownPath, error));
        return ExitCode::FileRejected;
    }
    for (const QString &line : forgotten)
        console.print(line);
    return code;
}

void MonitorCommand::loadKnown()
{
    KnownChassis::List list;
    QString error;
    if (!KnownChassis::load(knownPath, list, &error)) {
        event(tr("Не удалось прочитать список известных шасси %1: %2").arg(knownPath, error));
        return;
    }
    for (const ChassisMetrics::Known &known : list) {
        metrics->remember(known);
        knownSaved.emplace(known.reading.model, known.reading.serial);
        // Named once: the port's silence from now on is the chassis' down series.
        event(tr("Шасси %1 %2 (порт %3) известно по прошлой работе; пока оно не ответит, оно "
                 "считается не отвечающим")
                  .arg(known.reading.model, known.reading.serial, known.reading.port));
    }
}

void MonitorCommand::saveKnown()
{
    // What an operator deleted since the last write (--forget, an edit) is applied first: the list
    // in memory would otherwise put the line back.
    applyKnownFileDeletions();
    const KnownChassis::List list = metrics->known();
    QString error;
    const ChassisMetrics::Clock::time_point now = ChassisMetrics::Clock::now();
    const bool saved = KnownChassis::save(knownPath, list, &error);
    if (saved) {
        knownSavedAt = now;
        knownSaved.clear();
        for (const ChassisMetrics::Known &known : list)
            knownSaved.emplace(known.reading.model, known.reading.serial);
        knownStamp = fileStamp(knownPath);
    }
    if (saved == !knownFailed)
        return;
    knownFailed = !saved;
    event(saved ? tr("Список известных шасси %1 снова записывается").arg(knownPath)
                : tr("Не удалось записать список известных шасси %1: %2").arg(knownPath, error));
}

bool MonitorCommand::applyKnownFileDeletions()
{
    if (knownSaved.empty())
        return false;
    KnownChassis::List onDisk;
    QString error;
    const bool read = KnownChassis::load(knownPath, onDisk, &error);
    if (read == knownUnreadable)
        event(read
                  ? tr("Список известных шасси %1 снова читается").arg(knownPath)
                  : tr("Не удалось прочитать список известных шасси %1: %2").arg(knownPath, error));
    knownUnreadable = !read;
    if (!read)
        return false;
    std::set<std::pair<QString, QString>> present;
    for (const ChassisMetrics::Known &known : onDisk)
        present.emplace(known.reading.model, known.reading.serial);
    bool deleted = false;
    for (const auto &key : knownSaved) {
        if (present.count(key) > 0)
            continue;
        deleted = true;
        if (metrics->forget(key.first, key.second))
            event(tr("Шасси %1 %2 забыто").arg(key.first, key.second));
    }
    return deleted;
}

void MonitorCommand::followKnownFile()
{
    if (knownFailed || knownSaved.empty())
        return;
    // Read only when the file changed: the monitor runs for months, the file rarely changes.
    const FileStamp stamp = fileStamp(knownPath);
    if (stamp == knownStamp)
        return;
    // A chassis that answers stays; the file says so again.
    if (applyKnownFileDeletions())
        saveKnown();
    else if (!knownUnreadable)
        knownStamp = stamp;
}

void MonitorCommand::refreshKnown()
{
    // Only what answered since the last write changes the file; a chassis that stays silent
    // keeps the time it last answered.
    bool answered = false;
    for (const ChassisMetrics::Known &known : metrics->known())
        answered = answered || known.lastGoodPoll > knownSavedAt;
    if (answered)
        saveKnown();
}

void MonitorCommand::onFound(const FoundPort &found)
{
    // The invoker that found the chassis, with its open port, serves it from now on; the search
    // goes on with its passes, however many chassis there are.
    auto *served = new MonitoredChassis(
        found.invoker, found.type, found.port, *metrics,
        [this](const QString &line) { event(line); }, this);
    chassis << served;
    connect(served, &MonitoredChassis::readWhole, this, [this, served] {
        search->fullReadSucceeded(served->port());
        saveKnown();
    });
    connect(served, &MonitoredChassis::lost, this, [this, served] { onLost(served); });
    served->start();
}

void MonitorCommand::onLost(MonitoredChassis *lostChassis)
{
    chassis.removeOne(lostChassis);
    if (lostChassis->wasReadWhole())
        saveKnown();
    // A device that answers the identification but not the full read rests a while.
    if (!lostChassis->wasReadWhole())
        search->fullReadFailed(lostChassis->port());
    // Its port closes with its invoker, and the search opens it again from the next pass.
    lostChassis->deleteLater();
}

void MonitorCommand::reportPortProblems(const PortProblems &problems)
{
    QStringList ownPorts;
    for (const MonitoredChassis *served : qAsConst(chassis))
        ownPorts << served->port();
    const QStringList lines = PortDiagnostics::lines(problems, ownPorts);
    // A pass a second would repeat the same lines; only a change is news.
    for (const QString &line : lines)
        if (!lastProblemLines.contains(line))
            event(line);
    lastProblemLines = lines;
}

void MonitorCommand::writeTextfile()
{
    const bool written = textfile->write();
    if (written == !textfileFailed)
        return;
    textfileFailed = !written;
    event(written ? tr("Файл метрик %1 снова записывается").arg(textfile->path())
                  : tr("Не удалось записать файл метрик %1: %2")
                        .arg(textfile->path(), textfile->errorString()));
}

void MonitorCommand::startSharing()
{
    // The monitor's own search opens its ports itself, never through its own endpoint.
    MonitorEndpoint::disableForThisProcess();
    share = std::make_unique<ShareServer>([this] { return chassis; });
    const QString path = MonitorEndpoint::listenPath();
    // Watching goes on without it: the other programs then find the ports busy, as before.
    if (path.isEmpty())
        event(tr("Шасси не доступны другим программам: нет папки для сокета (нет ни "
                 "RUNTIME_DIRECTORY, ни XDG_RUNTIME_DIR, ни TARSEL_MONITOR_SOCKET)"));
    else if (share->listen(path))
        event(tr("Шасси доступны другим программам через %1").arg(share->path()));
    else
        event(share->errorString());
}

void MonitorCommand::event(const QString &line)
{
    console.error(line);
}

void MonitorCommand::stop(int signalNumber)
{
    event(tr("Получен сигнал %1, мониторинг остановлен").arg(signalNumber));
    loop.exit(exitStatus(ExitCode::Success));
}
