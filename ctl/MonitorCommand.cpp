#include "MonitorCommand.h"

#include "ChassisMetrics.h"
#include "CommandLine.h"
#include "Console.h"
#include "DeviceSearch.h"
#include "EventLog.h"
#include "MetricsHttpServer.h"
#include "MetricsTextfile.h"
#include "MonitoredChassis.h"
#include "PortCatalog.h"
#include "PortDiagnostics.h"
#include "TerminationSignal.h"

#include <QtCore/QDir>

namespace {

// node_exporter reads the file at its own scrape; once a second keeps it as fresh as the polls.
constexpr int TextfileIntervalMs = 1000;

} // namespace

MonitorCommand::MonitorCommand(Console &console, std::shared_ptr<const PortCatalog> catalog,
                               PortExclusion exclusion)
    : console(console)
    , catalog(std::move(catalog))
    , exclusion(std::move(exclusion))
    , metrics(std::make_unique<ChassisMetrics>())
{
    textfileTimer.setInterval(TextfileIntervalMs);
    connect(&textfileTimer, &QTimer::timeout, this, &MonitorCommand::writeTextfile);
}

MonitorCommand::~MonitorCommand()
{
    // Nothing may scrape a half-dismantled monitor; then the workers end with their chassis.
    httpServer.reset();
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
    if (!invocation.logDirectory.isEmpty()) {
        if (!QDir().mkpath(invocation.logDirectory)) {
            console.error(tr("Не удалось создать папку %1").arg(invocation.logDirectory));
            return ExitCode::FileRejected;
        }
        EventLog::setDefaultBaseDirectory(QDir(invocation.logDirectory).absolutePath());
    }
    // Unattended, a log that cannot be written would go unnoticed: refused at the start.
    const QString logProblem = EventLog::unwritableReason(EventLog::newLogsDirectory());
    if (!logProblem.isEmpty()) {
        console.error(logProblem);
        return ExitCode::FileRejected;
    }
    if (!invocation.metricsListen.isEmpty()) {
        httpServer = std::make_unique<MetricsHttpServer>(*metrics);
        if (!httpServer->start(invocation.metricsListen)) {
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
    TerminationSignal termination;
    connect(&termination, &TerminationSignal::received, this, &MonitorCommand::stop);
    event(tr("Мониторинг запущен"));
    search = std::make_unique<DeviceSearch>(catalog, exclusion);
    // Directly: the chassis takes the invoker over while the signal is delivered.
    connect(search.get(), &DeviceSearch::found, this, &MonitorCommand::onFound,
            Qt::DirectConnection);
    connect(search.get(), &DeviceSearch::passFinished, this, &MonitorCommand::reportPortProblems);
    search->start();
    const ExitCode code = ExitCode(loop.exec());
    if (textfile)
        writeTextfile();
    return code;
}

void MonitorCommand::onFound(const FoundPort &found)
{
    // The invoker that found the chassis, with its open port, serves it from now on; the search
    // goes on with its passes, however many chassis there are.
    auto *served = new MonitoredChassis(
        found.invoker, found.type, found.port, *metrics,
        [this](const QString &line) { event(line); }, this);
    chassis << served;
    connect(served, &MonitoredChassis::readWhole, this,
            [this, served] { search->fullReadSucceeded(served->port()); });
    connect(served, &MonitoredChassis::lost, this, [this, served] { onLost(served); });
    served->start();
}

void MonitorCommand::onLost(MonitoredChassis *lostChassis)
{
    chassis.removeOne(lostChassis);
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

void MonitorCommand::event(const QString &line)
{
    console.error(line);
}

void MonitorCommand::stop(int signalNumber)
{
    event(tr("Получен сигнал %1, мониторинг остановлен").arg(signalNumber));
    loop.exit(exitStatus(ExitCode::Success));
}
